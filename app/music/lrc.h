#pragma once

// LRC lyrics: timed lines from "[mm:ss.xx]text" files, with offset tags,
// several stamps per line, "<mm:ss.xx>" word stamps and translations that come
// either as a second LRC text or as a second line under the same stamp.

#include <QList>
#include <QString>
#include <utility>

#include "core/errors.h"
#include "music/models.h"

namespace lrc {

// An offset tag whose number does not fit 64 bits. Callers treat it as "no
// lyrics".
class LrcFormatError : public AppError {
public:
    explicit LrcFormatError(QString message) : message_(std::move(message)) {}
    QString text() const override { return QStringLiteral("FormatException: ") + message_; }

private:
    QString message_;
};

// The timed lines of one LRC text, sorted by start (stable). Malformed lines
// are skipped; lines get no translation and no end time.
QList<LyricLine> parseLrc(const QString& text);

// The lines of a lyrics record: its structured lines when it has any, else its
// LRC text parsed with the translations merged in.
QList<LyricLine> lyricLines(const Lyrics& lyrics);

// Exposed for tests.
namespace detail {
// The plain text and the timed words of what follows a line's stamps.
std::pair<QString, QList<LyricWord>> words(const QString& content);
// Moves every word by delta milliseconds; an end of 0 (open) stays 0.
QList<LyricWord> shift(const QList<LyricWord>& words, qint64 delta);
}  // namespace detail

}  // namespace lrc
