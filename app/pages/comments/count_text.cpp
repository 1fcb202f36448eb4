/*
 * Passes the count and the current locale to the l10n short-count formatter.
 */
#include "pages/comments/count_text.h"

#include "l10n/formatting.h"
#include "l10n/l10n.h"

namespace comments {

QString countText(qint64 count) { return l10n::formatShortCount(count, l10n::currentLocale()); }

}  // namespace comments
