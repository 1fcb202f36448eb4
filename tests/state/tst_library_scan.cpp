#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include "core/files.h"
#include "covers/cover_color.h"
#include "l10n/l10n.h"
#include "music/local/local_source.h"
#include "state/app_state.h"
#include "support/app_state_test_access.h"
#include "support/fake_sources.h"
#include "support/gate.h"
#include "support/json_text.h"
#include "support/step_recorder.h"
#include "support/tagged_audio.h"
#include "support/task_wait.h"
#include "support/temp_env.h"
#include "support/test_files.h"
#include "support/toast_recorder.h"

// The local library in the application state: the folder list, the scan that
// rebuilds the local source and the sorted album list.

namespace {

// An application state in a temporary home.
struct ScanFixture {
    TempHome home;
    std::unique_ptr<AppState> app = std::make_unique<AppState>();
    ~ScanFixture() { app->dispose(); }

    QString homePath(const QString& relative) const { return home.path() + QStringLiteral("/home/") + relative; }
    QString prefsPath() const { return home.supportDir() + QStringLiteral("/prefs.json"); }
    Json prefs() const
    {
        home.prefsWritten();
        return json::parse(readWhole(prefsPath()));
    }
    static QByteArray readWhole(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Writes `count` tagged tracks of one album into `folder`.
    static void writeAlbum(const QString& folder, const QString& artist, const QString& album, const QString& date,
                           int count)
    {
        for (int i = 1; i <= count; ++i) {
            fixture::Tags tags;
            tags.title = QStringLiteral("%1 %2").arg(album).arg(i);
            tags.artists = {artist};
            tags.album = album;
            tags.date = date;
            tags.track = i;
            QVERIFY(fixture::writeAudio(QStringLiteral("%1/%2.mp3").arg(folder).arg(i, 2, 10, QChar(u'0')), tags));
        }
    }
    void setFolders(const QStringList& folders)
    {
        Json list = Json::array();
        for (const QString& folder : folders) list.push_back(json::toStd(folder));
        QDir().mkpath(home.supportDir());
        files::writeWhole(prefsPath(), QByteArray::fromStdString(json::dump(Json{{"musicFolders", list}})));
        app = std::make_unique<AppState>();
    }
};

// A source registered as "local" whose close waits at a gate.
class ClosingSource : public FakeSource {
public:
    ClosingSource() : FakeSource(QStringLiteral("local")) {}
    Gate closing;
    QCoro::Task<void> close() override { co_await closing.pass(); }
};

// Scans a source of its own and drops it in the turn the scan ends; its own
// share of the index is gone (freed on a pool thread) before the main loop
// gets a turn.
QCoro::Task<qsizetype> scanAndDrop(QStringList folders, QString cacheDir)
{
    qsizetype count = 0;
    {
        LocalSource source(std::move(folders), std::move(cacheDir));
        QCoro::Task<void> scan = source.scan();
        co_await std::move(scan);
        count = source.trackCount();
    }
    QThreadPool::globalInstance()->waitForDone();
    co_return count;
}

QStringList albumNames(const QList<data::Album>& albums)
{
    QStringList names;
    for (const data::Album& album : albums) names << album.name;
    return names;
}

QStringList textList(const Json& list)
{
    QStringList texts;
    for (const Json& item : list) texts << json::toQString(item.get<std::string>());
    return texts;
}

}  // namespace

class TestLibraryScan : public QObject {
    Q_OBJECT

private slots:
    void init() { l10n::setL(l10n::l10nForTag(QStringLiteral("en"))); }

    void defaultFoldersAreThoseThatExist_data()
    {
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("neither") << QStringList{} << QStringList{};
        QTest::newRow("Music") << QStringList{"Music"} << QStringList{"Music"};
        QTest::newRow("Documents/Music") << QStringList{"Documents/Music"} << QStringList{"Documents/Music"};
        QTest::newRow("both, in order") << QStringList{"Documents/Music", "Music"}
                                        << QStringList{"Music", "Documents/Music"};
    }
    void defaultFoldersAreThoseThatExist()
    {
        QFETCH(QStringList, made);
        QFETCH(QStringList, expected);
        ScanFixture f;
        for (const QString& folder : made) QVERIFY(QDir().mkpath(f.homePath(folder)));
        QStringList paths;
        for (const QString& folder : expected) paths << f.homePath(folder);

        QCOMPARE(AppState::defaultMusicFolders(), paths);
        QCOMPARE(f.app->musicFolders(), paths);
        waitTask(f.app->loadLibrary());
        QVERIFY(f.app->localAlbums().isEmpty());
        QVERIFY(f.app->localSource());
        // The defaults are not written until the user changes the list.
        QVERIFY(!QFile::exists(f.prefsPath()) || !f.prefs().contains("musicFolders"));
    }

    void withoutAHomeTheDefaultsAreRelative()
    {
        ScanFixture f;
        ScopedEnv home("HOME", QByteArray());
        ScopedEnv profile("USERPROFILE", QByteArray());
        const QString previous = QDir::currentPath();
        QVERIFY(QDir().mkpath(f.homePath(QStringLiteral("Music"))));
        QDir::setCurrent(f.homePath(QString()));
        const QStringList folders = AppState::defaultMusicFolders();
        QDir::setCurrent(previous);
        QCOMPARE(folders, QStringList{"Music"});
    }

    void scanBuildsTheSortedAlbumList()
    {
        ScanFixture f;
        const QString music = f.homePath(QStringLiteral("Music"));
        ScanFixture::writeAlbum(music + "/b", QStringLiteral("beta"), QStringLiteral("B"), "2001-05-06", 3);
        ScanFixture::writeAlbum(music + "/a2", QStringLiteral("Alpha"), QStringLiteral("A late"), "2005", 1);
        ScanFixture::writeAlbum(music + "/a1", QStringLiteral("alpha"), QStringLiteral("A early"), "1999", 30);
        f.app = std::make_unique<AppState>();
        internals(*f.app).session.focusedAlbum = QStringLiteral("gone");
        QList<bool> scanningAtNotification;
        connect(f.app.get(), &AppState::anyAreaChanged, this, [&] { scanningAtNotification << f.app->scanning(); });

        QCoro::Task<void> load = f.app->loadLibrary();
        QVERIFY(!scanningAtNotification.isEmpty());  // before the first wait
        QVERIFY(scanningAtNotification.first());
        waitTask(std::move(load));
        QVERIFY(!f.app->scanning());
        QVERIFY(!scanningAtNotification.last());

        const QList<data::Album>& albums = f.app->localAlbums();
        // Artists compared lower-cased, then the year.
        QCOMPARE(albumNames(albums), (QStringList{"A early", "A late", "B"}));
        QCOMPARE(albums[0].year, 1999);
        QCOMPARE(albums[0].spineWidth, 64.0);  // 30 tracks, capped at 22
        QCOMPARE(albums[2].spineWidth, 45.0);
        QCOMPARE(albums[2].artists, QStringLiteral("beta"));
        QCOMPARE(albums[2].year, 2001);
        QVERIFY(!albums[2].released);  // the local source gives a bare year, which is no date
        QVERIFY(albums[0].added);
        QVERIFY(albums[0].artistRoute.isEmpty());
        QCOMPARE(f.app->albumTracks(albums[0].id)->size(), 30);
        QCOMPARE(f.app->albumTracks(albums[2].id)->first().name, QStringLiteral("B 1"));
        QCOMPARE(*f.app->albumOf(albums[2].id), albums[2]);
        QVERIFY(f.app->sources().get("local") == f.app->localSource());
        QCOMPARE(f.app->focusedAlbum(), albums[0].id);

        // A focus that is still there stays; other sources' track lists go.
        internals(*f.app).session.focusedAlbum = albums[2].id;
        AlbumPage page;
        page.album.id = QStringLiteral("9");
        page.tracks = {Track{}};
        const QString remote = f.app->putAlbum(QStringLiteral("net"), page);
        QVERIFY(f.app->albumTracks(remote));
        const std::shared_ptr<LocalSource> first = f.app->localSource();
        waitTask(f.app->loadLibrary());
        QCOMPARE(f.app->focusedAlbum(), albums[2].id);
        QVERIFY(!f.app->albumTracks(remote));
        QVERIFY(f.app->albumOf(remote));  // the album store keeps it
        QVERIFY(f.app->localSource() != first);
        QCOMPARE(f.app->sources().all().size(), 1);
    }

    // A rescan that finds the files of the scan before keeps the library the
    // pages show (its lists are the same values, shared); one file changed
    // or added makes it anew, complete as the scan ends (the pages never see
    // it loading) and as a load of its own would fill it. Either way the scan
    // registers a new source.
    void aRescanKeepsTheLibraryOfUnchangedFiles_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QStringList>("albums");
        QTest::newRow("unchanged") << QString() << true << QStringList{"One", "Two"};
        QTest::newRow("one file touched") << QStringLiteral("touch") << false << QStringList{"One", "Two"};
        QTest::newRow("one album added") << QStringLiteral("add") << false << QStringList{"One", "Three", "Two"};
    }

    void aRescanKeepsTheLibraryOfUnchangedFiles()
    {
        QFETCH(QString, change);
        QFETCH(bool, kept);
        QFETCH(QStringList, albums);
        ScanFixture f;
        const QString music = f.homePath(QStringLiteral("Music"));
        ScanFixture::writeAlbum(music + "/one", QStringLiteral("A"), QStringLiteral("One"), "2001", 3);
        ScanFixture::writeAlbum(music + "/two", QStringLiteral("C"), QStringLiteral("Two"), {}, 2);
        f.app = std::make_unique<AppState>();
        waitTask(f.app->loadLibrary());
        const std::shared_ptr<SourceLibrary> before = f.app->library();
        QVERIFY(before);
        QTRY_VERIFY(before->loading.isEmpty() && !before->artists->isEmpty());
        const FrozenList<data::Track> tracks = before->tracks;
        const std::shared_ptr<LocalSource> firstSource = f.app->localSource();

        if (change == "touch") setModified(music + "/one/02.mp3", QDateTime::currentDateTime().addSecs(-3600));
        if (change == "add")
            ScanFixture::writeAlbum(music + "/three", QStringLiteral("B"), QStringLiteral("Three"), {}, 1);
        waitTask(f.app->rescanLibrary());

        QCOMPARE(albumNames(f.app->localAlbums()), albums);
        QVERIFY(f.app->localSource() != firstSource);
        QVERIFY(f.app->sources().get("local") == f.app->localSource());
        const std::shared_ptr<SourceLibrary> after = f.app->library();
        QVERIFY(after);
        QCOMPARE(after == before, kept);
        QVERIFY(after->loading.isEmpty() && after->errors.isEmpty() && !after->artists->isEmpty());
        QCOMPARE(after->tracks == tracks, kept);
        QCOMPARE(after->tracks->size(), f.app->localSource()->trackCount());
        for (const data::Album& album : f.app->localAlbums()) {
            QCOMPARE(f.app->albumTracks(album.id)->size(),
                     f.app->localSource()->index().albumFiles(album.id)->rows.size());
        }

        f.app->reloadLibrary();
        const std::shared_ptr<SourceLibrary> loaded = f.app->library();
        QVERIFY(loaded && loaded != after);
        QTRY_VERIFY(loaded->loading.isEmpty() && !loaded->artists->isEmpty());
        QVERIFY(*after->tracks == *loaded->tracks);
        QVERIFY(*after->albums == *loaded->albums);
        QVERIFY(*after->artists == *loaded->artists);
    }

    void addMusicFolder_data()
    {
        QTest::addColumn<QString>("added");
        QTest::addColumn<QStringList>("expected");  // empty: refused
        QTest::newRow("a listed folder") << "A/x" << QStringList{};
        QTest::newRow("inside a listed folder") << "A/x/deeper/" << QStringList{};
        QTest::newRow("inside after normalising") << "B/../A/y/./z" << QStringList{};
        QTest::newRow("parent of two listed folders") << "A" << QStringList{"B", "A"};
        QTest::newRow("a sibling") << "A/z//" << QStringList{"A/x", "A/y", "B", "A/z"};
        QTest::newRow("a name that only starts alike") << "A/xy" << QStringList{"A/x", "A/y", "B", "A/xy"};
    }
    void addMusicFolder()
    {
        QFETCH(QString, added);
        QFETCH(QStringList, expected);
        ScanFixture f;
        const QString root = f.homePath(QStringLiteral("lib/"));
        const QStringList listed{root + "A/x", root + "A/y", root + "B"};
        f.setFolders(listed);
        ToastRecorder toasts;

        waitTask(f.app->addMusicFolder(root + added));
        if (expected.isEmpty()) {
            QCOMPARE(toasts.texts, QStringList{"This folder is already being scanned"});
            QCOMPARE(f.app->musicFolders(), listed);
            QVERIFY(!f.app->localSource());  // no scan
            return;
        }
        QStringList paths;
        for (const QString& folder : expected) paths << root + folder;
        QCOMPARE(f.app->musicFolders(), paths);
        QCOMPARE(textList(f.prefs()["musicFolders"]), paths);
        QVERIFY(f.app->localSource());
        QCOMPARE(f.app->localSource()->folders(), paths);
        QCOMPARE(toasts.texts, QStringList{"No music found"});  // the rescan found nothing
    }

    void removingTheLastFolderLeavesAnEmptyLibrary()
    {
        ScanFixture f;
        const QString music = f.homePath(QStringLiteral("mine"));
        ScanFixture::writeAlbum(music, QStringLiteral("X"), QStringLiteral("Y"), {}, 1);
        f.setFolders({music});
        waitTask(f.app->loadLibrary());
        QCOMPARE(f.app->localAlbums().size(), 1);
        ToastRecorder toasts;

        waitTask(f.app->removeMusicFolder(music + "/"));  // compared as text: nothing removed
        QCOMPARE(f.app->musicFolders(), QStringList{music});
        waitTask(f.app->removeMusicFolder(music));
        QCOMPARE(f.app->musicFolders(), QStringList{});
        QCOMPARE(dumped(f.prefs()["musicFolders"]), QStringLiteral("[]"));
        QVERIFY(f.app->localAlbums().isEmpty());
        QVERIFY(f.app->albumTracks(QStringLiteral("anything")) == std::nullopt);
        QCOMPARE(toasts.texts, QStringList{});
    }

    void filesWithoutAnAlbumTagFindNoMusic()
    {
        ScanFixture f;
        const QString music = f.homePath(QStringLiteral("Music"));
        fixture::Tags tags;
        tags.title = QStringLiteral("Loose");
        QVERIFY(fixture::writeAudio(music + "/loose.mp3", tags));
        f.app = std::make_unique<AppState>();
        ToastRecorder toasts;

        waitTask(f.app->rescanLibrary());
        QCOMPARE(f.app->localSource()->trackCount(), 1);
        QVERIFY(f.app->localAlbums().isEmpty());
        QCOMPARE(toasts.texts, QStringList{"No music found"});
    }

    void aFailedScanKeepsTheLastLibrary()
    {
        ScanFixture f;
        const QString music = f.homePath(QStringLiteral("Music"));
        ScanFixture::writeAlbum(music, QStringLiteral("X"), QStringLiteral("Y"), {}, 2);
        f.app = std::make_unique<AppState>();
        waitTask(f.app->loadLibrary());
        const std::shared_ptr<LocalSource> before = f.app->localSource();
        const QList<data::Album> albums = f.app->localAlbums();

        // A name too long for the file system cannot even be checked.
        internals(*f.app)._musicFolders = QStringList{music, f.homePath(QString(300, u'n'))};
        bool failed = false;
        try {
            waitTask(f.app->loadLibrary());
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        QVERIFY(!f.app->scanning());
        QVERIFY(f.app->localSource() == before);
        QVERIFY(f.app->sources().get("local") == before);
        QCOMPARE(f.app->localAlbums(), albums);
    }

    void requestsDuringAScanShareOneMoreScan()
    {
        ScanFixture f;
        const QString music = f.homePath(QStringLiteral("Music"));
        ScanFixture::writeAlbum(music + "/one", QStringLiteral("X"), QStringLiteral("One"), {}, 2);
        f.app = std::make_unique<AppState>();
        // The first scan waits for the previous "local" source to close.
        auto previous = std::make_shared<ClosingSource>();
        previous->closing.closed = true;
        internals(*f.app).sources.add(previous);
        QList<Source*> registered;
        QList<bool> scanningAtNotification;
        connect(f.app.get(), &AppState::anyAreaChanged, this, [&] {
            scanningAtNotification << f.app->scanning();
            auto* current = dynamic_cast<LocalSource*>(f.app->sources().get("local").get());
            if (current && !registered.contains(current)) registered << current;
        });

        int done = 0;
        bool scanningWhenFirstDone = false;
        const auto count = [&](QCoro::Task<void> task, bool first) -> QCoro::Task<void> {
            co_await std::move(task);
            if (first) scanningWhenFirstDone = f.app->scanning();
            ++done;
        };
        QCoro::Task<void> a = count(f.app->loadLibrary(), true);
        QTRY_COMPARE(previous->closing.waiting(), 1);
        // Asked while the first scan runs, after a new album appeared.
        ScanFixture::writeAlbum(music + "/two", QStringLiteral("X"), QStringLiteral("Two"), {}, 1);
        QVERIFY(f.app->scanning());
        QCoro::Task<void> b = count(f.app->loadLibrary(), false);
        QCoro::Task<void> c = count(f.app->loadLibrary(), false);
        QCoro::Task<void> d = count(f.app->rescanLibrary(), false);
        previous->closing.release();
        QTRY_COMPARE_WITH_TIMEOUT(done, 4, 20000);

        QVERIFY(scanningWhenFirstDone);
        QCOMPARE(registered.size(), 2);  // exactly one more scan
        QCOMPARE(albumNames(f.app->localAlbums()), (QStringList{"One", "Two"}));
        QVERIFY(f.app->sources().get("local") == f.app->localSource());
        QCOMPARE(f.app->sources().all().size(), 1);
        QVERIFY(!f.app->scanning());
        // Only the end of the last scan clears the flag.
        QCOMPARE(scanningAtNotification.count(false), 1);
        QVERIFY(!scanningAtNotification.last());
    }

    // Every step of a scan that works per track or per album runs on a worker
    // thread, in the first load (cover palettes included), in a rescan over it
    // and in the library page's snapshot; the main loop only takes the
    // finished lists, and a replaced or dropped index is freed on a worker.
    // The steps name themselves to a hook.
    void perTrackAndPerAlbumStepsRunOffTheMainThread()
    {
        ScanFixture f;
        const QString music = f.homePath(QStringLiteral("Music"));
        ScanFixture::writeAlbum(music + "/one", QStringLiteral("X"), QStringLiteral("One"), "2001", 3);
        ScanFixture::writeAlbum(music + "/two", QStringLiteral("Y"), QStringLiteral("Two"), {}, 2);
        // Covers of their own, so that no earlier test knows their palettes.
        writeBytes(music + "/one/cover.png", png(0xFFFF0000));
        writeBytes(music + "/two/cover.png", png(0xFF0000FF));
        f.app = std::make_unique<AppState>();
        StepRecorder recorder;

        waitTask(f.app->loadLibrary());
        // A changed file, so that the rescan makes its lists anew.
        setModified(music + "/one/01.mp3", QDateTime::currentDateTime().addSecs(-3600));
        waitTask(f.app->rescanLibrary());
        // The library page's snapshot of the whole library.
        const std::shared_ptr<SourceLibrary> snapshot = f.app->library();
        QVERIFY(snapshot);
        QTRY_VERIFY(snapshot->loading.isEmpty() && !snapshot->artists->isEmpty());
        QCOMPARE(snapshot->tracks->size(), 5);
        // A source dropped in the turn its scan ends: nothing the wait for
        // the scan leaves behind may hold the index for the main loop to free.
        QCOMPARE(waitTask(scanAndDrop({music}, f.home.path() + QStringLiteral("/dropped-cache"))), 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThreadPool::globalInstance()->waitForDone();
        recorder.stop();

        QList<QByteArray> onMainThread;
        const QMap<QByteArray, int> counts = recorder.counts(&onMainThread);
        QVERIFY2(onMainThread.isEmpty(), onMainThread.join(", ").constData());
        // Two palettes in the first load, none in the rescan; the first
        // load's index and the dropped source's are freed.
        const QMap<QByteArray, int> expected{{"local index", 3},
                                             {"local index: free", 2},
                                             {"cover palette", 2},
                                             {"local library: album", 4},
                                             {"local library: track", 10},
                                             {"local library: sort", 2},
                                             {"local library: all tracks", 1}};
        QCOMPARE(counts, expected);

        // What was made there is what the main loop shows: the added times
        // as values agree with the source's texts.
        const QList<data::Album>& albums = f.app->localAlbums();
        QCOMPARE(albumNames(albums), (QStringList{"One", "Two"}));
        QCOMPARE(CoverColors::instance().peek(albums[0].imageUrl)->seed, QColor(255, 0, 0));
        QCOMPARE(CoverColors::instance().peek(albums[1].imageUrl)->seed, QColor(0, 0, 255));
        for (const data::Album& album : albums) {
            const std::optional<QList<data::Track>> tracks = f.app->albumTracks(album.id);
            QVERIFY(tracks);
            for (const data::Track& track : *tracks) {
                QVERIFY(track.added && track.track);
                QCOMPARE(track.added->toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")),
                         track.track->added.left(23));
                QCOMPARE(*track.added, *data::parseLocalTime(track.track->added.left(23)));
            }
        }
    }
};

QTEST_MAIN(TestLibraryScan)
#include "tst_library_scan.moc"
