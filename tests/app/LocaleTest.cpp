// The command line reads the user's number format without Qt (ICU's locale data
// on Linux, the Region settings on Windows); it must read the same settings as
// the window does through QLocale, or the two would print different rows.
#include <gtest/gtest.h>

#include <QLocale>
#include <QString>
#include <cstdlib>

#include "SystemNumberFormat.h"
#include "WindowLocale.h"

namespace hoofmark {
namespace {

TEST(LocaleTest, CommandLineAndWindowReadTheSameUserSettings) {
    const NumberFormat window = windowNumberFormat();
    const NumberFormat commandLine = systemNumberFormat();
    EXPECT_EQ(commandLine.decimalPoint, window.decimalPoint);
    EXPECT_EQ(commandLine.groupSeparator, window.groupSeparator);
    EXPECT_EQ(commandLine.negativeSign, window.negativeSign);
}

#ifndef _WIN32
// Sets LC_ALL for the life of the object, as a user's environment would.
class LocaleVariable final {
  public:
    explicit LocaleVariable(const char* value) {
        if (const char* old = std::getenv("LC_ALL")) old_ = old, hadOld_ = true;
        ::setenv("LC_ALL", value, 1);
    }
    ~LocaleVariable() {
        if (hadOld_) {
            ::setenv("LC_ALL", old_.c_str(), 1);
        } else {
            ::unsetenv("LC_ALL");
        }
    }

  private:
    std::string old_;
    bool hadOld_ = false;
};

TEST(LocaleTest, CommandLineReadsTheSameNumberFormatAsTheWindow) {
    const char* names[] = {"C",           "POSIX",           "C.UTF-8",     "en_US.UTF-8",
                           "en_GB.UTF-8", "de_DE.UTF-8",     "de_CH.UTF-8", "fr_FR.UTF-8",
                           "fr_CA.UTF-8", "es_ES.UTF-8",     "it_IT.UTF-8", "pt_BR.UTF-8",
                           "nl_NL.UTF-8", "sv_SE.UTF-8",     "nb_NO.UTF-8", "pl_PL.UTF-8",
                           "ru_RU.UTF-8", "ja_JP.UTF-8",     "hi_IN.UTF-8", "de_DE@euro",
                           "xx_YY.UTF-8", "en_AU.ISO-8859-1"};
    for (const char* name : names) {
        const LocaleVariable set(name);
        const NumberFormat window = numberFormatOf(QLocale(QString::fromLatin1(name)));
        const NumberFormat commandLine = systemNumberFormat();
        EXPECT_EQ(commandLine.decimalPoint, window.decimalPoint) << name;
        EXPECT_EQ(commandLine.groupSeparator, window.groupSeparator) << name;
        EXPECT_EQ(commandLine.negativeSign, window.negativeSign) << name;
    }
}

TEST(LocaleTest, LaterVariablesCountOnlyWhenTheEarlierAreUnset) {
    const LocaleVariable none("");
    ::setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
    ::setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_EQ(systemNumberFormat().decimalPoint, ",");
    EXPECT_EQ(systemDecimalPoint(), ',');
    ::unsetenv("LC_NUMERIC");
    EXPECT_EQ(systemNumberFormat().decimalPoint, ".");
    EXPECT_EQ(systemNumberFormat().groupSeparator, ",");
    ::unsetenv("LANG");
    EXPECT_EQ(systemNumberFormat().groupSeparator, "");  // C: no grouping
}
#endif

}  // namespace
}  // namespace hoofmark
