/*
 * Turns the fixed tables below into a Catalogue of linked JSON records, with lists of the pictures
 * and tones that belong to them. Builder fills one Catalogue in a set order: artists, then albums
 * with their tracks, then loose images, then playlists, because later records copy parts of
 * earlier ones. The records hold copies and not references, so a late change to a track has to
 * reach both the map and the list. The Catalogue methods then look records up by id. This code
 * writes no file; it only names the files and gives their addresses.
 */
#include "support/fixture_catalogue.h"

#include <QSet>
#include <QUrl>

#include "support/fixture_covers.h"

namespace view_fixture {

namespace {

// One artist of the table. A false flag leaves its key out of the record instead of writing false
// or an empty address.
struct ArtistRow {
    const char* id;
    const char* name;
    bool picture;
    bool following;
};

// Some names are long, some Chinese, Japanese or Korean; one has no picture.
const ArtistRow kArtists[] = {
    {"ar-mira", "Mira Holm", true, true},
    {"ar-tides", "The Quiet Tides", true, false},
    {"ar-minato", "星野みなと", true, false},
    {"ar-jingyi", "陈静怡", true, false},
    {"ar-haneul", "이하늘", true, false},
    {"ar-long", "The Extraordinarily Long-Named Philharmonic Orchestra and Choir of the Northern Coastal Provinces",
     true, false},
    {"ar-echo", "Nameless Echo", false, false},
    {"ar-kasa", "Kasa & the Paper Boats", true, false},
    {"ar-orbit", "Orbit Bloom", true, false},
    {"ar-lumen", "Lumen Drift", true, false},
};

struct AlbumRow {
    const char* id;
    const char* name;
    // Each id must stand in kArtists, as artistRef() reads the record stored under it. The album
    // is listed under every artist named, so al-undertow appears for both of its artists.
    const char* artists;  // ids joined with ","
    const char* kind;
    const char* released;
    const char* copyright;
    bool cover;
    // The place of a name gives the track its number and so its id: the third name of al-harbour
    // becomes tr-harbour-3. Inserting a name shifts the ids after it, which kPlayable and
    // kUnavailable spell out.
    const char* tracks;  // names joined with "|"
};

// The order counts: a row's index feeds the track lengths, and playlists pick tracks by their
// place in the list of all tracks. A row added in the middle changes both.
const AlbumRow kAlbums[] = {
    {"al-harbour", "Harbour Lights", "ar-mira", "album", "2023-04-14", "℗ 2023 Fixture Records", true,
     "Harbour Lights|Lanterns on the Water|Morning Ferry|Salt and Silver|The Lighthouse Keeper's Daughter|"
     "Tidal Clock|Northern Pier|Home Before the Fog"},
    {"al-first-light", "First Light", "ar-mira", "album", "2018-02-02", "℗ 2018 Fixture Records", true,
     "First Light|Paper Kites|Glasshouse|Sleepwalker's Waltz|Winter Orchard|静かな朝|Long Way Round"},
    {"al-tidewater", "Tidewater", "ar-mira", "single", "2024-06-07", "", true, "Tidewater"},
    {"al-low-tide", "Low Tide Letters", "ar-tides", "album", "2021-09-03", "℗ 2021 Driftline", true,
     "Letter One|Driftline|Sandbar Hymn|Cormorant|Quiet Tide|Breakwater|Gulls at Dawn|Seafoam Lullaby|"
     "Salt Road|Letter Ten"},
    {"al-undertow", "Undertow", "ar-tides,ar-mira", "single", "2021-07-30", "", true, "Undertow"},
    {"al-natsu", "夏の終わりのプラネタリウム", "ar-minato", "album", "2022-08-31", "℗ 2022 星野みなと", true,
     "夏の終わりのプラネタリウム|青い自転車|雨上がりの交差点|ソーダ水の午後|星座を数えて|遠い花火|夜間飛行|"
     "ひこうき雲の歌|またね"},
    {"al-yuguang", "月光下的城市", "ar-jingyi", "album", "2020-05-20", "℗ 2020 陈静怡", true,
     "月光下的城市|旧街的风|你好，再见|雨夜公交|霓虹之外|慢慢|午夜电台|归途"},
    {"al-byeol", "별이 빛나는 밤에", "ar-haneul", "ep", "2024-01-12", "℗ 2024 하늘 음악", true,
     "별이 빛나는 밤에|새벽 세 시|우리의 여름|파란 우산|안녕, 나의 도시"},
    {"al-long",
     "A Very Long Album Title That Keeps Going Past Any Reasonable Width: The Complete Northern Sessions, "
     "Remastered and Expanded",
     "ar-long", "compilation", "2019-11-29", "℗ 2019 Northern Coastal Recordings", true,
     "Overture|Symphony No. 4 in E-flat Major, Op. 17 \"The Northern Coast\": I. Allegro ma non troppo, con moto "
     "e molto espressivo|II. Adagio|III. Scherzo|IV. Finale|Interlude|Nocturne for Strings|Harbour Suite: Dawn|"
     "Harbour Suite: Noon|Harbour Suite: Dusk|Cadenza|Chorale|Encore|Coda"},
    {"al-echo", "Untitled Echoes", "ar-echo", "album", "", "", false,
     "Echo One|Echo Two|Echo Three|Echo Four|Echo Five|Echo Six"},
    {"al-paper-boats", "Paper Boats", "ar-kasa", "single", "2024-03-01", "", true,
     "Paper Boats|Paper Boats (Acoustic)"},
    {"al-static-bloom", "Static Bloom", "ar-orbit", "single", "2023-11", "", true, "Static Bloom"},
    {"al-driftwood", "Driftwood", "ar-lumen", "ep", "2022", "", true, "Driftwood|Ember|Low Sun|Afterglow"},
};

// The Quiet Tides also have seven small releases, so one discography tab
// holds more than six.
constexpr int kTideStudies = 7;

// Tracks that play a tone of the fixture, and their length in seconds.
const std::pair<const char*, int> kPlayable[] = {
    {"tr-harbour-1", 20}, {"tr-harbour-2", 22}, {"tr-harbour-3", 24}, {"tr-natsu-1", 26}};

const QSet<QString> kUnavailable{QStringLiteral("tr-low-tide-7"), QStringLiteral("tr-long-3")};

// One playlist or chart. Empty texts, zero plays and false flags leave their keys out of the
// record, but trackCount and tracks are written even for an empty playlist.
struct PlaylistRow {
    const char* id;
    const char* name;
    const char* owner;
    const char* description;
    const char* subtitle;
    qint64 plays;
    bool mine;
    bool fixed;
    bool cover;
    int start;  // the tracks: pick(start, step, count)
    int step;
    // The 0 of pl-longest is replaced by the number of all tracks in addPlaylists(), while the 0
    // of pl-untitled does mean no tracks.
    int count;
};

// Own and foreign playlists, then the charts of the home page.
const PlaylistRow kPlaylists[] = {
    {"pl-daily-mix", "Everyday Mix", "Alex Chen", "Songs you keep coming back to, refreshed every morning.", "", 0,
     true, false, true, 0, 7, 40},
    {"pl-night-drive", "Late night 🌙 drive", "Alex Chen", "", "", 0, true, false, true, 3, 11, 6},
    {"pl-liked", "Liked Songs", "Alex Chen", "", "", 0, true, true, true, 1, 3, 25},
    {"pl-citypop", "City Pop Essentials", "Kenji Mori",
     "Sunlit synths, slap bass and late-night neon: the essential city pop of four decades, from the first "
     "seaside hits to the bedroom producers who brought the sound back.",
     "", 1234567, false, false, true, 5, 13, 18},
    {"pl-shinya", "深夜のシティポップ", "みなと", "眠れない夜のためのプレイリスト。", "", 86000, false, false, true, 40,
     5, 12},
    {"pl-saebyeok", "새벽 감성 플레이리스트", "하늘", "", "", 5400, false, false, true, 52, 9, 10},
    {"pl-longest", "The longest playlist in the whole catalogue, with a title that fits on no card and no row",
     "Archivist", "Every song of the catalogue, once.", "", 42, false, false, true, 0, 1, 0},
    {"pl-untitled", "Untitled playlist", "", "", "", 0, true, false, false, 0, 1, 0},
    {"ch-global", "Top 50 · Global", "Fixture Charts", "The most played songs this week", "Updated every Monday",
     98000000, false, true, true, 2, 17, 20},
    {"ch-hot", "热歌榜", "Fixture Charts", "", "每日更新", 5600000, false, true, true, 30, 19, 15},
    {"ch-viral", "Viral Rising", "Fixture Charts", "", "Fast risers", 870000, false, true, true, 12, 23, 10},
    {"ch-kindie", "K-Indie Weekly", "Fixture Charts", "Korean independent music, every Friday", "", 64000, false, true,
     true, 60, 29, 10},
    {"ch-new", "New Releases Chart", "Fixture Charts", "", "Two songs so far", 1200, false, true, true, 8, 31, 2},
};

QString text(const char* utf8) { return QString::fromUtf8(utf8); }
std::string stdText(const char* utf8) { return std::string(utf8); }

// A length between 1:35 and 5:54 that depends only on the track's place.
qint64 durationOf(int albumIndex, int trackIndex) { return (95 + (trackIndex * 37 + albumIndex * 53) % 260) * 1000; }

class Builder {
public:
    Builder(const QString& sourceId, const QString& folder)
    {
        c_.sourceId = sourceId;
        c_.folder = folder;
    }

    // Moves the catalogue out, so a Builder serves for one call only. Albums need the stored
    // artists, and playlists need the tracks with their final lengths. Moving addImages() would
    // change the seeds of the pictures registered after it.
    Catalogue take()
    {
        addArtists();
        addAlbums();
        addImages();
        addPlaylists();
        return std::move(c_);
    }

private:
    // Registers a picture and returns its address. The seed is the number of pictures registered
    // before it: the first artist gets 0 and the cover of al-harbour 9, as nine of the ten artists
    // have a picture. One more picture early on shifts the seeds of all later ones.
    QString picture(const QString& file, const QString& title, int size = kCoverSize)
    {
        c_.pictures.append({file, title, int(c_.pictures.size()), size});
        return c_.address(file);
    }

    void addArtists()
    {
        for (const ArtistRow& row : kArtists) {
            const QString id = text(row.id);
            Json artist{{"id", row.id}, {"name", stdText(row.name)}};
            if (row.picture)
                artist["imageUrl"] = json::toStd(picture(id + QStringLiteral(".png"), text(row.name), 300));
            if (row.following) artist["following"] = true;
            c_.artists.append(artist);
            c_.artistById.insert(id, artist);
        }
    }

    // The short form tracks and albums carry: id, name and picture.
    Json artistRef(const QString& id) const
    {
        // value() returns a copy, which the reference keeps alive until the method ends. The
        // artist must already be stored, as an unknown id gives a null Json without the id and
        // name read below.
        const Json& artist = c_.artistById.value(id);
        Json ref{{"id", artist["id"]}, {"name", artist["name"]}};
        if (artist.contains("imageUrl")) ref["imageUrl"] = artist["imageUrl"];
        return ref;
    }

    void addAlbum(int index, const QString& id, const QString& name, const QStringList& artistIds, const QString& kind,
                  const QString& released, const QString& copyright, bool cover, const QStringList& trackNames)
    {
        Json artists = Json::array();
        for (const QString& artistId : artistIds) {
            artists.push_back(artistRef(artistId));
            c_.artistAlbums[artistId].append(id);
        }
        Json album{{"id", json::toStd(id)}, {"name", json::toStd(name)}};
        if (cover) album["imageUrl"] = json::toStd(picture(id + QStringLiteral(".png"), name));
        album["artists"] = artists;
        // Copied before the keys below are added, so the album inside a track holds just id, name,
        // artists and, if there is one, the picture.
        Json ref = album;  // what a track carries of its album

        if (!copyright.isEmpty()) album["copyright"] = json::toStd(copyright);
        album["kind"] = json::toStd(kind);
        album["trackCount"] = trackNames.size();
        if (!released.isEmpty()) album["released"] = json::toStd(released);
        c_.albums.append(album);
        c_.albumById.insert(id, album);

        // Drops the three characters of "al-", so al-low-tide gives the stem tr-low-tide- and its
        // seventh track tr-low-tide-7. Album ids need a prefix of that length.
        const QString stem = QStringLiteral("tr-") + id.mid(3) + u'-';
        // The length follows from both places: the second track of al-first-light, with n 1 and
        // index 1, gets 95 + (37 + 53) % 260 = 185 seconds, stored as 185000.
        for (int n = 0; n < trackNames.size(); ++n) {
            const QString trackId = stem + QString::number(n + 1);
            Json track{{"id", json::toStd(trackId)},
                       {"name", json::toStd(trackNames.at(n))},
                       {"source", json::toStd(c_.sourceId)},
                       {"artists", artists},
                       {"album", ref},
                       {"duration", durationOf(index, n)}};
            if (kUnavailable.contains(trackId)) track["unavailable"] = true;
            c_.tracks.append(track);
            c_.trackById.insert(trackId, track);
            c_.albumTracks[id].append(trackId);
        }
    }

    void addAlbums()
    {
        int index = 0;
        for (const AlbumRow& row : kAlbums) {
            addAlbum(index++, text(row.id), text(row.name), text(row.artists).split(u','), text(row.kind),
                     text(row.released), text(row.copyright), row.cover, text(row.tracks).split(u'|'));
        }
        // Even numbers become an ep of three tracks, odd ones a single of one track. The number is
        // also the month of release, padded to two digits as in 2022-02-15, so kTideStudies must
        // not exceed 12. The index runs on from the table, giving the studies 13 to 19.
        for (int n = 1; n <= kTideStudies; ++n) {
            const bool ep = n % 2 == 0;
            const QString name = QStringLiteral("Tide Study No. %1").arg(n);
            QStringList tracks{name};
            if (ep) tracks << name + QStringLiteral(" (Reprise)") << name + QStringLiteral(" (Live)");
            addAlbum(index++, QStringLiteral("al-tide-study-%1").arg(n), name, {QStringLiteral("ar-tides")},
                     ep ? QStringLiteral("ep") : QStringLiteral("single"),
                     QStringLiteral("2022-%1-15").arg(n, 2, 10, QLatin1Char('0')), {}, true, tracks);
        }
        // The ids must name tracks added above, since operator[] on trackById would otherwise
        // create an entry that holds nothing but a duration.
        for (const auto& [id, seconds] : kPlayable) {
            const QString trackId = text(id);
            const QString file = trackId + QStringLiteral(".wav");
            // The size is read before the append, so the frequencies are 220, 275, 330 and 385.
            c_.tones.append({file, seconds, 220.0 + 55.0 * c_.tones.size()});
            c_.streams.insert(trackId, c_.address(file));
            c_.trackById[trackId]["duration"] = qint64(seconds) * 1000;
        }
        // The tone lengths were set only in the map, where tr-harbour-1 went from 95000 to 20000.
        // The list holds its own copies and would keep the old values without this refresh.
        for (Json& track : c_.tracks) track = c_.trackById.value(json::toQString(track["id"]));
    }

    void addImages()
    {
        c_.images.insert(QStringLiteral("avatar"), picture(QStringLiteral("avatar.png"), QStringLiteral("Alex"), 240));
        c_.images.insert(QStringLiteral("mode"), picture(QStringLiteral("mode.png"), QStringLiteral("Quiet"), 300));
        const char* users[] = {"Sora", "유나", "林"};
        for (int i = 0; i < 3; ++i) {
            c_.images.insert(QStringLiteral("user%1").arg(i),
                             picture(QStringLiteral("user%1.png").arg(i), text(users[i]), 120));
        }
    }

    void addPlaylists()
    {
        for (const PlaylistRow& row : kPlaylists) {
            const QString id = text(row.id);
            // QByteArray compares the characters, where two bare pointers would compare addresses.
            const int count = QByteArray(row.id) == "pl-longest" ? int(c_.tracks.size()) : row.count;
            const QStringList trackIds = c_.pick(row.start, row.step, count);
            // A new array of copies, so the dates added below stay out of the catalogue's own
            // track records.
            Json tracks = c_.trackList(trackIds);
            // Days run from 01 to 28 and then start over: the 29th track is dated 2024-05-01
            // again, and a long playlist never yields an invalid day.
            for (int i = 0; i < int(tracks.size()); ++i)
                tracks[i]["added"] =
                    json::toStd(QStringLiteral("2024-05-%1T09:30:00Z").arg(1 + i % 28, 2, 10, QLatin1Char('0')));

            Json playlist{{"id", row.id}, {"name", stdText(row.name)}};
            if (row.cover) playlist["imageUrl"] = json::toStd(picture(id + QStringLiteral(".png"), text(row.name)));
            if (*row.description) playlist["description"] = stdText(row.description);
            if (*row.owner) playlist["owner"] = stdText(row.owner);
            if (row.plays) playlist["plays"] = row.plays;
            if (*row.subtitle) playlist["subtitle"] = stdText(row.subtitle);
            playlist["trackCount"] = trackIds.size();
            if (row.mine) playlist["mine"] = true;
            if (row.fixed) playlist["fixed"] = true;
            playlist["tracks"] = tracks;
            c_.playlists.append(playlist);
            c_.playlistById.insert(id, playlist);
        }
    }

    Catalogue c_;
};

QStringList idsOf(const QList<Json>& items)
{
    QStringList ids;
    for (const Json& item : items) ids << json::toQString(item["id"]);
    return ids;
}

// Ids without a record are skipped, so the result can be shorter than ids; an id given twice
// appears twice.
Json listOf(const QMap<QString, Json>& byId, const QStringList& ids)
{
    Json list = Json::array();
    for (const QString& id : ids) {
        if (byId.contains(id)) list.push_back(byId.value(id));
    }
    return list;
}

}  // namespace

QString Catalogue::address(const QString& file) const
{
    // Full encoding turns blanks and non-ASCII letters into percent codes: the folder /tmp/a b
    // appears as /tmp/a%20b.
    return QUrl::fromLocalFile(folder + u'/' + file).toString(QUrl::FullyEncoded);
}

Json Catalogue::trackList(const QStringList& ids) const { return listOf(trackById, ids); }
Json Catalogue::albumList(const QStringList& ids) const { return listOf(albumById, ids); }
Json Catalogue::artistList(const QStringList& ids) const { return listOf(artistById, ids); }

Json Catalogue::playlistSummary(const QString& id) const
{
    // A copy, so erasing the tracks leaves the stored playlist whole. An unknown id gives a null
    // Json, which is returned as it is; the check is needed because erase() by key throws on a
    // value that is not an object.
    Json playlist = playlistById.value(id);
    if (playlist.is_object()) playlist.erase("tracks");
    return playlist;
}

Json Catalogue::playlistList(const QStringList& ids) const
{
    Json list = Json::array();
    for (const QString& id : ids) {
        // Without the check, an unknown id would put a null into the list.
        if (playlistById.contains(id)) list.push_back(playlistSummary(id));
    }
    return list;
}

QStringList Catalogue::trackIds() const { return idsOf(tracks); }
QStringList Catalogue::albumIds() const { return idsOf(albums); }
QStringList Catalogue::artistIds() const { return idsOf(artists); }
QStringList Catalogue::playlistIds() const { return idsOf(playlists); }

// Never takes a place twice: a step that lands on a taken place moves on to the next free one.
// With 6 tracks, start 0, step 3 and count 4, the places are 0, 3, 1 and 4. The catalogue must
// hold at least one track, as the size is a divisor, and start and step must not be negative, or
// the index could become so.
QStringList Catalogue::pick(int start, int step, int count) const
{
    const QStringList all = trackIds();
    QStringList picked;
    QSet<int> taken;
    int at = start % int(all.size());
    // The cap on count lets the loop end: with every place taken, the inner search would run
    // forever.
    while (picked.size() < std::min<qsizetype>(count, all.size())) {
        while (taken.contains(at)) at = (at + 1) % int(all.size());
        taken.insert(at);
        picked << all.at(at);
        at = (at + step) % int(all.size());
    }
    return picked;
}

Catalogue makeCatalogue(const QString& sourceId, const QString& folder) { return Builder(sourceId, folder).take(); }

}  // namespace view_fixture
