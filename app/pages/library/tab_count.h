#pragma once

#include <QString>

namespace library {

// A count as the library's tab row and the cover-flow page write it: the
// plain number below 1000, else the thousands, "," and the remainder in
// three digits (1234 -> "1,234", 1234567 -> "1234,567").
QString tabCount(qint64 count);

}  // namespace library
