#pragma once

#include <QString>

#include "core/json.h"
#include "support/fixture_catalogue.h"

// The lyrics and the comments of the view fixture's tracks, as raw answers.
namespace view_fixture {

// Tracks with lyrics, one of each form; every other track has none ({}).
// All four play a tone, and their lines fall within its length.
inline const QString kLrcTrack = QStringLiteral("tr-harbour-1");          // LRC text and a translation LRC text
inline const QString kWordTimedTrack = QStringLiteral("tr-harbour-2");    // lines with timed words and translations
inline const QString kPlainLyricsTrack = QStringLiteral("tr-harbour-3");  // text without time stamps
inline const QString kSameStampTrack = QStringLiteral("tr-natsu-1");  // translations under the same stamp (Japanese)
Json lyrics(const QString& trackId);

// The track with many comments; every other track has three, except those
// of the album without a cover ("al-echo"), which have none.
inline const QString kCommentTrack = QStringLiteral("tr-harbour-1");
inline constexpr int kManyComments = 45;
inline constexpr int kCommentPageSize = 20;
// One page of a track's comments: "hot" orders them by likes, any other
// sort by time, newest first. Some quote the comment before them, some are
// liked, one carries emoji, one is very long.
Json comments(const Catalogue& c, const QString& trackId, qint64 offset, const QString& sort);
// The comment a post gives back: the signed-in account's, quoting the
// comment it answers when that is one of the track's.
Json postedComment(const Catalogue& c, const QString& trackId, const QString& text, const QString& replyTo);

}  // namespace view_fixture
