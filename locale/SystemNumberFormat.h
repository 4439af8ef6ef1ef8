// The user's number settings read from the system locale without Qt, for the
// command line: the same decimal point, digit grouping and negative sign that the
// window reads through QLocale::system(), from the same locale settings
// (LC_ALL, else LC_NUMERIC, else LANG on Linux; the Region settings on Windows).
#pragma once

#include "NumberFormat.h"

namespace hoofmark {

// How numbers are typed and shown: decimal point, digit grouping, negative sign.
NumberFormat systemNumberFormat();

// The decimal point of distances and purses that the loader keeps as text: the
// locale's when it is one plain character, else a point.
char systemDecimalPoint();

}  // namespace hoofmark
