// Test entry for window tests: a QApplication on the offscreen platform unless
// another platform is asked for, no page cache unless a test sets one up, and the
// window's saved place and size in a folder of the test's own (an INI file there,
// also on Windows, whose own store is the registry). On Windows the offscreen
// platform reads its fonts from a folder (Qt's FreeType font database): the one
// HOOFMARK_TEST_FONTS names (under wine, where no variable starting with QT_
// reaches a program, the Linux tests' Liberation Sans), else the system's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef _WIN32
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR")) {
        const QString fonts = qEnvironmentVariable(
            "HOOFMARK_TEST_FONTS", qEnvironmentVariable("WINDIR") + QStringLiteral("/Fonts"));
        qputenv("QT_QPA_FONTDIR", fonts.toLocal8Bit());
    }
#endif
    qputenv("HOOFMARK_CACHE_DIR", "off");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
