/*
 * Turns the scanned entries into lookup tables and ready-made records, then answers lookups, lists
 * and searches from them. A row, the position of an entry in the entry list, is the common key:
 * the maps lead to rows, and the per-row lists lead on to the album group, album record and artist
 * list. The constructor fills everything in two passes, first over the files and then over the
 * album groups, because a group's file order and newest time are known only once all its files are
 * in. The const methods after it only read and copy, so row numbers and positions stay valid for
 * the life of the index.
 */
#include "music/local/local_index.h"

#include <QSet>
#include <algorithm>
#include <numeric>
#include <utility>

#include "core/step_probe.h"
#include "music/local/entry_texts.h"
#include "music/local/library_paths.h"
#include "music/local/local_time.h"
#include "music/local/text_forms.h"

namespace local {

namespace {

QList<qsizetype> allRows(qsizetype count)
{
    QList<qsizetype> rows(count);
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

// What the index makes once per distinct text while it is built.
class Shared {
public:
    // Folds each distinct text once and returns the kept result afterwards.
    QString folded(const QString& text)
    {
        if (text.isEmpty()) return {};
        const auto found = folds_.constFind(text);
        if (found != folds_.constEnd()) return *found;
        return *folds_.insert(text, fold(text));
    }

    // The cache goes by the exact name: two spellings that fold alike get two records with one id.
    // The reference points into the hash and may not outlive the next insertion, so callers copy
    // the record at once.
    const Artist& artist(const QString& name)
    {
        const auto found = artists_.constFind(name);
        if (found != artists_.constEnd()) return *found;
        return *artists_.insert(name, Artist{QStringLiteral("ar:") + folded(name), name, QString(), false});
    }

    // The place of a list of artist names in `lists`, which gets the list's
    // records the first time it is met.
    qint32 artistList(const QStringList& names, QList<QList<Artist>>& lists)
    {
        // Lists are compared name by name and in order, so the same artists in another order make
        // a list of their own.
        const auto found = artistLists_.constFind(names);
        if (found != artistLists_.constEnd()) return *found;
        QList<Artist> list;
        list.reserve(names.size());
        for (const QString& name : names) list.append(artist(name));
        lists.append(list);
        return *artistLists_.insert(names, qint32(lists.size() - 1));
    }

    QString uri(const QString& path)
    {
        if (path.isEmpty()) return {};
        const auto found = uris_.constFind(path);
        if (found != uris_.constEnd()) return *found;
        return *uris_.insert(path, fileUri(path));
    }

    // Years below 1 mean no year and give an empty text, which artistPage sorts behind the dated
    // albums.
    QString yearText(int year)
    {
        if (year < 1) return {};
        const auto found = years_.constFind(year);
        if (found != years_.constEnd()) return *found;
        return *years_.insert(year, QString::number(year));
    }

private:
    QHash<QString, QString> folds_;
    QHash<QString, Artist> artists_;
    QHash<QStringList, qint32> artistLists_;
    QHash<QString, QString> uris_;
    QHash<int, QString> years_;
};

// An album record without artists stands for an empty album-artist tag, so the result can be
// compared directly with the tag of an entry.
QString albumArtistName(const Album& album) { return album.artists.isEmpty() ? QString() : album.artists.front().name; }

}  // namespace

// Has to build the same text as Shared::artist, or ids made here would not be found in the index.
QString artistId(const QString& name) { return QStringLiteral("ar:") + fold(name); }

// Has to build the same text as the constructor does for its groups. The separator U+0001 keeps
// artist and album apart, so that "ab" with "c" and "a" with "bc" do not share an id.
QString albumId(const LocalEntry& entry)
{
    return QStringLiteral("al:") + fold(entry.albumArtist) + QChar(1) + fold(entry.album);
}

LocalIndex::~LocalIndex()
{
    // isDetached is true only when no other index shares the list. Copies that go away earlier,
    // and an index whose entries were moved out, therefore announce nothing.
    if (!entries_.isEmpty() && entries_.isDetached()) probe::step("local index: free");
}

LocalIndex::LocalIndex(QList<LocalEntry> entries) : entries_(std::move(entries))
{
    probe::step("local index");
    keepEntryTexts(entries_);
    const qsizetype count = entries_.size();
    byPath_.reserve(count);
    // The starting values already describe a file without an album: group -1 and record 0, the
    // empty album appended below. The first pass can then simply skip such a file.
    groupOf_ = QList<qint32>(count, -1);
    recordOf_ = QList<qint32>(count, 0);
    listOf_ = QList<qint32>(count, 0);
    added_.resize(count);
    titleStarts_.reserve(count + 1);
    records_.append(Album{});

    Shared shared;
    // Album artist and album as tagged, to the group: most files need no fold.
    QHash<std::pair<QString, QString>, qsizetype> groupByTags;
    // The artists already in artists_, by id. The first spelling met is the one that stands for
    // the artist in the list.
    QHash<QString, qsizetype> artistRows;
    for (qsizetype i = 0; i < count; ++i) {
        const LocalEntry& entry = entries_[i];
        // If a path came twice, the later row would win.
        byPath_.insert(entry.path, i);
        added_[i] = timeText(entry.modified);
        // The start is noted before the title is appended. Folded titles of 3 and 2 characters
        // give the starts 0 and 3, and the closing 5 is added after both passes.
        titleStarts_.append(foldedTitles_.size());
        foldedTitles_.append(fold(entry.title));

        listOf_[i] = shared.artistList(entry.artists, artistLists_);
        for (const Artist& artist : artistLists_[listOf_[i]]) {
            QList<qsizetype>& rows = byArtist_[artist.id];
            // One file may name an artist twice, in spellings that fold alike. Rows arrive in
            // rising order, so looking at the last one is enough to keep each row once.
            if (rows.isEmpty() || rows.last() != i) rows.append(i);
            if (!artistRows.contains(artist.id)) {
                artistRows.insert(artist.id, artists_.size());
                artists_.append(artist);
            }
        }

        // A file without an album is still found by path, title and artist; it just joins no
        // group.
        if (entry.album.isEmpty()) continue;
        const std::pair tags{entry.albumArtist, entry.album};
        qsizetype group = 0;
        if (const auto known = groupByTags.constFind(tags); known != groupByTags.constEnd()) {
            group = *known;
        } else {
            // These tags are new, but another spelling may already have opened the group, so the
            // folded id decides. The result is then remembered for this exact pair of tags.
            const QString foldedArtist = shared.folded(entry.albumArtist);
            const QString foldedName = shared.folded(entry.album);
            const QString id = QStringLiteral("al:") + foldedArtist + QChar(1) + foldedName;
            if (const auto found = byAlbum_.constFind(id); found != byAlbum_.constEnd()) {
                group = *found;
            } else {
                group = groups_.size();
                // The newest time starts from this file's own time rather than 0, which keeps it
                // right for times before 1970 too. Row i stays the group's first row even after
                // its rows are sorted.
                groups_.append(Group{AlbumFiles{id, {}, entry.modified}, foldedName, foldedArtist, i, {}});
                byAlbum_.insert(id, group);
            }
            groupByTags.insert(tags, group);
        }
        Group& files = groups_[group];
        files.files.rows.append(i);
        files.files.newest = std::max(files.files.newest, entry.modified);
        groupOf_[i] = qint32(group);
    }

    QHash<QString, QList<Artist>> albumArtists;
    for (Group& group : groups_) {
        QList<qsizetype>& rows = group.files.rows;
        // Missing disc and track numbers are 0 and sort to the front. The path settles equal
        // numbers, so the order does not depend on the sort.
        std::sort(rows.begin(), rows.end(), [this](qsizetype a, qsizetype b) {
            const LocalEntry& x = entries_[a];
            const LocalEntry& y = entries_[b];
            if (x.discNumber != y.discNumber) return x.discNumber < y.discNumber;
            if (x.trackNumber != y.trackNumber) return x.trackNumber < y.trackNumber;
            return x.path < y.path;
        });
        // All records of a group carry the time of its newest file, so it needs no comparing when
        // a record is looked for below.
        const QString added = timeText(group.files.newest);
        for (const qsizetype row : std::as_const(rows)) {
            const LocalEntry& entry = entries_[row];
            const QString imageUrl = shared.uri(entry.cover);
            const QString released = shared.yearText(entry.year);
            // The files of an album mostly agree on everything the record
            // holds; one that differs (another cover, year or spelling) gets
            // a record of its own.
            const auto same = std::find_if(group.records.cbegin(), group.records.cend(), [&](qint32 r) {
                // Name and artist are compared as tagged, not folded: spellings that share the
                // group can still need separate records. The id is left out because it is the same
                // throughout the group.
                const Album& album = records_[r];
                return album.name == entry.album && album.imageUrl == imageUrl && album.released == released &&
                       albumArtistName(album) == entry.albumArtist;
            });
            if (same != group.records.cend()) {
                recordOf_[row] = *same;
                continue;
            }
            Album album;
            album.id = group.files.id;
            album.name = entry.album;
            album.imageUrl = imageUrl;
            if (!entry.albumArtist.isEmpty()) {
                auto list = albumArtists.constFind(entry.albumArtist);
                // One single-artist list is kept per album-artist name, so the records of that
                // artist's albums share it instead of each allocating one.
                if (list == albumArtists.constEnd())
                    list = albumArtists.insert(entry.albumArtist, {shared.artist(entry.albumArtist)});
                album.artists = *list;
            }
            album.released = released;
            album.added = added;
            // The position is taken before the append and so is that of the new record.
            recordOf_[row] = qint32(records_.size());
            group.records.append(qint32(records_.size()));
            records_.append(album);
        }
    }
    // The end of the last title. With it there is one start more than there are rows, and
    // foldedTitle can read row + 1 for the last row as well.
    titleStarts_.append(foldedTitles_.size());
    foldedTitles_.squeeze();
    // An artist's id is its folded name behind a fixed prefix.
    std::sort(artists_.begin(), artists_.end(), [](const Artist& a, const Artist& b) { return a.id < b.id; });
}

const LocalEntry* LocalIndex::entry(const QString& path) const
{
    const auto found = byPath_.constFind(path);
    // The pointer leads into this index's own list and is good only as long as the index lives
    // unchanged.
    return found == byPath_.constEnd() ? nullptr : &entries_[*found];
}

const Album& LocalIndex::album(qsizetype row) const { return records_[recordOf_[row]]; }

Track LocalIndex::track(qsizetype row) const
{
    const LocalEntry& entry = entries_[row];
    Track track;
    track.id = entry.path;
    track.name = entry.title;
    track.source = QStringLiteral("local");
    track.artists = artistsOf(row);
    track.album = album(row);
    track.duration = entry.durationMs;
    track.added = added_[row];
    return track;
}

// Keeps the order of the rows given, which is how each caller decides the order of its tracks.
QList<Track> LocalIndex::tracksOf(const QList<qsizetype>& rows) const
{
    QList<Track> tracks;
    tracks.reserve(rows.size());
    for (const qsizetype row : rows) tracks.append(track(row));
    return tracks;
}

QList<Album> LocalIndex::albumsOf(const QList<qsizetype>& rows) const
{
    QList<Album> albums;
    QSet<qint32> seen;
    for (const qsizetype row : rows) {
        const qint32 group = groupOf_[row];
        // Rows without an album are passed over. For the others the first row met supplies the
        // album record, so its cover, year and spelling are the ones shown.
        if (group < 0 || seen.contains(group)) continue;
        seen.insert(group);
        albums.append(album(row));
    }
    return albums;
}

QList<Track> LocalIndex::recentlyAdded(qsizetype count) const
{
    QList<qsizetype> rows = allRows(entries_.size());
    // A count beyond the library is cut to the number of files. Only the front part is then
    // sorted, which spares ordering the whole library for a short list.
    const auto end = rows.begin() + std::min(count, rows.size());
    // The newest first; files of one time in scan order.
    std::partial_sort(rows.begin(), end, rows.end(), [this](qsizetype a, qsizetype b) {
        const qint64 x = entries_[a].modified;
        const qint64 y = entries_[b].modified;
        return x != y ? x > y : a < b;
    });
    rows.erase(end, rows.end());
    return tracksOf(rows);
}

QList<Track> LocalIndex::allTracks() const { return tracksOf(allRows(entries_.size())); }

QList<Album> LocalIndex::allAlbums() const
{
    QList<Album> albums;
    albums.reserve(groups_.size());
    // A group may hold several records; the one of the first scanned file stands for the album.
    for (const Group& group : groups_) albums.append(album(group.firstRow));
    return albums;
}

QList<Album> LocalIndex::albumsByName() const
{
    QList<qsizetype> order = allRows(groups_.size());
    // Group numbers are sorted instead of groups, and the stable sort leaves albums of the same
    // folded name in scan order.
    std::stable_sort(order.begin(), order.end(),
                     [this](qsizetype a, qsizetype b) { return groups_[a].foldedName < groups_[b].foldedName; });
    QList<Album> albums;
    albums.reserve(order.size());
    for (const qsizetype group : std::as_const(order)) albums.append(album(groups_[group].firstRow));
    return albums;
}

QStringView LocalIndex::foldedTitle(qsizetype row) const
{
    // A view into the joined text, so a search over the titles copies nothing. It must not outlive
    // the index.
    return QStringView(foldedTitles_).sliced(titleStarts_[row], titleStarts_[row + 1] - titleStarts_[row]);
}

// Tests the track's title, its album name and its own artists, but not the album artist, which
// only albumsMatching looks at. The loop runs on after the page is full because the total count is
// needed as well.
LocalIndex::Matches<Track> LocalIndex::tracksMatching(const QString& foldedQuery, qsizetype offset,
                                                      qsizetype size) const
{
    probe::step("local search");
    // Album names and artist lists are shared by many files: each is tested
    // once.
    QList<bool> albumMatches(groups_.size());
    for (qsizetype g = 0; g < groups_.size(); ++g) albumMatches[g] = groups_[g].foldedName.contains(foldedQuery);
    QList<bool> artistsMatch(artistLists_.size());
    for (qsizetype l = 0; l < artistLists_.size(); ++l) {
        const QList<Artist>& artists = artistLists_[l];
        // Artist ids hold the folded name after "ar:".
        artistsMatch[l] = std::any_of(artists.begin(), artists.end(), [&](const Artist& artist) {
            return QStringView(artist.id).mid(3).contains(foldedQuery);
        });
    }
    Matches<Track> found;
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        const qint32 group = groupOf_[i];
        // The two prepared answers come before the title, so its text is searched only when
        // neither matches. The group test guards the lookup, since -1 is no position in
        // albumMatches.
        const bool matches =
            (group >= 0 && albumMatches[group]) || artistsMatch[listOf_[i]] || foldedTitle(i).contains(foldedQuery);
        if (!matches) continue;
        // add calls the lambda before it returns, if at all, so capturing the row by reference is
        // enough.
        found.add(offset, size, [&] {
            probe::step("local search: track");
            return track(i);
        });
    }
    return found;
}

LocalIndex::Matches<Album> LocalIndex::albumsMatching(const QString& foldedQuery, qsizetype offset,
                                                      qsizetype size) const
{
    probe::step("local search");
    // Every file of an album matches alike: the album's record is its first
    // file's, in the order of the albums' first files.
    Matches<Album> found;
    for (const Group& group : groups_) {
        if (group.foldedName.contains(foldedQuery) || group.foldedArtist.contains(foldedQuery))
            found.add(offset, size, [&] { return album(group.firstRow); });
    }
    return found;
}

LocalIndex::Matches<Artist> LocalIndex::artistsMatching(const QString& foldedQuery, qsizetype offset,
                                                        qsizetype size) const
{
    probe::step("local search");
    Matches<Artist> found;
    // artists_ is sorted by id, so the pages come out in the order of the folded names.
    for (const Artist& artist : artists_) {
        if (QStringView(artist.id).mid(3).contains(foldedQuery)) found.add(offset, size, [&] { return artist; });
    }
    return found;
}

const LocalIndex::AlbumFiles* LocalIndex::albumFiles(const QString& id) const
{
    const auto found = byAlbum_.constFind(id);
    return found == byAlbum_.constEnd() ? nullptr : &groups_[*found].files;
}

std::optional<AlbumPage> LocalIndex::albumPage(const QString& id) const
{
    const AlbumFiles* files = albumFiles(id);
    if (!files) return std::nullopt;
    // A group gets its first row as soon as it is created, so front() has a row to return. After
    // sorting that is the first track in disc order, whose record may differ from the one
    // allAlbums shows.
    return AlbumPage{album(files->rows.front()), tracksOf(files->rows)};
}

std::optional<ArtistPage> LocalIndex::artistPage(const QString& id) const
{
    const auto found = byArtist_.constFind(id);
    if (found == byArtist_.constEnd()) return std::nullopt;
    // Each row under an artist id was put there because its list holds that id, so the search
    // below finds a record. Its spelling is that of the first scanned file.
    const QList<Artist>& named = artistsOf(found->front());
    const auto first =
        std::find_if(named.begin(), named.end(), [&id](const Artist& artist) { return artist.id == id; });
    ArtistPage page;
    page.artist = *first;
    page.tracks = tracksOf(*found);
    page.albums = albumsOf(*found);
    // Compares the year texts, newest first: "2001", "1999", then the empty text of undated
    // albums. Albums of one year keep the order in which their files were scanned.
    std::stable_sort(page.albums.begin(), page.albums.end(),
                     [](const Album& a, const Album& b) { return a.released > b.released; });
    return page;
}

}  // namespace local
