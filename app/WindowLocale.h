// The window's number settings, read from the system locale through Qt.
#pragma once

#include "NumberFormat.h"

class QLocale;

namespace hoofmark {

// How numbers are typed and shown: decimal point, digit grouping, negative sign.
NumberFormat windowNumberFormat();
// The same settings of any locale.
NumberFormat numberFormatOf(const QLocale& locale);

// The decimal point of distances and purses that the loader keeps as text: the
// locale's when it is one plain character, else a point.
char windowDecimalPoint();

}  // namespace hoofmark
