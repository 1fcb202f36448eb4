/*
 * Checks the made-up music source that views are tested against. A table of probes asks the source
 * through its typed calls and compares counts, and further tests read the same data through a
 * whole application state, play its tones and compare its pictures by digest. Coroutine answers
 * are waited for with waitTask, so the tests read as plain sequential code. One fixture is shared
 * by the table, picture and address tests, while tests that alter answers or need a running state
 * build their own.
 */
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTest>
#include <functional>

#include "music/lrc.h"
#include "state/requests.h"
#include "support/fixture_local_music.h"
#include "support/fixture_pages.h"
#include "support/fixture_texts.h"
#include "support/task_wait.h"
#include "support/view_fixture.h"

using namespace std::chrono_literals;
using namespace view_fixture;

// The view fixture's source: every operation answers what the real records
// decode to the counts views are written against, through the typed calls
// and through the state's data layer alike; its pictures and tones exist.

// Asks the source one thing and gives the count that matters.
using Probe = std::function<qsizetype(FixtureSource&)>;
// Lets a Probe travel through QVariant, which QTest uses to store the cells of its tables.
Q_DECLARE_METATYPE(Probe)

namespace {

template <typename T>
T await(QCoro::Task<T>&& task)
{
    // Blocks until the coroutine is done and hands over its result. An exception thrown in the
    // task has to come out here as well: missingItemsFailAndTablesOverride relies on catching
    // SourceError around await.
    return waitTask(std::move(task));
}

QByteArray digest(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty digest. Several such files would share it, so the count of
    // distinct digests in picturesExistDifferAndRepeat would fall short.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Every "imageUrl" in a JSON value.
void collectImages(const Json& value, QStringList& out)
{
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            // An address that is null or absent is passed over, which is how items without a
            // picture get through. An empty string would be collected and then fail the lookup in
            // everyAddressPointsAtAPicture.
            if (it.key() == "imageUrl" && it.value().is_string()) out << json::toQString(it.value());
            // Descends into each member whatever its key, so a track inside a playlist inside a
            // section is reached too. Numbers, strings and null end the recursion.
            collectImages(it.value(), out);
        }
    } else if (value.is_array()) {
        for (const Json& item : value) collectImages(item, out);
    }
}

}  // namespace

class TestViewFixture : public QObject {
    Q_OBJECT

private slots:
    // Built once because the fixture draws its pictures and writes its tones, which would be slow
    // to repeat for each row.
    void initTestCase() { fixture_ = std::make_unique<ViewFixture>(); }
    void cleanupTestCase() { fixture_.reset(); }

    void typedAnswersDecode_data()
    {
        QTest::addColumn<Probe>("probe");
        QTest::addColumn<qsizetype>("expected");
        // The helper puts the expected count next to the name, though the probe comes first in the
        // table. Probes that check a side condition return -1 when it fails; no row expects -1, so
        // the failure shows up as a wrong count.
        const auto row = [](const char* name, qsizetype expected, Probe probe) {
            QTest::newRow(name) << probe << expected;
        };

        row("home: sections", 9, [](FixtureSource& s) { return await(s.home()).sections.size(); });
        row("home: modes", 5, [](FixtureSource& s) { return await(s.home()).sections.at(0).modes.size(); });
        // Counts distinct styles, so the home page must offer a section of each kind a view can
        // draw, however many sections share one.
        row("home: styles", 6, [](FixtureSource& s) {
            QSet<QString> styles;
            for (const Section& section : await(s.home()).sections) styles << section.style;
            return qsizetype(styles.size());  // modes, shelf, songs, charts, grid, list
        });
        row("home: chart tracks", 20,
            [](FixtureSource& s) { return await(s.home()).sections.at(4).playlists.at(0).tracks.size(); });
        row("discover: tabs", 9, [](FixtureSource& s) { return await(s.browse({})).tabs.size(); });
        row("discover: filter rows", 4, [](FixtureSource& s) { return await(s.browse({})).filters.size(); });
        row("discover: grouped choice", 2,
            [](FixtureSource& s) { return await(s.browse({})).filters.at(3).at(0).groups.size(); });
        row("discover: sections", 3, [](FixtureSource& s) { return await(s.browse({})).sections.size(); });
        // The page's content alone would not show which tab the answer belongs to, so the third
        // tab must also be marked as selected.
        row("discover: charts page", 2, [](FixtureSource& s) {
            const Browse page = await(s.browse(QStringLiteral("rank:7")));
            return page.tabs.at(2).selected ? page.sections.size() : -1;
        });
        // Here both the tab and the filter choice have to be selected: the view marks the current
        // choice from the answer, not from what was clicked.
        row("discover: a filter's page", 2, [](FixtureSource& s) {
            const Browse page = await(s.browse(QStringLiteral("genre:citypop")));
            return page.tabs.at(1).selected && page.filters.at(0).at(4).selected ? page.sections.size() : -1;
        });
        row("discover: empty page", 0,
            [](FixtureSource& s) { return await(s.browse(QStringLiteral("focus"))).sections.size(); });
        // Tracks come 20 to a page, with 89 in total. The last page therefore starts at 80 and
        // holds 9, as the next row expects.
        row("search: first page of tracks", 20, [](FixtureSource& s) {
            const SearchResult r = await(s.search(QStringLiteral("*"), SearchKind::tracks, 0));
            return r.more && r.total == 89 ? r.tracks.size() : -1;
        });
        row("search: last page of tracks", 9, [](FixtureSource& s) {
            const SearchResult r = await(s.search(QStringLiteral("*"), SearchKind::tracks, 80));
            return r.more ? -1 : r.tracks.size();
        });
        // A source may say that more follows without knowing how many: the total is 0 although 12
        // albums arrive. Views have to go by the more flag in that case.
        row("search: albums without a total", 12, [](FixtureSource& s) {
            const SearchResult r = await(s.search(QStringLiteral("*"), SearchKind::albums, 0));
            return r.more && r.total == 0 ? r.albums.size() : -1;
        });
        row("search: artists", 10,
            [](FixtureSource& s) { return await(s.search(QStringLiteral("*"), SearchKind::artists, 0)).total; });
        row("search: playlists", 5, [](FixtureSource& s) {
            return await(s.search(QStringLiteral("*"), SearchKind::playlists, 8)).playlists.size();
        });
        row("search: by a Japanese artist", 9, [](FixtureSource& s) {
            return await(s.search(QStringLiteral("星野"), SearchKind::tracks, 0)).tracks.size();
        });
        row("search: ignoring case", 1, [](FixtureSource& s) {
            return await(s.search(QStringLiteral("HARBOUR"), SearchKind::albums, 0)).albums.size();
        });
        row("search: no hits", 0, [](FixtureSource& s) {
            return await(s.search(QStringLiteral("zzz"), SearchKind::tracks, 0)).tracks.size();
        });
        row("album: tracks", 14,
            [](FixtureSource& s) { return await(s.album(QStringLiteral("al-long"))).tracks.size(); });
        row("artist: releases", 9,
            [](FixtureSource& s) { return await(s.artist(QStringLiteral("ar-tides"))).albums.size(); });
        row("artist: top tracks", 10,
            [](FixtureSource& s) { return await(s.artist(QStringLiteral("ar-mira"))).tracks.size(); });
        row("artist: similar artists", 9,
            [](FixtureSource& s) { return await(s.artist(QStringLiteral("ar-mira"))).related.size(); });
        row("playlist: the longest", 89,
            [](FixtureSource& s) { return await(s.playlist(QStringLiteral("pl-longest"))).tracks.size(); });
        row("playlist: own and editable", 6, [](FixtureSource& s) {
            const Playlist p = await(s.playlist(QStringLiteral("pl-night-drive")));
            return p.mine && !p.fixed ? p.tracks.size() : -1;
        });
        // The translation arrives as a second text and is matched to the lines. Checking the last
        // line shows that the matching holds to the end of the song.
        row("lyrics: LRC with a translation text", 10, [](FixtureSource& s) {
            const QList<LyricLine> lines = lrc::lyricLines(await(s.lyrics(kLrcTrack)));
            return lines.last().translation.isEmpty() ? -1 : lines.size();
        });
        row("lyrics: timed words", 8, [](FixtureSource& s) {
            const QList<LyricLine> lines = lrc::lyricLines(await(s.lyrics(kWordTimedTrack)));
            return lines.first().words.size() == 5 && !lines.first().translation.isEmpty() ? lines.size() : -1;
        });
        // Here the translation sits in the same LRC text as a second line with an equal time
        // stamp. The two must merge into one line, or the count would be higher than 6.
        row("lyrics: translation under the same stamp", 6, [](FixtureSource& s) {
            const QList<LyricLine> lines = lrc::lyricLines(await(s.lyrics(kSameStampTrack)));
            return lines.first().translation.isEmpty() ? -1 : lines.size();
        });
        // The text is present but has no time stamps, so it gives no timed lines. The check for an
        // empty text keeps a missing answer from passing as 0.
        row("lyrics: plain text", 0, [](FixtureSource& s) {
            const Lyrics lyrics = await(s.lyrics(kPlainLyricsTrack));
            return lyrics.lrc.isEmpty() ? -1 : lrc::lyricLines(lyrics).size();
        });
        row("comments: first page by likes", 20, [](FixtureSource& s) {
            const CommentPage page = await(s.comments(kCommentTrack, 0, QStringLiteral("hot")));
            // Each comment is compared with the one before it; equal likes are allowed, a rise is
            // not.
            for (qsizetype i = 1; i < page.comments.size(); ++i) {
                // The cast is needed because all return statements of a lambda without a stated
                // return type must agree, and the other one gives qsizetype.
                if (page.comments.at(i - 1).likes < page.comments.at(i).likes) return qsizetype(-1);
            }
            return page.more && page.total == kManyComments ? page.comments.size() : -1;
        });
        // Offset 40 is the third page of 20 and holds the remaining 5 comments. The order is
        // judged from the first and last time alone.
        row("comments: last page, newest first", 5, [](FixtureSource& s) {
            const CommentPage page = await(s.comments(kCommentTrack, 40, QStringLiteral("new")));
            return !page.more && page.comments.first().time > page.comments.last().time ? page.comments.size() : -1;
        });
        row("comments: quotes", 4, [](FixtureSource& s) {
            qsizetype quotes = 0;
            for (const Comment& c : await(s.comments(kCommentTrack, 0, QStringLiteral("new"))).comments)
                quotes += c.replyTo.has_value();
            return quotes;
        });
        // Answers the second comment and checks that the posted one comes back with its own text
        // and with the quoted text of the original. The bool result counts as 1.
        row("comments: a reply quotes its comment", 1, [](FixtureSource& s) {
            const Comment second = await(s.comments(kCommentTrack, 0, QStringLiteral("new"))).comments.at(1);
            QCoro::Task<std::optional<Comment>> post =
                s.postComment(kCommentTrack, QStringLiteral("Same here, every morning"), second.id);
            const std::optional<Comment> posted = await(std::move(post));
            return posted && posted->replyTo && posted->replyTo->text == second.text &&
                   posted->text == QLatin1String("Same here, every morning");
        });
        row("profile: stats", 4, [](FixtureSource& s) { return await(s.profile()).stats.size(); });
        row("profile: top tracks", 12, [](FixtureSource& s) {
            const Profile p = await(s.profile());
            return p.topTracks.first().plays > 0 ? p.topTracks.size() : -1;
        });
        row("profile: playlists", 9, [](FixtureSource& s) { return await(s.profile()).playlists.size(); });
        row("hot searches", 10, [](FixtureSource& s) { return await(s.hotSearches()).size(); });
        row("station", 6, [](FixtureSource& s) { return await(s.station(kDailyStation, {})).tracks.size(); });
        row("similar", 8, [](FixtureSource& s) { return await(s.similar(kLrcTrack)).size(); });
        row("liked: first page", 20, [](FixtureSource& s) {
            const TrackPage page = await(s.liked(0));
            return page.more ? page.tracks.size() : -1;
        });
        // value() also gives false for an id that is not in the map, so the size of 2 is what
        // proves that the unliked track was answered as well.
        row("liked: flags", 2, [](FixtureSource& s) {
            const QStringList ids = likedIds(s.catalogue());
            const QMap<QString, bool> liked = await(s.isLiked({ids.first(), QStringLiteral("tr-echo-1")}));
            return liked.value(ids.first()) && !liked.value(QStringLiteral("tr-echo-1")) ? liked.size() : -1;
        });
        row("saved albums", 10, [](FixtureSource& s) { return await(s.savedAlbums(0)).size(); });
        // Offset 60 is the fourth page, and 60 + 13 = 73 is the number of tracks that the library
        // snapshot in theStateReadsTheFixtureAsAPlugin must gather.
        row("library: tracks", 13,
            [](FixtureSource& s) { return await(s.library(SearchKind::tracks, 60)).tracks.size(); });
        row("recent", 10, [](FixtureSource& s) { return await(s.recent()).size(); });
        row("playlists", 8, [](FixtureSource& s) { return await(s.playlists()).size(); });
        row("track menu", 2, [](FixtureSource& s) { return await(s.trackMenu(Track{}, {})).items.size(); });
        row("menu action", 1, [](FixtureSource& s) {
            Track t;
            t.id = kLrcTrack;
            return await(s.menuAction(QStringLiteral("copy-link"), t, {})).copy.endsWith(kLrcTrack);
        });
        // The name's length is the count here: the nine characters of the name that the state test
        // compares in full.
        row("account", 9, [](FixtureSource& s) {
            const std::optional<Account> account = await(s.account());
            return account ? account->name.size() : -1;
        });
    }

    void typedAnswersDecode()
    {
        QFETCH(Probe, probe);
        QFETCH(qsizetype, expected);
        QCOMPARE(probe(*fixture_->source), expected);
    }

    void missingItemsFailAndTablesOverride()
    {
        // A fixture of its own, as the answers and failures set below would otherwise leak into
        // the shared one. It also starts with an empty list of calls, which the last check needs.
        ViewFixture fixture;
        FixtureSource& s = *fixture.source;
        QVERIFY_THROWS_EXCEPTION(SourceError, await(s.album(QStringLiteral("al-none"))));
        // This track exists in the catalogue but has no stream, which gives the views a track that
        // cannot be played.
        QVERIFY_THROWS_EXCEPTION(SourceError, await(s.stream(QStringLiteral("tr-echo-1"))));
        QCOMPARE(await(s.stream(kLrcTrack)).url, s.catalogue().streams.value(kLrcTrack));

        // The table of FakeSource still decides first.
        s.answers["home"] = Json{{"sections", Json::array()}};
        s.failing << QStringLiteral("profile");
        QCOMPARE(await(s.home()).sections.size(), 0);
        QVERIFY_THROWS_EXCEPTION(SourceError, await(s.profile()));
        // The very first call threw, yet it is on record: calls are noted before they are
        // answered, as the operation followed by its arguments.
        QCOMPARE(s.calls.first(), QStringLiteral("album al-none"));
    }

    // The state asks a plug-in through the raw call and decodes what its
    // result store kept: the same counts as the typed answers.
    void theStateReadsTheFixtureAsAPlugin()
    {
        FixtureApp f;
        QCOMPARE(f->sourceId(), ViewFixture::kSourceId);
        QVERIFY(f->remote() && f->hasHome() && f->hasDiscover());
        QCOMPARE(f->accounts().value(ViewFixture::kSourceId).name, QStringLiteral("Alex Chen"));

        const QString id = ViewFixture::kSourceId;
        QCOMPARE(waitTask(f->loadData(DataReq<>::home(id))).sections.size(), 9);
        QCOMPARE(waitTask(f->loadData(DataReq<>::browse(id, QStringLiteral("rank:7")))).sections.size(), 2);
        QCOMPARE(waitTask(f->loadData(DataReq<>::album(id, QStringLiteral("al-natsu")))).tracks.size(), 9);
        QCOMPARE(waitTask(f->loadData(DataReq<>::artist(id, QStringLiteral("ar-tides")))).albums.size(), 9);
        QCOMPARE(waitTask(f->loadData(DataReq<>::playlist(id, QStringLiteral("pl-citypop")))).tracks.size(), 18);
        QCOMPARE(waitTask(f->loadData(DataReq<>::lyrics(id, kWordTimedTrack))).lines.size(), 8);
        const QList<Track> similar = waitTask(f->loadData(DataReq<>::similar(id, kLrcTrack)));
        QCOMPARE(similar.size(), 8);
        // The state stamps its source id on the decoded tracks; the id is what leads a later
        // request for the track back to this source.
        QCOMPARE(similar.first().source, id);
        QCOMPARE(waitTask(f->loadData(DataReq<>::profile(id))).topArtists.size(), 6);
        QCOMPARE(waitTask(f->loadData(DataReq<>::hotSearches(id))).size(), 10);

        // The library snapshot pages through the raw "library" call.
        const std::shared_ptr<SourceLibrary> library = f->library();
        QVERIFY(library);
        // The same snapshot object fills up while the event loop runs. Three pages of 20 and one
        // of 13 give 73. The checks stand in this order so that tracks is looked into only once it
        // holds a value.
        QTRY_VERIFY_WITH_TIMEOUT(library->loading.isEmpty() && library->tracks && library->tracks->size() == 73, 10000);
        QCOMPARE(library->albums->size(), 10);
        QCOMPARE(library->playlists->size(), 8);
    }

    void aSignedOutStateHasNoAccount()
    {
        // Signed out, the state lists no account for the source, but the source must still offer
        // signIn, or the interface could not show a way back in.
        FixtureApp f({}, FixtureAccount::signedOut);
        QVERIFY(!f->accounts().contains(ViewFixture::kSourceId));
        QVERIFY(f->sources().get(ViewFixture::kSourceId)->can(QStringLiteral("signIn")));
    }

    void tonesPlayThroughTheRealEngine()
    {
        AppStateOptions options;
        // A short stream delay keeps the test quick; the time limits of 10 seconds below are only
        // an upper bound.
        options.streamDelay = 10ms;
        FixtureApp f(options);
        f->playList(f.fixture.entries({kLrcTrack, kWordTimedTrack}));
        // A position beyond 0.2 shows that the engine really advances through the tone, not just
        // that playback was requested.
        QTRY_VERIFY_WITH_TIMEOUT(f->playing() && f->position() > 0.2, 10000);
        QCOMPARE(f->track().key(), f.fixture.entry(kLrcTrack).key());
        // Lyrics are loaded on their own and may arrive after playback has begun, hence a second
        // wait. Ten lines is the same count as in the typed answers.
        QTRY_COMPARE_WITH_TIMEOUT(f->lyricLines().size(), 10, 10000);
    }

    void picturesExistDifferAndRepeat()
    {
        const QStringList files = fixture_->pictureFiles();
        QVERIFY(files.size() >= 40);
        QSet<QByteArray> digests;
        for (const QString& file : files) {
            const QImage image(file);
            QVERIFY2(!image.isNull(), qPrintable(file));
            QCOMPARE(image.width(), image.height());
            digests << digest(file);
        }
        // Equal counts mean that no two pictures are identical, so a view that shows the wrong one
        // can be told apart.
        QCOMPARE(digests.size(), files.size());

        // Another fixture draws the same pixels.
        ViewFixture again;
        const QStringList second = again.pictureFiles();
        QCOMPARE(second.size(), files.size());
        // Compared by position, so the order of the list has to repeat along with the bytes of
        // each file. Stable pictures keep screenshots of the views comparable between runs.
        for (qsizetype i = 0; i < files.size(); ++i) QCOMPARE(digest(second.at(i)), digest(files.at(i)));
        // The size rules out tones that were left empty or cut short.
        for (const QString& tone : again.toneFiles()) QVERIFY(QFile(tone).size() > 100000);
    }

    // Every picture address of every answer points at a drawn file; some items have none.
    void everyAddressPointsAtAPicture()
    {
        const Catalogue& c = fixture_->catalogue();
        FixtureSource& s = *fixture_->source;
        QStringList urls;
        // The raw JSON is searched instead of the decoded records, so addresses in fields that the
        // records drop are found too.
        for (const char* op : {"home", "profile", "account"})
            collectImages(s.respond(QString::fromLatin1(op), {}), urls);
        collectImages(s.respond(QStringLiteral("comments"), kCommentTrack + QStringLiteral(" 0 new")), urls);
        // Pointers avoid copying the four lists into the initializer list. Going through the whole
        // catalogue also covers items that no page above mentions.
        for (const QList<Json>* items : {&c.artists, &c.albums, &c.tracks, &c.playlists}) {
            for (const Json& item : *items) collectImages(item, urls);
        }
        QSet<QString> drawn;
        // The files on disk are turned into addresses the same way the catalogue does it, so both
        // sides of the lookup have the same form.
        for (const QString& file : fixture_->pictureFiles()) drawn << c.address(QFileInfo(file).fileName());
        for (const QString& url : std::as_const(urls)) QVERIFY2(drawn.contains(url), qPrintable(url));
        // These three have no picture on purpose, so that views can be tested with their
        // placeholder for an album, an artist and a playlist.
        QVERIFY(fixture_->album(QStringLiteral("al-echo")).imageUrl.isEmpty());
        QVERIFY(fixture_->artist(QStringLiteral("ar-echo")).imageUrl.isEmpty());
        QVERIFY(fixture_->playlist(QStringLiteral("pl-untitled")).imageUrl.isEmpty());
    }

    void localMusicScansIntoTheLibrary()
    {
        FixtureApp f;
        // The folder lies inside the temporary home of this FixtureApp, away from the user's own
        // music.
        const QString folder = f.home.path() + QStringLiteral("/fixture-music");
        QVERIFY(writeLocalMusic(folder));
        // The scan is finished once the task is, so the albums can be read straight away.
        waitTask(f->addMusicFolder(folder));
        QCOMPARE(f->localAlbums().size(), kLocalAlbums);
        int covered = 0;
        int tracks = 0;
        for (const data::Album& album : f->localAlbums()) {
            covered += !album.imageUrl.isEmpty();
            // An album whose tracks are not known adds 0 instead of stopping the loop, and the
            // total then misses kLocalTracks.
            tracks += int(f->albumTracks(album.id).value_or(QList<data::Track>{}).size());
        }
        // Two albums come with a cover and the rest without, so both cases reach the views.
        QCOMPARE(covered, 2);
        QCOMPARE(tracks, kLocalTracks);
    }

private:
    // Holds a value only between initTestCase and cleanupTestCase; the tests dereference it
    // without asking.
    std::unique_ptr<ViewFixture> fixture_;
};

QTEST_MAIN(TestViewFixture)
#include "tst_view_fixture.moc"
