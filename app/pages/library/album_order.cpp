/*
 * Sorts the album shelf and derives its timeline from the sorted list. orderAlbums sorts keys and
 * positions, then copies the albums out once; timelineTicks walks that result and places a tick at
 * the index where a year or initial begins, and withCurrentTick strengthens the one matching the
 * face-out album. Both tick steps need the same sort index, since they match by text.
 */
#include "pages/library/album_order.h"

#include <QSet>
#include <algorithm>

#include "core/step_probe.h"
#include "state/app_state.h"
#include "state/source_library.h"

namespace library {

namespace {

// The year of the release date, else the album's own year (0 when unknown).
qint64 yearOf(const data::Album& album)
{
    if (album.released) return album.released->date().year();
    return album.year;
}

// The tick text of a title: A to Z after trimming and upper-casing, else "#", which gathers
// digits, accented letters, other scripts and empty titles.
QString initialOf(const data::Album& album)
{
    const QString title = album.name.trimmed();
    if (title.isEmpty()) return QStringLiteral("#");
    const QChar c = title.at(0).toUpper();
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) return QString(c);
    return QStringLiteral("#");
}

}  // namespace

std::optional<double> _releasedAt(const data::Album& album)
{
    if (album.released) {
        const QDate d = album.released->date();
        // 1 July 2020 gives 2020 + 6/12 = 2020.5. The fraction stays below 1 (31 December is about
        // 0.999), so a year's albums stay together; a bare year counts as its 1 January.
        return d.year() + (d.month() - 1) / 12.0 + (d.day() - 1) / 365.0;
    }
    if (album.year >= 1) return static_cast<double>(album.year);
    return std::nullopt;
}

QString _releasedText(const data::Album& album)
{
    const qint64 year = yearOf(album);
    return year < 1 ? QString() : QString::number(year);
}

QList<data::Album> _shelf(AppState& state)
{
    const auto lib = state.library();
    if (!lib) return {};
    return *lib->albums;
}

QList<data::Album> orderAlbums(const QList<data::Album>& albums, int sort)
{
    if (sort == kSortTitle) {
        QList<QString> keys;
        keys.reserve(albums.size());
        for (const auto& a : albums) keys.append(a.name.toLower());
        QList<int> idx(albums.size());
        for (int i = 0; i < idx.size(); ++i) idx[i] = i;
        // QString's < compares UTF-16 code units, a shorter prefix first.
        std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return keys[a] < keys[b]; });
        QList<data::Album> out;
        out.reserve(albums.size());
        for (int i : idx) out.append(albums[i]);
        return out;
    }
    struct Entry {
        int position;
        std::optional<double> at;
    };
    QList<Entry> entries;
    entries.reserve(albums.size());
    for (int i = 0; i < albums.size(); ++i) entries.append({i, _releasedAt(albums[i])});
    // The library position settles ties, so the result is fixed although std::sort isn't stable.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.at && b.at && *a.at != *b.at) return *a.at > *b.at;
        if (a.at.has_value() != b.at.has_value()) return a.at.has_value();
        return a.position < b.position;
    });
    QList<data::Album> out;
    out.reserve(albums.size());
    for (const auto& e : entries) out.append(albums[e.position]);
    return out;
}

QList<TimelineTick> timelineTicks(const QList<data::Album>& albums, int sort)
{
    probe::step("album timeline: ticks");
    QList<TimelineTick> ticks;
    if (sort != kSortTitle) {
        qint64 before = 0;
        for (int i = 0; i < albums.size(); ++i) {
            const qint64 year = yearOf(albums[i]);
            // Comparing with the previous album is enough here, as release order keeps equal years
            // adjacent.
            const bool sameAsBefore = i > 0 && year == before;
            before = year;
            if (year < 1 || sameAsBefore) continue;
            // Decades get 2, other multiples of five 1, the rest 0: 2020, 2015, 2018.
            const int level = year % 10 == 0 ? 2 : (year % 5 == 0 ? 1 : 0);
            ticks.append({level, double(i), false, QString::number(year)});
        }
        return ticks;
    }
    QSet<QString> seen;
    for (int i = 0; i < albums.size(); ++i) {
        const QString initial = initialOf(albums[i]);
        // "#" titles can sort both before A and after Z, so a set, not the previous initial, keeps
        // it to one tick.
        if (seen.contains(initial)) continue;
        seen.insert(initial);
        ticks.append({0, double(i), false, initial});
    }
    return ticks;
}

QList<TimelineTick> withCurrentTick(QList<TimelineTick> ticks, const data::Album& current, int sort)
{
    // A tick's text is its year or its initial.
    const QString mark = sort == kSortTitle ? initialOf(current) : QString::number(yearOf(current));
    // Every tick is rewritten, which clears an earlier strong one. An unknown year gives "0",
    // which no tick carries, so none is strong.
    for (TimelineTick& tick : ticks) tick.strong = tick.text == mark;
    return ticks;
}

QList<TimelineTick> timelineTicks(const QList<data::Album>& albums, int sort, int current)
{
    // The clamp below needs at least one album.
    if (albums.isEmpty()) return {};
    return withCurrentTick(timelineTicks(albums, sort), albums[std::clamp(current, 0, int(albums.size()) - 1)], sort);
}

QString timelineLabel(const data::Album& album, int sort)
{
    if (sort == kSortTitle) return album.name;
    if (album.released) {
        const QDate d = album.released->date();
        // The month is padded to two digits: March 2021 reads 2021.03.
        return QStringLiteral("%1.%2").arg(d.year()).arg(d.month(), 2, 10, QLatin1Char('0'));
    }
    if (album.year >= 1) return QString::number(album.year);
    return album.name;
}

}  // namespace library
