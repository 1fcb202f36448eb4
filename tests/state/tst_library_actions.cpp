/*
 * Drives the application state with scripted sources and compares the queue, the toasts, the
 * recorded calls and the internal maps with what each action should leave behind. A typical slot
 * builds an ActionsFixture, sets answers or failures on a fake source, runs one action to its end
 * and then reads the results. Toast recorders and signal spies are created after the preparation,
 * so they count only what the action itself causes. Several slots write straight into the state's
 * internals to start from a known library, album or cache.
 */
#include <QDir>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <algorithm>
#include <memory>

#include "cache/image_cache.h"
#include "core/lifetime.h"
#include "l10n/l10n.h"
#include "plugin/plugin_language.h"
#include "state/app_state.h"
#include "support/app_state_test_access.h"
#include "support/fake_sources.h"
#include "support/json_text.h"
#include "support/player_fixture.h"
#include "support/task_wait.h"
#include "support/test_files.h"
#include "support/toast_recorder.h"

using namespace std::chrono_literals;

// Playing artists, playlists and albums from the library, editing playlists,
// saving albums, and the sizes and clearing of the caches.

namespace {

// These ids come back inside album keys such as "@plug/al1", origins such as "artist:plug/a1" and
// store keys such as "plug@guest/en/album/1".
const QString kActionsPlug = QStringLiteral("plug");
const QString kDir = QStringLiteral("dir");

// The operations the fakes claim to support. Tests subtract one from the set to see how an action
// behaves when the source cannot do it.
const QSet<QString> kPluginOps{"home",           "search",        "library",           "album",     "artist",
                               "lyrics",         "stream",        "playlist",          "playlists", "saveAlbum",
                               "createPlaylist", "addToPlaylist", "removeFromPlaylist"};

// A track of a source as sources answer it, with the artists given as "id:name".
Json trackJson(const QString& id, const QStringList& artists = {}, bool unavailable = false)
{
    // Starts as an empty array, so a track without artists carries [] and not null.
    Json list = Json::array();
    for (const QString& artist : artists) {
        // "a1:Ann Lee" gives the id a1 and the name Ann Lee; ":Bob" gives an artist with an empty
        // id. A missing part reads as an empty string, because value() does not fail on a short
        // list.
        const QStringList parts = artist.split(u':');
        list.push_back({{"id", json::toStd(parts.value(0))}, {"name", json::toStd(parts.value(1))}});
    }
    // The name is derived from the id, so t1 is called T1.
    Json track{{"id", json::toStd(id)}, {"name", json::toStd(id.toUpper())}, {"artists", list}};
    // The key is added only for unavailable tracks; the others leave it out.
    if (unavailable) track["unavailable"] = true;
    return track;
}

// Takes the same road as a source's answer, from JSON to domain track to entry, so the result has
// a domain track that names its source. The source need not be registered, which the "gone" rows
// rely on.
data::Track entryOf(const QString& sourceId, const QString& id, const QStringList& artists = {})
{
    return data::Track::of(Track::fromJson(trackJson(id, artists)).withSource(sourceId));
}

// An entry whose domain track names no artist; only its artist text does.
data::Track textOnly(const QString& sourceId, const QString& id, const QString& artistText)
{
    data::Track t = entryOf(sourceId, id);
    t.artists = artistText;
    return t;
}

// Shuffled queues have no fixed order, so tests compare them sorted. The list is taken by value
// and the caller's copy keeps its order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// A player (streams never asked: the stream delay outlasts every test) with
// the plug-in stand-in "plug" and the plain source "dir".
struct ActionsFixture {
    explicit ActionsFixture(const QSet<QString>& ops = kPluginOps)
        : p(playerOptions(10min)),
          plug(std::make_shared<FakePluginSource>(kActionsPlug, ops)),
          dir(std::make_shared<FakeSource>(kDir, kPluginOps))
    {
        // The language is part of the store keys that the cache tests write out, so it must be
        // "en" whatever ran before.
        plugin::setPluginLanguage(QStringLiteral("en"));
        internals(*p).sources.add(plug);
        internals(*p).sources.add(dir);
    }

    // Puts a snapshot straight into the state's map instead of having one built from a source. The
    // returned pointer is the same object the state holds, so a test can watch it being edited or
    // check that it was not replaced.
    std::shared_ptr<SourceLibrary> library(const QString& sourceId, const QList<data::Track>& tracks)
    {
        auto snapshot = std::make_shared<SourceLibrary>(QDateTime::currentDateTimeUtc());
        snapshot->tracks = freeze(tracks);
        internals(*p)._libraries.insert(sourceId, snapshot);
        return snapshot;
    }

    QStringList callsOf(const FakeSource& source, const QString& op) const
    {
        QStringList found;
        for (const QString& call : source.calls) {
            // The space belongs to the prefix, so asking for "playlist" does not also find
            // "playlists". What follows is the argument text: "addToPlaylist p1 t1" gives "p1 t1".
            if (call.startsWith(op + u' ')) found << call.mid(op.size() + 1);
        }
        return found;
    }

    // Gives one line per raw call, the operation followed by its parameters as JSON, as in
    // saveAlbum {"id":"al1","on":true}.
    QStringList rawCalls() const
    {
        QStringList out;
        for (const auto& call : plug->rawCalls) out << call.op + u' ' + dumped(call.params);
        return out;
    }

    PlayerFixture p;
    std::shared_ptr<FakePluginSource> plug;
    std::shared_ptr<FakeSource> dir;
};

// The id ends up in the source call and the name in the toast, so tests can check each on its own.
Playlist playlistNamed(const QString& id, const QString& name)
{
    Playlist playlist;
    playlist.id = id;
    playlist.name = name;
    return playlist;
}

}  // namespace

class TestLibraryActions : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before every test function and every data row. The toasts are compared as
    // English text, so the language must be fixed first.
    void init() { l10n::setL(l10n::l10nForTag(QStringLiteral("en"))); }

    // ---- Artists ----

    void trackHasArtist_data()
    {
        QTest::addColumn<data::Track>("track");
        QTest::addColumn<QString>("artistId");
        QTest::addColumn<QString>("lowerName");
        QTest::addColumn<bool>("expected");
        // Two listed artists: Ann Lee with the id a1, and Bob with an empty id.
        const data::Track listed = entryOf(kActionsPlug, "t", {"a1:Ann Lee", ":Bob"});
        QTest::newRow("listed artist by id") << listed << "a1"
                                             << "zed" << true;
        QTest::newRow("listed artist by name, any case") << listed << "zz"
                                                         << "ann lee" << true;
        // Bob's id is empty too, so a plain comparison of ids would wrongly match. An empty id has
        // to mean that only the name decides.
        QTest::newRow("an empty id matches no id-less artist") << listed << ""
                                                               << "zed" << false;
        QTest::newRow("the text is not read when artists are listed") <<
            [&] {
                // The domain track still lists Ann Lee and Bob, and only the text says Zed. A
                // match would show that the text had been read.
                data::Track t = listed;
                t.artists = QStringLiteral("Zed");
                return t;
            }() << ""
                                                                      << "zed" << false;
        // The text is split at commas and each part is trimmed and lower-cased: " Cy" matches
        // "cy".
        QTest::newRow("text parts, trimmed") << textOnly(kActionsPlug, "t", "Ann,  Bob ,  Cy") << "a1"
                                             << "cy" << true;
        // A space inside a part does not split it, so a name of two words is matched whole.
        QTest::newRow("text part after \", \"") << textOnly(kActionsPlug, "t", "Ann, Bob Dee") << "a1"
                                                << "bob dee" << true;
        // Parts are compared as a whole: "ann" is only the beginning of "anna".
        QTest::newRow("no part of a name") << textOnly(kActionsPlug, "t", "Anna, Bob") << ""
                                           << "ann" << false;
        QTest::newRow("no domain track") <<
            [] {
                // A default entry has no domain track, so its text is all there is to match.
                data::Track t;
                t.artists = QStringLiteral("Ann");
                return t;
            }() << ""
                                         << "ann" << true;
    }
    void trackHasArtist()
    {
        QFETCH(data::Track, track);
        QFETCH(QString, artistId);
        QFETCH(QString, lowerName);
        // The name is passed already lower-cased; the method does not depend on the id matching
        // first.
        QTEST(AppState::_trackHasArtist(track, artistId, lowerName), "expected");
    }

    void playArtistShuffle_data()
    {
        QTest::addColumn<QString>("artistId");
        QTest::addColumn<bool>("pageFails");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("origin");
        // The page has p1, p2 and an unavailable p3. The library: l1 (listed by
        // name), l2 (named in its text), l3 (another artist), l4 (listed by id).
        QTest::newRow("the artist page") << "a1" << false << QStringList{"p1", "p2"} << "artist:plug/a1";
        // l1 matches by name despite its capitals, l2 by its text and l4 by the id a1. l3 belongs
        // to another artist.
        QTest::newRow("a failed page falls back to the library")
            << "a1" << true << QStringList{"l1", "l2", "l4"} << "artist:plug/a1";
        // l4 is called "Ann L." and could be found only by id, so it drops out here. The origin
        // falls back to the lower-cased name.
        QTest::newRow("no id: the library, by the lower-cased name")
            << "" << false << QStringList{"l1", "l2"} << "artist:plug/ann lee";
    }
    void playArtistShuffle()
    {
        QFETCH(QString, artistId);
        QFETCH(bool, pageFails);
        ActionsFixture f;
        // p3 is marked unavailable and must not reach the queue, which leaves p1 and p2.
        f.plug->answers["artist"] =
            Json{{"artist", {{"id", "a1"}, {"name", "Ann Lee"}}},
                 {"tracks", {trackJson("p1", {"a1:Ann Lee"}), trackJson("p2"), trackJson("p3", {}, true)}}};
        // Failing the page leaves the library as the only place to find tracks.
        if (pageFails) f.plug->failing.insert("artist");
        f.library(kActionsPlug,
                  {entryOf(kActionsPlug, "l1", {"x:ANN LEE"}), textOnly(kActionsPlug, "l2", "Bob, Ann Lee"),
                   entryOf(kActionsPlug, "l3", {"a9:Cy"}), entryOf(kActionsPlug, "l4", {"a1:Ann L."})});
        ToastRecorder toasts;

        waitTask(f.p->playArtistShuffle(kActionsPlug, artistId, QStringLiteral("Ann Lee")));
        // Compared sorted because the action shuffles. The order is the subject of
        // playArtistShuffleShuffles.
        QTEST(sorted(f.p.queueIds()), "expected");
        QTEST(f.p->from(), "origin");
        // The shown name keeps its capitals, while the origin may use the lower-cased form.
        QCOMPARE(f.p->name(), QStringLiteral("Ann Lee"));
        QVERIFY(f.p->playing());
        QCOMPARE(toasts.texts, QStringList());
        // Without an id the page is never asked for. With one it is asked once, also when that
        // call fails.
        QCOMPARE(f.callsOf(*f.plug, "artist"), artistId.isEmpty() ? QStringList() : QStringList{"a1"});
    }

    void playArtistShuffleShuffles()
    {
        ActionsFixture f;
        QList<data::Track> tracks;
        QStringList order;
        for (int i = 1; i <= 8; ++i) {
            tracks << textOnly(kActionsPlug, QString::number(i), "Ann");
            order << QString::number(i);
        }
        f.library(kActionsPlug, tracks);
        bool reordered = false;
        // A shuffle may return the original order by chance. With all orders equally likely that
        // is 1 in 8! = 40320 for eight tracks, so one changed order within twenty runs is enough.
        for (int run = 0; run < 20 && !reordered; ++run) {
            waitTask(f.p->playArtistShuffle(kActionsPlug, QString(), QStringLiteral("Ann")));
            QCOMPARE(sorted(f.p.queueIds()), sorted(order));
            reordered = f.p.queueIds() != order;
        }
        QVERIFY(reordered);
        QVERIFY(!f.p->shuffle());  // the queue itself is not in shuffle mode
    }

    void failedArtistPageWithoutLibraryTracks_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("toast");
        // The source's own message is shown as it is, and an empty one is replaced by a general
        // text.
        QTest::newRow("the source's message") << "Artist is gone"
                                              << "Artist is gone";
        QTest::newRow("no message") << ""
                                    << "Failed to load";
    }
    void failedArtistPageWithoutLibraryTracks()
    {
        QFETCH(QString, message);
        ActionsFixture f;
        // An entry here makes the operation fail with the given message, also when that message is
        // empty.
        f.plug->failureMessages.insert("artist", message);
        // The library holds only another artist's track, so the fallback finds nothing and the
        // failure has to be reported.
        f.library(kActionsPlug, {entryOf(kActionsPlug, "l3", {"a9:Cy"})});
        const QList<data::Track> before = f.p.entries({"x", "y"});
        // Something is already playing, which lets the test see that a failure leaves the queue
        // and its origin untouched.
        f.p->playList(before, QStringLiteral("library"));
        ToastRecorder toasts;

        waitTask(f.p->playArtistShuffle(kActionsPlug, QStringLiteral("a1"), QStringLiteral("Ann")));
        QFETCH(QString, toast);
        QCOMPARE(toasts.texts, QStringList{toast});
        QCOMPARE(f.p.queueIds(), (QStringList{"x", "y"}));
        QCOMPARE(f.p->from(), QStringLiteral("library"));
    }

    void artistWithNothingToPlay()
    {
        ActionsFixture f;
        ToastRecorder toasts;
        // No snapshot, no page to ask (the plain source is asked nothing without "artist").
        waitTask(f.p->playArtistShuffle(QStringLiteral("gone"), QStringLiteral("a1"), QStringLiteral("Ann")));
        // The page answers, but its only track is unavailable. That is an empty result and not a
        // failure, so no toast appears.
        f.plug->answers["artist"] = Json{{"tracks", {trackJson("p3", {}, true)}}};
        waitTask(f.p->playArtistShuffle(kActionsPlug, QStringLiteral("a1"), QStringLiteral("Ann")));
        QVERIFY(f.p->queue().isEmpty());
        QCOMPARE(toasts.texts, QStringList());
    }

    void artistPageOfTheWrongShapeReachesTheCaller()
    {
        ActionsFixture f;
        f.plug->answers["artist"] = Json(42);
        // This track would match the artist. The queue staying empty shows that the library is not
        // used as a fallback here.
        f.library(kActionsPlug, {textOnly(kActionsPlug, "l1", "Ann")});
        // A page that cannot be decoded is not treated like a source that failed: the DecodeError
        // goes through to the caller instead of becoming a toast.
        QVERIFY_THROWS_EXCEPTION(DecodeError, waitTask(f.p->playArtistShuffle(kActionsPlug, "a1", "Ann")));
        QVERIFY(f.p->queue().isEmpty());
    }

    // ---- Playlists and albums played ----

    void playPlaylist()
    {
        ActionsFixture f;
        f.plug->answers["playlist"] = Json{
            {"id", "p1"}, {"name", "Mix"}, {"tracks", {trackJson("t1"), trackJson("t2", {}, true), trackJson("t3")}}};
        waitTask(f.p->playPlaylist(kActionsPlug, QStringLiteral("p1")));
        // t2 is unavailable and is skipped; the others keep the playlist's order.
        QCOMPARE(f.p.queueIds(), (QStringList{"t1", "t3"}));
        QCOMPARE(f.p->from(), QStringLiteral("playlist:plug/p1"));
        QCOMPARE(f.p->name(), QStringLiteral("Mix"));
        // The answer's tracks do not name a source, so it must be filled in on the way to the
        // queue.
        QCOMPARE(f.p->queue()[0].track->source, kActionsPlug);
        // Asked directly each time, not through the data cache.
        waitTask(f.p->playPlaylist(kActionsPlug, QStringLiteral("p1")));
        QCOMPARE(f.callsOf(*f.plug, "playlist"), (QStringList{"p1", "p1"}));
        // A fetch for the store would have left a raw call.
        QVERIFY(f.plug->rawCalls.isEmpty());
    }

    void playFailures_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("toast");
        QTest::newRow("playlist, message") << "playlist"
                                           << "Private list"
                                           << "Private list";
        QTest::newRow("playlist, none") << "playlist"
                                        << ""
                                        << "Could not play this playlist";
        // Albums follow the same rule as playlists: a message from the source wins, otherwise a
        // text for that kind of item is shown.
        QTest::newRow("album, message") << "album"
                                        << "Region locked"
                                        << "Region locked";
        QTest::newRow("album, none") << "album"
                                     << ""
                                     << "Could not play this album";
    }
    void playFailures()
    {
        QFETCH(QString, op);
        QFETCH(QString, message);
        ActionsFixture f;
        f.plug->failureMessages.insert(op, message);
        ToastRecorder toasts;
        // The operation column picks the action, so the same checks serve both kinds.
        if (op == QLatin1String("playlist"))
            waitTask(f.p->playPlaylist(kActionsPlug, QStringLiteral("p1")));
        else
            waitTask(f.p->playAlbumById(QStringLiteral("@plug/al1")));
        // value(0) gives an empty string when there was no toast, so the comparison fails cleanly
        // instead of reading past the end. The next check rules out extra toasts.
        QTEST(toasts.texts.value(0), "toast");
        QCOMPARE(toasts.texts.size(), 1);
        QVERIFY(f.p->queue().isEmpty());
    }

    void playAlbumByIdUsesStoredTracksUntilTheyAreGone()
    {
        ActionsFixture f;
        f.plug->answers["album"] =
            Json{{"album", {{"id", "al1"}, {"name", "Blue"}}}, {"tracks", {trackJson("t1"), trackJson("t2")}}};
        // An album key of a source is "@", the source id, "/" and the album id, so the source is
        // asked for "al1" alone.
        const QString key = QStringLiteral("@plug/al1");

        waitTask(f.p->playAlbumById(key));
        QCOMPARE(f.callsOf(*f.plug, "album"), QStringList{"al1"});
        QCOMPARE(f.p.queueIds(), (QStringList{"t1", "t2"}));
        QCOMPARE(f.p->from(), QStringLiteral("album:@plug/al1"));
        QCOMPARE(f.p->name(), QStringLiteral("Blue"));

        // Empties the queue so that the tracks seen below must come from the second call.
        f.p->clearQueue();
        waitTask(f.p->playAlbumById(key));
        QCOMPARE(f.callsOf(*f.plug, "album"), QStringList{"al1"});  // stored: not asked again
        QCOMPARE(f.p.queueIds(), (QStringList{"t1", "t2"}));

        // An empty list under the key must count as not stored. Testing only for the key's
        // presence would play nothing.
        internals(*f.p)._albumTracks.insert(key, {});  // what a local scan leaves of other sources' albums
        waitTask(f.p->playAlbumById(key));
        QCOMPARE(f.callsOf(*f.plug, "album"), (QStringList{"al1", "al1"}));
    }

    void playAlbumByIdWithNothingToAsk_data()
    {
        QTest::addColumn<QString>("key");
        // A key without the leading "@" is a local folder, so there is no source to ask.
        QTest::newRow("local album without tracks") << "/music/a";
        QTest::newRow("source not registered") << "@gone/al1";
        // The source id between "@" and "/" is empty and matches no registered source.
        QTest::newRow("\"@\" without a source id") << "@/al1";
    }
    void playAlbumByIdWithNothingToAsk()
    {
        QFETCH(QString, key);
        ActionsFixture f;
        ToastRecorder toasts;
        waitTask(f.p->playAlbumById(key));
        QVERIFY(f.p->queue().isEmpty());
        QVERIFY(f.plug->calls.isEmpty());
        // Having nowhere to look is not reported as a failure, in contrast to a source that
        // refuses.
        QCOMPARE(toasts.texts, QStringList());
    }

    void playAlbumPassesStartAndShuffle()
    {
        ActionsFixture f;
        const QString key = QStringLiteral("/music/a");
        // Placed directly under the key, so playAlbum works without a source or a scan.
        internals(*f.p)._albumTracks.insert(key, f.p.entries({"a", "b", "c"}));
        f.p->playAlbum(key, false, 2);
        // The start position counts from zero, so 2 is the third track, c.
        QCOMPARE(f.p->index(), qint64(2));
        QCOMPARE(f.p->name(), QString());  // no album record for the key
        QCOMPARE(f.p->from(), QStringLiteral("album:/music/a"));
        f.p->playAlbum(key, true);
        // Here the queue itself goes into shuffle mode and keeps the order to return to, unlike
        // playArtistShuffle, which only mixes the tracks it queues.
        QVERIFY(f.p->shuffle());
        QVERIFY(f.p->unshuffledOrder());
        // A key without tracks changes nothing: the origin checked next is still that of the
        // previous album.
        f.p->playAlbum(QStringLiteral("/music/none"));
        QCOMPARE(f.p->from(), QStringLiteral("album:/music/a"));
    }

    // ---- Editing playlists ----

    void editablePlaylistsAreFilteredAndKeptUntilAChange()
    {
        ActionsFixture f;
        // A playlist is editable when it is marked as mine and not as fixed. p2 is fixed and p3 is
        // not mine, which leaves p1 and p4.
        f.plug->answers["playlists"] = Json{{{"id", "p1"}, {"name", "Mine"}, {"mine", true}},
                                            {{"id", "p2"}, {"name", "Liked"}, {"mine", true}, {"fixed", true}},
                                            {{"id", "p3"}, {"name", "Theirs"}},
                                            {{"id", "p4"}, {"name", "Also mine"}, {"mine", true}}};
        // Keeps the first request open while the second is made, so the two have to share one
        // call.
        f.plug->hold();
        auto first = f.p->editablePlaylists(kActionsPlug);
        auto second = f.p->editablePlaylists(kActionsPlug);
        f.plug->release();
        const auto names = [](const QList<Playlist>& list) {
            QStringList out;
            for (const Playlist& playlist : list) out << playlist.id;
            return out;
        };
        QCOMPARE(names(waitTask(first)), (QStringList{"p1", "p4"}));
        QCOMPARE(names(waitTask(second)), (QStringList{"p1", "p4"}));
        QCOMPARE(names(waitTask(f.p->editablePlaylists(kActionsPlug))), (QStringList{"p1", "p4"}));
        // Three requests, one call: the second joined the first, and the third used the kept list.
        QCOMPARE(f.callsOf(*f.plug, "playlists").size(), 1);

        // A change to one playlist drops the source's whole list, so the next request asks the
        // source again.
        f.p->_playlistChanged(kActionsPlug, QStringLiteral("p1"));
        QVERIFY(!internals(*f.p)._editablePlaylists.contains(kActionsPlug));
        waitTask(f.p->editablePlaylists(kActionsPlug));
        QCOMPARE(f.callsOf(*f.plug, "playlists").size(), 2);
    }

    void editablePlaylistsOfASourceWithoutPlaylists()
    {
        // The source is registered but lacks the operation. The unknown source "gone" is treated
        // the same way below.
        ActionsFixture f(kPluginOps - QSet<QString>{"playlists"});
        QVERIFY(waitTask(f.p->editablePlaylists(kActionsPlug)).isEmpty());
        QVERIFY(waitTask(f.p->editablePlaylists(QStringLiteral("gone"))).isEmpty());
        // An empty answer given without asking is not kept, so neither source leaves an entry
        // behind.
        QVERIFY(internals(*f.p)._editablePlaylists.isEmpty());
        QVERIFY(f.plug->calls.isEmpty());
    }

    void failedEditablePlaylistsAreAskedAgain()
    {
        ActionsFixture f;
        f.plug->failing.insert("playlists");
        QVERIFY_THROWS_EXCEPTION(SourceError, waitTask(f.p->editablePlaylists(kActionsPlug)));
        // A failed request must not stay in the map, or the retry below would get the old error
        // back.
        QVERIFY(!internals(*f.p)._editablePlaylists.contains(kActionsPlug));
        f.plug->failing.clear();
        f.plug->answers["playlists"] = Json{{{"id", "p1"}, {"mine", true}}};
        QCOMPARE(waitTask(f.p->editablePlaylists(kActionsPlug)).size(), 1);
        // The failed call and the successful one.
        QCOMPARE(f.callsOf(*f.plug, "playlists").size(), 2);
    }

    void addToPlaylist_data()
    {
        QTest::addColumn<QString>("sourceId");
        QTest::addColumn<QString>("message");  // "-": the call succeeds
        QTest::addColumn<QString>("toast");
        QTest::newRow("plug-in") << kActionsPlug << "-"
                                 << "Added to \"Mix\"";
        QTest::newRow("plain source") << kDir << "-"
                                      << "Added to \"Mix\"";
        // This row uses the plug-in and the next the plain source, so both paths are also seen
        // failing.
        QTest::newRow("refused with a message") << kActionsPlug << "List is full"
                                                << "List is full";
        QTest::newRow("refused") << kDir << ""
                                 << "Could not add to \"Mix\"";
    }
    void addToPlaylist()
    {
        QFETCH(QString, sourceId);
        QFETCH(QString, message);
        ActionsFixture f;
        // The base class reference lets the rest of the test treat both kinds of source alike.
        FakeSource& source = sourceId == kActionsPlug ? static_cast<FakeSource&>(*f.plug) : *f.dir;
        // An empty message is also a failure, so a separate marker has to stand for success.
        const bool fails = message != QLatin1String("-");
        if (fails) source.failureMessages.insert("addToPlaylist", message);
        source.answers["playlist"] = Json{{"id", "p1"}, {"name", "Mix"}};
        source.answers["playlists"] = Json::array();
        // Loads the playlist and, below, the editable list first. Without them the last two checks
        // would have nothing that could be dropped or kept.
        waitTask(f.p->getData(DataReq<>::playlist(sourceId, QStringLiteral("p1"))));
        waitTask(f.p->editablePlaylists(sourceId));
        ToastRecorder toasts;

        waitTask(f.p->addToPlaylist(entryOf(sourceId, "t1"), playlistNamed("p1", "Mix")));
        QTEST(toasts.texts.value(0), "toast");
        QCOMPARE(toasts.texts.size(), 1);
        // The two kinds are asked differently: a plug-in gets a raw call with a list of track ids,
        // a plain source gets the playlist and track id directly.
        if (sourceId == kActionsPlug)
            QCOMPARE(f.rawCalls().filter("addToPlaylist"),
                     QStringList{R"(addToPlaylist {"id":"p1","trackIds":["t1"]})"});
        else
            QCOMPARE(f.callsOf(source, "addToPlaylist"), QStringList{"p1 t1"});
        // A change drops the cached playlist and the editable list; a refusal keeps both.
        QCOMPARE(f.p->peekData(DataReq<>::playlist(sourceId, QStringLiteral("p1"))).has_value(), fails);
        // The expected presence equals fails: kept after a refusal, gone after a success.
        QCOMPARE(internals(*f.p)._editablePlaylists.contains(sourceId), fails);
    }

    void addingATrackWithoutASourceDoesNothing()
    {
        ActionsFixture f;
        ToastRecorder toasts;
        // Neither an entry without a domain track nor one from an unregistered source says whom to
        // ask, so the calls end without a toast.
        waitTask(f.p->addToPlaylist(PlayerFixture::listedOnly("x"), playlistNamed("p1", "Mix")));
        waitTask(f.p->addToPlaylist(entryOf(QStringLiteral("gone"), "t1"), playlistNamed("p1", "Mix")));
        waitTask(f.p->createPlaylistWith(PlayerFixture::listedOnly("x"), QStringLiteral("New")));
        QCOMPARE(toasts.texts, QStringList());
        QVERIFY(f.plug->calls.isEmpty());
    }

    void createPlaylistWith_data()
    {
        QTest::addColumn<bool>("canAdd");
        QTest::addColumn<QString>("failingOp");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("toast");
        QTest::newRow("created and added")
            << true << "" << QStringList{"createPlaylist", "addToPlaylist"} << "Created playlist \"New\"";
        // Creating works without the ability to add. The playlist stays empty and the toast is the
        // same as for a full success.
        QTest::newRow("source cannot add: created empty")
            << false << "" << QStringList{"createPlaylist"} << "Created playlist \"New\"";
        QTest::newRow("creation refused")
            << true << "createPlaylist" << QStringList{"createPlaylist"} << "Could not create playlist";
        // A refused add gives the same toast as a refused creation, although both operations were
        // called.
        QTest::newRow("adding refused") << true << "addToPlaylist" << QStringList{"createPlaylist", "addToPlaylist"}
                                        << "Could not create playlist";
    }
    void createPlaylistWith()
    {
        QFETCH(bool, canAdd);
        QFETCH(QString, failingOp);
        ActionsFixture f(canAdd ? kPluginOps : kPluginOps - QSet<QString>{"addToPlaylist"});
        // The null message makes the source fail without a text, so the general toast is expected.
        if (!failingOp.isEmpty()) f.plug->failureMessages.insert(failingOp, QString());
        f.plug->answers["createPlaylist"] = Json{{"id", "new1"}, {"name", "New"}};
        f.plug->answers["playlists"] = Json::array();
        // Fills the list of editable playlists, and the next line adds a library snapshot, so that
        // both exist and can be dropped.
        waitTask(f.p->editablePlaylists(kActionsPlug));
        f.library(kActionsPlug, {});
        // Created after the preparation, so signals from the setup do not count.
        QSignalSpy notified(f.p.app.get(), &AppState::anyAreaChanged);
        ToastRecorder toasts;

        waitTask(f.p->createPlaylistWith(entryOf(kActionsPlug, "t1"), QStringLiteral("New")));
        QTEST(toasts.texts.value(0), "toast");
        QCOMPARE(toasts.texts.size(), 1);
        QStringList ops;
        // Keeps the text before the first space, which is the operation.
        for (const QString& call : f.plug->calls) ops << call.section(u' ', 0, 0);
        // The filter is case-sensitive: "Playlist" finds createPlaylist and addToPlaylist but not
        // the "playlists" call made during the preparation.
        QTEST(ops.filter("Playlist"), "calls");
        QCOMPARE(f.callsOf(*f.plug, "createPlaylist"), QStringList{"New"});
        // The add must use the id from the creation's answer, new1, and not the name that was
        // asked for.
        if (ops.contains("addToPlaylist"))
            QCOMPARE(f.rawCalls().filter("addToPlaylist"),
                     QStringList{R"(addToPlaylist {"id":"new1","trackIds":["t1"]})"});
        // Once the playlist exists, what was dropped stays dropped, even when adding fails.
        const bool created = failingOp != QLatin1String("createPlaylist");
        // A new playlist makes the library snapshot outdated, so it goes; a refused creation
        // leaves it in place.
        QCOMPARE(internals(*f.p)._libraries.contains(kActionsPlug), !created);
        QCOMPARE(internals(*f.p)._editablePlaylists.contains(kActionsPlug), !created);
        // Only a run without any failure signals a change, and it does so once.
        QCOMPARE(notified.size(), failingOp.isEmpty() ? 1 : 0);
    }

    void removeFromPlaylist_data()
    {
        QTest::addColumn<data::Track>("track");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("removed") << entryOf(kActionsPlug, "t1") << false << true
                                 << QStringList{"Removed from playlist"};
        QTest::newRow("refused") << entryOf(kActionsPlug, "t1") << true << false
                                 << QStringList{"Could not remove from playlist"};
        // Without a domain track there is no source to ask. The result is false and there is no
        // toast, as for the unregistered source below.
        QTest::newRow("no domain track") << PlayerFixture::listedOnly("x") << false << false << QStringList();
        QTest::newRow("source not registered") << entryOf("gone", "t1") << false << false << QStringList();
    }
    void removeFromPlaylist()
    {
        QFETCH(data::Track, track);
        QFETCH(bool, fails);
        ActionsFixture f;
        if (fails) f.plug->failureMessages.insert("removeFromPlaylist", QString());
        f.plug->answers["playlist"] = Json{{"id", "p1"}, {"name", "Mix"}};
        // Puts the playlist into the cache, so the last check can tell whether it was dropped.
        waitTask(f.p->getData(DataReq<>::playlist(kActionsPlug, QStringLiteral("p1"))));
        ToastRecorder toasts;

        // The returned flag is true only when the source really removed the track.
        QTEST(waitTask(f.p->removeFromPlaylist(track, QStringLiteral("p1"))), "removed");
        QTEST(toasts.texts, "toasts");
        // The source is asked whenever the track belongs to it, also in the refused row. The other
        // rows must cause no call at all.
        QCOMPARE(f.rawCalls().filter("removeFromPlaylist"),
                 track.track && track.track->source == kActionsPlug
                     ? QStringList{R"(removeFromPlaylist {"id":"p1","trackIds":["t1"]})"}
                     : QStringList());
        // The cached playlist goes only after a call that was made and succeeded. In the other
        // cases it is still right and must stay.
        const bool dropped = !fails && track.track && track.track->source == kActionsPlug;
        QCOMPARE(f.p->peekData(DataReq<>::playlist(kActionsPlug, QStringLiteral("p1"))).has_value(), !dropped);
    }

    // ---- Saved albums ----

    void savingAnAlbumOfAPlugin()
    {
        // Without "library" the snapshot is the liked tracks and saved albums.
        ActionsFixture f(kPluginOps - QSet<QString>{"library"});
        // The pointer is kept because toggling edits this very snapshot, and the checks below read
        // its albums through it.
        auto snapshot = f.library(kActionsPlug, {});
        data::Album album;
        album.id = QStringLiteral("@plug/al1");
        album.name = QStringLiteral("Blue");
        ToastRecorder toasts;

        waitTask(f.p->toggleSaveAlbum(album));
        QVERIFY(f.p->savedAlbumKeys().contains(album.id));
        // The source gets its own id, al1, without the "@plug/" prefix of the album key.
        QCOMPARE(f.rawCalls(), QStringList{R"(saveAlbum {"id":"al1","on":true})"});
        QCOMPARE(snapshot->albums->size(), 1);
        QCOMPARE(snapshot->albums->first().id, album.id);

        // The same call goes the other way, since the key is now among the saved ones.
        waitTask(f.p->toggleSaveAlbum(album));
        QVERIFY(!f.p->savedAlbumKeys().contains(album.id));
        QCOMPARE(f.rawCalls().last(), QStringLiteral(R"(saveAlbum {"id":"al1","on":false})"));
        QVERIFY(snapshot->albums->isEmpty());
        QCOMPARE(toasts.texts, (QStringList{"Saved \"Blue\"", "Removed from library"}));
    }

    // A toggle changes the keys at once and asks the source afterwards, so a refusal has to undo
    // the change. Rows cover both directions.
    void aRefusedSaveRestoresTheKeys_data()
    {
        QTest::addColumn<bool>("savedBefore");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("toast");
        QTest::newRow("save refused") << false << ""
                                      << "Could not save this album";
        QTest::newRow("unsave refused") << true << ""
                                        << "Could not remove this album";
        QTest::newRow("refused with a message") << false << "Sign in first"
                                                << "Sign in first";
    }
    void aRefusedSaveRestoresTheKeys()
    {
        QFETCH(bool, savedBefore);
        QFETCH(QString, message);
        ActionsFixture f;
        f.plug->failureMessages.insert("saveAlbum", message);
        data::Album album;
        album.id = QStringLiteral("@plug/al1");
        // "/music/x" has nothing to do with the toggle. It must survive both the change and the
        // restore.
        const QSet<QString> before = savedBefore ? QSet<QString>{"/music/x", album.id} : QSet<QString>{"/music/x"};
        internals(*f.p).savedAlbumKeys = before;
        QSignalSpy notified(f.p.app.get(), &AppState::anyAreaChanged);
        ToastRecorder toasts;

        // Holding the answer keeps the action between its early change and the refusal, where the
        // next checks look at it.
        f.plug->hold();
        auto running = f.p->toggleSaveAlbum(album);
        QCOMPARE(f.p->savedAlbumKeys().contains(album.id), !savedBefore);  // shown at once
        QCOMPARE(notified.size(), 1);
        f.plug->release();
        waitTask(running);
        QCOMPARE(f.p->savedAlbumKeys(), before);
        // One signal for the change and another for taking it back, so views follow both.
        QCOMPARE(notified.size(), 2);
        QTEST(toasts.texts.value(0), "toast");
        QCOMPARE(toasts.texts.size(), 1);
    }

    void savingWithoutTheSource_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("canSave");
        // A local album has no source behind it, so saving is only a matter of the key.
        QTest::newRow("local album") << "/music/Ann/Blue" << true;
        // The source exists but cannot save. The album is still kept in the state's own keys.
        QTest::newRow("source without saveAlbum") << "@plug/al1" << false;
        QTest::newRow("source not registered") << "@gone/al1" << true;
    }
    void savingWithoutTheSource()
    {
        QFETCH(QString, key);
        QFETCH(bool, canSave);
        ActionsFixture f(canSave ? kPluginOps : kPluginOps - QSet<QString>{"saveAlbum"});
        data::Album album;
        album.id = key;
        album.name = QStringLiteral("Blue");
        ToastRecorder toasts;
        waitTask(f.p->toggleSaveAlbum(album));
        // Saved and confirmed by a toast in each row, although no source was told.
        QCOMPARE(f.p->savedAlbumKeys(), QSet<QString>{key});
        QCOMPARE(toasts.texts, QStringList{"Saved \"Blue\""});
        QVERIFY(f.plug->calls.isEmpty());
    }

    // ---- Caches ----

    void measuringEndsWhenTheStateGoes()
    {
        ActionsFixture f;
        writeBytes(f.p.home.supportDir() + "/cache/images/ab/image", QByteArray(300, 'i'));
        // Every worker thread is busy, so the image folder's measurement
        // waits and the state goes meanwhile.
        QThreadPool* pool = QThreadPool::globalInstance();
        // As many blockers as the pool has threads; with one fewer, the measurement could start at
        // once.
        const int workers = pool->maxThreadCount();
        // The blockers share their semaphores: a woken blocker may still be
        // inside acquire() when this function returns.
        auto busy = std::make_shared<QSemaphore>();
        // Counts the blockers that are actually running. Starting them is not enough, because a
        // thread may still be busy with an earlier job.
        auto started = std::make_shared<QSemaphore>();
        for (int i = 0; i < workers; ++i)
            pool->start([busy, started] {
                // Reporting comes before blocking, since the wait below ends only when every
                // blocker has reported.
                started->release();
                busy->acquire();
            });
        // Frees the workers also when a check below fails.
        const auto freeWorkers = qScopeGuard([&] { busy->release(workers); });
        // A worker may still be finishing a job that needs the main loop, so
        // the loop runs while the blockers start.
        QTRY_COMPARE_WITH_TIMEOUT(started->available(), workers, 30000);
        // The task starts here, but its work waits in the pool behind the blockers.
        QCoro::Task<AppState::CacheSizes> sizes = f.p->cacheSizes();
        // Disposed and then destroyed while the task is pending, which is the situation under
        // test.
        f.p->dispose();
        f.p.app.reset();
        // Lets the workers go before waiting, or the measurement could never finish. The guard
        // releases the same number again at the end; nobody is left to take those permits, because
        // each blocker takes just one.
        busy->release(workers);
        // The waiting caller gets lifetime::Ended instead of a result, so a task that outlives the
        // state still comes to an end.
        QVERIFY_THROWS_EXCEPTION(lifetime::Ended, waitTask(sizes));
    }

    void cacheSizesAndClearing()
    {
        ActionsFixture f;
        const QString support = f.p.home.supportDir();
        // Images and audio get different sizes, 300 and 500 bytes, so that mixed-up fields would
        // show.
        writeBytes(support + "/cache/images/ab/image", QByteArray(300, 'i'));
        writeBytes(support + "/cache/audio/plug/track", QByteArray(500, 'a'));
        internals(*f.p).store->put(QStringLiteral("plug@guest/en/album/1"), Json{{"id", "1"}});
        // Polled, because the stored entry need not count towards the size right after the put.
        QTRY_VERIFY(waitTask(f.p->cacheSizes()).api > 0);
        const AppState::CacheSizes sizes = waitTask(f.p->cacheSizes());
        QCOMPARE(sizes.images, qint64(300));
        QCOMPARE(sizes.audio, qint64(500));

        const QString key = QStringLiteral("@plug/al1");
        // From here on the state is filled with things that must stay, the album's tracks and the
        // snapshot, and things that must go, the data in memory and the preloaded stream.
        internals(*f.p)._albumTracks.insert(key, {entryOf(kActionsPlug, "t1")});
        auto snapshot = f.library(kActionsPlug, {});
        // Only the key matters; the value is never read as an album here.
        internals(*f.p).localData.insert(QStringLiteral("dir/album/1"), std::make_shared<const std::any>(1));
        internals(*f.p).preloaded = PreloadedStream{QDateTime::currentDateTimeUtc(), "plug:t2", kActionsPlug, {}};
        QSignalSpy notified(f.p.app.get(), &AppState::anyAreaChanged);

        waitTask(f.p->clearCache());
        // After clearing, the sizes equal a default CacheSizes, so all the measured caches are
        // covered by one comparison.
        QCOMPARE(waitTask(f.p->cacheSizes()), AppState::CacheSizes{});
        QVERIFY(internals(*f.p).localData.isEmpty());
        QVERIFY(!internals(*f.p).preloaded);
        // Clearing does not refresh at once but starts a timer, which here is set to 2000 ms.
        QVERIFY(internals(*f.p)._refreshTimer.isActive());
        QCOMPARE(internals(*f.p)._refreshTimer.interval(), 2000);
        // Only a lower bound, as the test does not fix how many signals clearing gives.
        QVERIFY(notified.size() >= 1);
        // What the library shows stays.
        QCOMPARE(internals(*f.p)._libraries.value(kActionsPlug), snapshot);
        QVERIFY(f.p->albumTracks(key));
    }

    void dropCacheForgetsOnePlugin()
    {
        ActionsFixture f;
        // Entries put during this test are far younger than either limit, so a failed peek means
        // the entry was dropped and not that it expired.
        const CachePolicy policy{std::chrono::hours(1), std::chrono::hours(24)};
        // The first two keys are one plug-in under two accounts. "plugin" begins with "plug" as
        // well, so matching the bare id would take its entry too.
        for (const char* key : {"plug@guest/en/album/1", "plug@u1/en/album/1", "plugin@guest/en/album/1"})
            internals(*f.p).store->put(QString::fromLatin1(key), Json{{"id", "1"}});
        // In memory the id ends at "/" and not at "@", so the similar name has to be checked here
        // separately.
        for (const char* key : {"plug/album/1", "plugin/album/1", "dir/album/1"})
            internals(*f.p).localData.insert(QString::fromLatin1(key), std::make_shared<const std::any>(1));
        internals(*f.p).preloaded = PreloadedStream{QDateTime::currentDateTimeUtc(), "plug:t2", kActionsPlug, {}};
        // The preload's cache key has to go together with the stream it belongs to.
        internals(*f.p).preloadCacheKey = QStringLiteral("plug@guest/t2");
        QSignalSpy notified(f.p.app.get(), &AppState::anyAreaChanged);

        f.p->_dropCache(kActionsPlug);
        QVERIFY(!internals(*f.p).store->peek(QStringLiteral("plug@guest/en/album/1"), policy));
        // All accounts of the plug-in are dropped, not just the current one.
        QVERIFY(!internals(*f.p).store->peek(QStringLiteral("plug@u1/en/album/1"), policy));
        QVERIFY(internals(*f.p).store->peek(QStringLiteral("plugin@guest/en/album/1"), policy));
        // Sorted so that the order in which the map lists its keys does not matter.
        QCOMPARE(sorted(internals(*f.p).localData.keys()), (QStringList{"dir/album/1", "plugin/album/1"}));
        QVERIFY(!internals(*f.p).preloaded);
        QVERIFY(!internals(*f.p).preloadCacheKey);
        QVERIFY(internals(*f.p)._refreshTimer.isActive());
        // Read before the event loop turns again, so this says that the call itself sends no
        // signal.
        QCOMPARE(notified.size(), 0);

        // Another plug-in's preload stays.
        internals(*f.p).preloaded = PreloadedStream{QDateTime::currentDateTimeUtc(), "dir:t2", kDir, {}};
        f.p->_dropCache(kActionsPlug);
        // The stream belongs to "dir", so dropping "plug" a second time must not touch it.
        QVERIFY(internals(*f.p).preloaded);
    }
};

// Runs the class with an application object, which the tasks, timers and queued signals above need
// for their event loop.
QTEST_MAIN(TestLibraryActions)
#include "tst_library_actions.moc"
