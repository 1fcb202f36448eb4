#pragma once

#include <QString>

namespace comments {

// A comment total or a like count in the current locale's short form, as the
// play counts of the browse pages read.
QString countText(qint64 count);

}  // namespace comments
