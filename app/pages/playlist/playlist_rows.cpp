/*
 * Filters and sorts the playlist's rows, builds the list of tracks to play and derives the owner
 * texts, all without widgets or kept state. Rows travel as indices into data.rows, so filtering
 * and sorting copy no tracks. The filter and the sort keys go through the same lowering, which
 * keeps matching and order independent of case.
 */
#include "pages/playlist/playlist_rows.h"

#include <algorithm>

#include "l10n/app_localizations.h"
#include "ui/text_fit.h"

namespace playlist {

namespace {

// Plain code-unit order: a prefix comes before the longer text.
bool playlistKeyLess(const QString& a, const QString& b)
{
    // Equal texts give false both ways, as the sort requires of its comparison.
    return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
}

// Appends the text in lower case, character by character (simple case
// mapping), with a quick path for ASCII: the filter lowers every row's text
// on each keystroke, so the characters are written straight into the
// string's buffer.
void playlistLowerInto(QString& out, QStringView text)
{
    const qsizetype size = text.size();
    const qsizetype start = out.size();
    // A lowered character never takes more code units than it had, except
    // a BMP character whose lower case lies beyond it: room for two each.
    out.resize(start + 2 * size);
    // Taken after the resize, which may move the buffer; start skips the text already in it.
    char16_t* to = reinterpret_cast<char16_t*>(out.data()) + start;
    const char16_t* from = text.utf16();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = from[i];
        if (c < 0x80) {
            *to++ = c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(from[i + 1])) {
            // A surrogate pair is lowered as one character and the extra ++i steps over its second
            // half; a lone surrogate falls to the last branch.
            const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(c, from[i + 1]));
            *to++ = QChar::highSurrogate(lower);
            *to++ = QChar::lowSurrogate(lower);
            ++i;
        } else {
            const char32_t lower = QChar::toLower(char32_t(c));
            if (QChar::requiresSurrogates(lower)) {
                *to++ = QChar::highSurrogate(lower);
                *to++ = QChar::lowSurrogate(lower);
            } else {
                *to++ = char16_t(lower);
            }
        }
    }
    // Cuts off the unused part of the doubled room: ten ASCII characters reserve 20 units and keep
    // 10.
    out.resize(to - reinterpret_cast<const char16_t*>(out.constData()));
}

QString playlistLower(QStringView text)
{
    QString out;
    out.reserve(2 * text.size());
    playlistLowerInto(out, text);
    return out;
}

}  // namespace

bool unavailable(const data::Track& track) { return track.track && track.track->unavailable; }

QList<int> _rows(const PlaylistData& data, const QString& filter, int sort, const QSet<QString>& removed)
{
    const QString query = playlistLower(filter.trimmed());
    QList<int> shown;
    shown.reserve(data.rows.size());
    QString haystack;
    for (int i = 0; i < data.rows.size(); ++i) {
        const data::Track& track = data.rows[i].track;
        if (!removed.isEmpty() && removed.contains(track.key())) continue;
        if (!query.isEmpty()) {
            haystack.resize(0);
            playlistLowerInto(haystack, track.name);
            // The spaces separate the fields, yet a filter may span them: "blue ann" finds the
            // title "Blue" by "Ann".
            haystack.append(u' ');
            playlistLowerInto(haystack, track.artists);
            haystack.append(u' ');
            playlistLowerInto(haystack, track.album);
            if (!haystack.contains(query)) continue;
        }
        shown << i;
    }
    if (sort != kSortTitle && sort != kSortAlbum) return shown;

    // Sized for all rows so that a row index finds its key directly; the hidden rows' keys stay
    // empty. Each text is lowered once here instead of in every comparison.
    QList<QString> keys(data.rows.size());
    for (int i : shown) {
        const data::Track& track = data.rows[i].track;
        keys[i] = playlistLower(sort == kSortTitle ? track.name : track.album);
    }
    // shown is still in playlist order here, which is what the stable sort preserves for equal
    // keys.
    std::stable_sort(shown.begin(), shown.end(), [&keys](int a, int b) { return playlistKeyLess(keys[a], keys[b]); });
    return shown;
}

std::optional<PlayPlan> playPlan(const PlaylistData& data, const std::optional<data::Track>& from)
{
    PlayPlan plan;
    for (const PlaylistRow& row : data.rows) {
        if (unavailable(row.track)) continue;
        plan.tracks << row.track;
    }
    if (plan.tracks.isEmpty()) return std::nullopt;
    if (from) {
        // The start counts within the playable tracks, not the rows: with A, an unavailable B and
        // C, a play from C gives the tracks A, C and start 1. Of several tracks with the same key,
        // the first is taken.
        const QString key = from->key();
        for (int i = 0; i < plan.tracks.size(); ++i)
            if (plan.tracks[i].key() == key) {
                plan.start = i;
                break;
            }
    }
    return plan;
}

QString ownerText(const AppLocalizations& l, const PlaylistData& data)
{
    if (!data.owner.isEmpty()) return data.owner;
    return l.countTracks(data.trackCount >= 1 ? data.trackCount : qint64(data.rows.size()));
}

QString ownerInitial(const QString& owner)
{
    if (owner.isEmpty()) return QStringLiteral("?");
    return theme::firstCharacter(owner);
}

}  // namespace playlist
