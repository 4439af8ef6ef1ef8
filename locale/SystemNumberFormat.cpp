// The number settings of the locale named by the environment, from ICU's locale
// data (the CLDR data Qt's own tables come from).
#include "SystemNumberFormat.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace hoofmark {

namespace {

// The locale that numbers follow, as the C library and Qt read it: the first of
// LC_ALL, LC_NUMERIC and LANG that is set and not empty.
std::string numericLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return "C";
}

// The language and territory of a locale name: "de_DE.UTF-8@euro" -> "de_DE".
std::string withoutCodesetAndModifier(std::string name) {
    const std::size_t cut = name.find_first_of(".@");
    if (cut != std::string::npos) name.erase(cut);
    return name;
}

// Whether ICU holds number data for the locale's language; a name it does not know
// (and "C" or "POSIX") gets the plain C settings, as Qt gives it.
bool knownLanguage(const icu::Locale& locale) {
    const std::string_view language = locale.getLanguage();
    if (language.empty()) return false;
    int32_t count = 0;
    const icu::Locale* available = icu::Locale::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i) {
        if (language == available[i].getLanguage()) return true;
    }
    return false;
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

NumberFormat systemNumberFormat() {
    const std::string name = withoutCodesetAndModifier(numericLocaleName());
    NumberFormat format;  // the C settings: a point, no grouping, "-"
    if (name == "C" || name == "POSIX") return format;
    const icu::Locale locale = icu::Locale::createCanonical(name.c_str());
    if (locale.isBogus() || !knownLanguage(locale)) return format;
    UErrorCode status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols symbols(locale, status);
    if (U_FAILURE(status)) return format;
    format.decimalPoint =
        utf8(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
    format.groupSeparator =
        utf8(symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
    format.negativeSign = utf8(symbols.getSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol));
    return format;
}

char systemDecimalPoint() {
    const std::string point = systemNumberFormat().decimalPoint;
    return point.size() == 1 && static_cast<unsigned char>(point[0]) < 0x80 ? point[0] : '.';
}

}  // namespace hoofmark
