// The number settings of the user's Windows locale (Region settings), from
// GetLocaleInfoEx: the decimal point, digit grouping and negative sign that Qt's
// QLocale::system() reads there too.
#include <windows.h>

#include <string>

#include "SystemNumberFormat.h"

namespace hoofmark {

namespace {

// One setting of the user's locale in UTF-8; empty when it cannot be read.
std::string localeSetting(LCTYPE setting) {
    wchar_t wide[16] = {};  // the longest of these settings is 4 characters and the end
    const int length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, setting, wide, 16);
    if (length <= 1) return {};
    const int bytes =
        ::WideCharToMultiByte(CP_UTF8, 0, wide, length - 1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, wide, length - 1, text.data(), bytes, nullptr, nullptr);
    }
    return text;
}

}  // namespace

NumberFormat systemNumberFormat() {
    NumberFormat format;  // the C settings: a point, no grouping, "-"
    if (std::string point = localeSetting(LOCALE_SDECIMAL); !point.empty()) {
        format.decimalPoint = point;
    }
    format.groupSeparator = localeSetting(LOCALE_STHOUSAND);
    if (std::string minus = localeSetting(LOCALE_SNEGATIVESIGN); !minus.empty()) {
        format.negativeSign = minus;
    }
    return format;
}

char systemDecimalPoint() {
    const std::string point = systemNumberFormat().decimalPoint;
    return point.size() == 1 && static_cast<unsigned char>(point[0]) < 0x80 ? point[0] : '.';
}

}  // namespace hoofmark
