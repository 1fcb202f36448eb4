/*
 * Checks how library data becomes view data: source albums turned into keyed shelf entries, album
 * pages stored over them, and an artist list derived from tracks, albums or the source's own
 * artists. Each test builds a fresh AppState in a fixture, feeds it small hand-made values and
 * reads the result back through albumOf, albumTracks and savedAlbumKeys, or as flat strings.
 * Entries are shared by key, "@net/7" for album 7 of source "net", so the order of _shelfAlbum and
 * putAlbum calls within a test matters.
 */
#include <QTest>

#include "l10n/l10n.h"
#include "state/app_state.h"
#include "support/temp_env.h"

// View albums of other sources, the album store and the artists derived for
// a library snapshot.

namespace {

// Members are built in order and destroyed in reverse, so home exists before app and outlives it.
// The destructor body runs before either goes, so dispose() acts on a complete app.
struct AlbumsFixture {
    TempHome home;
    AppState app;
    ~AlbumsFixture() { app.dispose(); }
};

Artist artist(const QString& id, const QString& name, const QString& image = {})
{
    Artist a;
    a.id = id;
    a.name = name;
    a.imageUrl = image;
    return a;
}

Album album(const QString& id, const QString& name, const QList<Artist>& artists = {})
{
    Album a;
    a.id = id;
    a.name = name;
    a.artists = artists;
    return a;
}

// The cover goes on the track's album, since the artist list takes its borrowed images from there.
// An empty source leaves the track untagged until an album page is stored.
Track track(const QString& id, const QList<Artist>& artists, const QString& cover = {}, const QString& source = {})
{
    Track t;
    t.id = id;
    t.name = id.toUpper();
    t.source = source;
    t.artists = artists;
    t.album.imageUrl = cover;
    return t;
}

// Artists are one joined string without ids here, so artists derived from such albums have names
// but no route.
data::Album viewAlbum(const QString& artists, const QString& image)
{
    data::Album a;
    a.id = image;
    a.artists = artists;
    a.imageUrl = image;
    return a;
}

// "name:count:image:own:route" per artist, in order.
QStringList described(const QList<LibraryArtist>& artists)
{
    QStringList lines;
    for (const LibraryArtist& a : artists) {
        lines << QStringLiteral("%1:%2:%3:%4:%5")
                     .arg(a.name)
                     .arg(a.count)
                     .arg(a.imageUrl, a.ownImage ? QStringLiteral("own") : QStringLiteral("-"), a.route);
    }
    return lines;
}

}  // namespace

class TestLibraryAlbums : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and each data row, so every run starts with
    // English texts.
    void init() { l10n::setL(l10n::l10nForTag(QStringLiteral("en"))); }

    void shelfAlbumsAreBuiltAndStoredOnce()
    {
        AlbumsFixture f;
        Album a = album(QStringLiteral("7"), QStringLiteral("Seven"),
                        {artist(QStringLiteral("x 1"), QStringLiteral("X")), artist({}, QStringLiteral("Y"))});
        a.imageUrl = QStringLiteral("https://img/7");
        a.released = QStringLiteral("1998");
        a.added = QStringLiteral("2024-03-01T10:00:00Z");
        a.copyright = QStringLiteral("(c) X");

        const data::Album shelf = f.app._shelfAlbum(QStringLiteral("net"), a);
        QCOMPARE(shelf.id, QStringLiteral("@net/7"));
        QCOMPARE(shelf.artists, QStringLiteral("X, Y"));
        // The route uses the first artist's id, percent-encoded: "x 1" becomes "x%201".
        QCOMPARE(shelf.artistRoute, QStringLiteral("/artist/@net/x%201"));
        QCOMPARE(shelf.year, 1998);
        QVERIFY(!shelf.released);  // a bare year is no date
        // The stamp is in UTC and the stored value in local time, so the expected value is
        // converted too and holds in any time zone.
        QCOMPARE(*shelf.added, QDateTime::fromString("2024-03-01T10:00:00Z", Qt::ISODate).toLocalTime());
        QCOMPARE(shelf.copyright, QStringLiteral("(c) X"));
        QVERIFY(shelf.spineWidth >= 42 && shelf.spineWidth <= 64);
        QCOMPARE(*f.app.albumOf(shelf.id), shelf);

        // The first entry stays; the width is the same for the same id.
        Album renamed = a;
        renamed.name = QStringLiteral("Renamed");
        // The returned album reflects the new input, while the store keeps the entry from the
        // first call.
        const data::Album again = f.app._shelfAlbum(QStringLiteral("net"), renamed);
        QCOMPARE(again.spineWidth, shelf.spineWidth);
        QCOMPARE(again.name, QStringLiteral("Renamed"));
        QCOMPARE(f.app.albumOf(shelf.id)->name, QStringLiteral("Seven"));

        // Widths spread over 42..64.
        QSet<double> widths;
        for (int i = 0; i < 200; ++i) {
            const double w = f.app._shelfAlbum(QStringLiteral("net"), album(QString::number(i), {})).spineWidth;
            QVERIFY(w >= 42 && w <= 64 && w == qRound(w));
            widths.insert(w);
        }
        // Whole numbers from 42 to 64 give 23 possible widths; 200 ids must hit at least 11 of
        // them.
        QVERIFY(widths.size() > 10);
    }

    void albumPagesReplaceTheStoredEntry()
    {
        AlbumsFixture f;
        const Album shown = album(QStringLiteral("9"), QStringLiteral("Nine"));
        // Shelved first, so that putAlbum below meets an existing entry under the same key.
        const data::Album shelf = f.app._shelfAlbum(QStringLiteral("net"), shown);

        AlbumPage page;
        page.album = shown;
        page.album.saved = true;
        page.album.released = QStringLiteral("2001-02-03");
        page.album.added = QStringLiteral("2024-03-01");
        Track gone = track(QStringLiteral("b"), {});
        gone.unavailable = true;
        page.tracks = {track(QStringLiteral("a"), {}), gone,
                       track(QStringLiteral("c"), {}, {}, QStringLiteral("other"))};

        const QString key = f.app.putAlbum(QStringLiteral("net"), page);
        QCOMPARE(key, shelf.id);
        const data::Album stored = *f.app.albumOf(key);
        // An entry from a page has the fixed width 42 and no added date, even though the page's
        // album carries one.
        QCOMPARE(stored.spineWidth, 42.0);
        QVERIFY(!stored.added);
        QCOMPARE(*stored.released, QDateTime::fromString("2001-02-03", Qt::ISODate));
        QCOMPARE(stored.year, 2001);
        const QList<data::Track> tracks = *f.app.albumTracks(key);
        // Three tracks go in and the unavailable "b" is dropped.
        QCOMPARE(tracks.size(), 2);
        QCOMPARE(tracks[0].track->key(), QStringLiteral("net:a"));  // tagged with the source
        QCOMPARE(tracks[1].track->key(), QStringLiteral("other:c"));
        QVERIFY(f.app.savedAlbumKeys().contains(key));

        // A second put under the same key must undo the first: the saved mark goes and the two
        // tracks give way to an empty list. A known album without tracks yields an empty list, an
        // unknown key yields nothing.
        page.album.saved = false;
        page.tracks = {};
        f.app.putAlbum(QStringLiteral("net"), page);
        QVERIFY(!f.app.savedAlbumKeys().contains(key));
        QVERIFY(f.app.albumTracks(key)->isEmpty());
        QVERIFY(!f.app.albumOf(QStringLiteral("@net/none")));
        QVERIFY(!f.app.albumTracks(QStringLiteral("@net/none")));
    }

    // Qt Test runs this first, then calls libraryArtists() once per row.
    void libraryArtists_data()
    {
        QTest::addColumn<QList<data::Track>>("tracks");
        QTest::addColumn<QList<data::Album>>("albums");
        QTest::addColumn<QList<Artist>>("sourceArtists");
        QTest::addColumn<QStringList>("expected");

        const Artist a = artist(QStringLiteral("a"), QStringLiteral("Ann"));
        const Artist aRenamed = artist(QStringLiteral("a"), QStringLiteral("Ann B."));
        const Artist b = artist(QStringLiteral("b"), QStringLiteral("Bo"));
        const Artist plain = artist({}, QStringLiteral("Cy"));
        const QList<data::Album> albums{viewAlbum(QStringLiteral("Bo, Cy"), QStringLiteral("al1")),
                                        viewAlbum(QStringLiteral("cy"), QStringLiteral("al2")),
                                        viewAlbum(QStringLiteral("Dee"), QString())};

        // Ann is matched by id, so "Ann B." adds to her count but the first name stays. Bo has no
        // track cover and borrows al1 from the first album naming him. Dee appears only on an
        // album and is left out.
        QTest::newRow("per track; albums only lend covers")
            << QList<data::Track>{data::Track::of(track("1", {a, b})), data::Track::of(track("2", {aRenamed}, "t2")),
                                  data::Track::of(track("3", {b, plain}))}
            << albums << QList<Artist>{}
            << QStringList{"Ann:2:t2:-:/artist/@net/a", "Bo:2:al1:-:/artist/@net/b", "Cy:1:al1:-:"};
        // Without tracks the joined names are split and counted ignoring case: "Cy" and "cy" make
        // 2 under the first spelling. The higher count puts Cy ahead of Bo, who came first.
        QTest::newRow("per album without tracks") << QList<data::Track>{} << albums << QList<Artist>{}
                                                  << QStringList{"Cy:2:al1:-:", "Bo:1:al1:-:", "Dee:1::-:"};
        // Counts still come from tracks, so CY has 0 despite two albums, yet borrows al1 ignoring
        // case. Bo leads with 1; Zed and CY tie and keep the source's order. The nameless artist
        // is dropped.
        QTest::newRow("the source's own artists")
            << QList<data::Track>{data::Track::of(track("1", {b}, "t1"))} << albums
            << QList<Artist>{artist(QStringLiteral("z"), QStringLiteral("Zed"), QStringLiteral("own-z")),
                             artist(QStringLiteral("b"), QStringLiteral("Bo")), artist({}, QString()),
                             artist({}, QStringLiteral("CY"))}
            << QStringList{"Bo:1:t1:-:/artist/@net/b", "Zed:0:own-z:own:/artist/@net/z", "CY:0:al1:-:"};
    }
    void libraryArtists()
    {
        QFETCH(QList<data::Track>, tracks);
        QFETCH(QList<data::Album>, albums);
        QFETCH(QList<Artist>, sourceArtists);
        AlbumsFixture f;
        QTEST(described(f.app._libraryArtists(QStringLiteral("net"), tracks, albums, sourceArtists)), "expected");
    }
};

// Generates main(). The moc file is included below because the Q_OBJECT class is defined in this
// .cpp and not in a header.
QTEST_MAIN(TestLibraryAlbums)
#include "tst_library_albums.moc"
