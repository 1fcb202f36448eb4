/*
 * Writes a count with at most one comma, zero-padding the remainder: 1005 gives "1,005".
 */
#include "pages/library/tab_count.h"

namespace library {

QString tabCount(qint64 count)
{
    if (count < 1000) return QString::number(count);
    return QString::number(count / 1000) + QLatin1Char(',') +
           QStringLiteral("%1").arg(count % 1000, 3, 10, QChar(u'0'));
}

}  // namespace library
