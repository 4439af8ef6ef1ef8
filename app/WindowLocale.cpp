// The user's number settings from the system locale.
#include "WindowLocale.h"

#include <QLocale>

namespace hoofmark {

NumberFormat windowNumberFormat() { return numberFormatOf(QLocale::system()); }

NumberFormat numberFormatOf(const QLocale& locale) {
    NumberFormat format;
    format.decimalPoint = locale.decimalPoint().toStdString();
    format.negativeSign = locale.negativeSign().toStdString();
    // The C locale groups no digits, as the command line reads it, also when it
    // is the system's (QLocale::system() leaves out the option QLocale::c() has).
    if (!(locale.numberOptions() & QLocale::OmitGroupSeparator) &&
        locale.language() != QLocale::C) {
        format.groupSeparator = locale.groupSeparator().toStdString();
    }
    return format;
}

char windowDecimalPoint() {
    const QString point = QLocale::system().decimalPoint();
    return point.size() == 1 && point[0].unicode() < 0x80 ? point[0].toLatin1() : '.';
}

}  // namespace hoofmark
