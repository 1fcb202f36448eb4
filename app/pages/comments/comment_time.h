#pragma once

// The age of a comment as a short text: "Just now", minutes, hours and days
// ago, then the calendar date in local time.

#include <QDateTime>
#include <QString>

class AppLocalizations;

namespace comments {

// ms: the comment's time in milliseconds since the epoch; below 1 there is
// no time to show and the text is empty.
QString commentTime(qint64 ms, const AppLocalizations& messages);
// The same, as seen at `now`.
QString commentTime(qint64 ms, const AppLocalizations& messages, const QDateTime& now);

}  // namespace comments
