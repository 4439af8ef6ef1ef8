// The user's number settings from the system locale.
#include "WindowLocale.h"

#include <QLocale>

namespace hoofmark {

NumberFormat windowNumberFormat() { return numberFormatOf(QLocale::system()); }

NumberFormat numberFormatOf(const QLocale& locale) {
    NumberFormat format;
    format.decimalPoint = locale.decimalPoint().toStdString();
    format.negativeSign = locale.negativeSign().toStdString();
    if (!(locale.numberOptions() & QLocale::OmitGroupSeparator)) {
        format.groupSeparator = locale.groupSeparator().toStdString();
    }
    return format;
}

char windowDecimalPoint() {
    const QString point = QLocale::system().decimalPoint();
    return point.size() == 1 && point[0].unicode() < 0x80 ? point[0].toLatin1() : '.';
}

}  // namespace hoofmark
