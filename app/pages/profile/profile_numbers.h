#pragma once

// The number format of the profile page: the digits with "," between groups
// of three from the right, the same in every language.

#include <QString>

namespace profile {

QString _num(qint64 value);

}  // namespace profile
