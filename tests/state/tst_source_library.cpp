#include <QSignalSpy>
#include <QTest>

#include "l10n/l10n.h"
#include "plugin/plugin_language.h"
#include "state/app_state.h"
#include "support/app_state_test_access.h"
#include "support/catalogue_plugin.h"
#include "support/fake_clock.h"
#include "support/task_wait.h"
#include "support/temp_env.h"

using namespace std::chrono_literals;

// The library snapshots: the parts a plug-in's library is filled from, the
// stored copies, the refresh on showing a library page, dropped snapshots,
// the local library, and likes and saves reaching a liked-track library.

namespace {

const QString kDemoSource = QStringLiteral("demo");

QSet<QString> withOps(const QStringList& ops) { return QSet<QString>(ops.cbegin(), ops.cend()); }

// An application state in a temporary home with a clock the test moves and
// the catalogue plug-in "demo" as the current source.
struct SourceLibraryFixture {
    explicit SourceLibraryFixture(QSet<QString> ops = FakeSource::defaultOps())
        : plugin(std::make_shared<CataloguePlugin>(kDemoSource, std::move(ops)))
    {
        plugin::setPluginLanguage(QStringLiteral("en"));
        AppStateOptions options;
        options.clock = clock.fn();
        app = std::make_unique<AppState>(options);
        internals(*app).sources.add(plugin);
        internals(*app)._sourceId = kDemoSource;
    }
    ~SourceLibraryFixture() { app->dispose(); }

    // A new snapshot of the current source, loaded to the end.
    std::shared_ptr<SourceLibrary> loaded()
    {
        auto library = std::make_shared<SourceLibrary>(clock.now);
        internals(*app)._libraries.insert(app->sourceId(), library);
        waitTask(app->_loadLibrary(app->sources().get(app->sourceId()), library));
        return library;
    }

    TempHome home;
    FakeClock clock{QDateTime::currentDateTimeUtc()};
    std::shared_ptr<CataloguePlugin> plugin;
    std::unique_ptr<AppState> app;
};

QStringList ids(const QList<data::Track>& tracks)
{
    QStringList out;
    for (const data::Track& t : tracks) out << (t.track ? t.track->id : t.name);
    return out;
}

QStringList ids(const QList<data::Album>& albums)
{
    QStringList out;
    for (const data::Album& a : albums) out << a.id;
    return out;
}

QString errorOf(const SourceLibrary& library, const QString& part)
{
    const std::exception_ptr error = library.errors.value(part);
    return error ? AppState::_why(error, QStringLiteral("?")) : QString();
}

}  // namespace

class TestSourceLibrary : public QObject {
    Q_OBJECT

private slots:
    void init() { l10n::setL(l10n::l10nForTag(QStringLiteral("en"))); }

    // Each part is asked page by page with the offset of what was collected,
    // until "more" is not true (or, for the bare lists of saved albums, until
    // an empty page), and the whole list is stored for the next run.
    void partsArePagedAndStored_data()
    {
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QString>("part");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<qint64>>("offsets");

        QTest::newRow("library tracks") << QStringList{"library"} << "library:tracks"
                                        << "tracks" << 5 << QList<qint64>{0, 2, 4};
        QTest::newRow("library albums") << QStringList{"library"} << "library:albums"
                                        << "albums" << 5 << QList<qint64>{0, 2, 4};
        QTest::newRow("library artists") << QStringList{"library"} << "library:artists"
                                         << "artists" << 5 << QList<qint64>{0, 2, 4};
        QTest::newRow("liked tracks") << QStringList{"liked"} << "liked"
                                      << "tracks" << 5 << QList<qint64>{0, 2, 4};
        QTest::newRow("saved albums") << QStringList{"savedAlbums"} << "savedAlbums"
                                      << "albums" << 5 << QList<qint64>{0, 2, 4, 5};
        QList<qint64> capped;
        for (qint64 offset = 0; offset < 800; offset += 2) capped << offset;
        QTest::newRow("saved albums up to the page cap") << QStringList{"savedAlbums"} << "savedAlbums"
                                                         << "albums" << 900 << capped;
    }
    void partsArePagedAndStored()
    {
        QFETCH(QStringList, ops);
        QFETCH(QString, listing);
        QFETCH(QString, part);
        QFETCH(int, count);
        QFETCH(QList<qint64>, offsets);
        SourceLibraryFixture f(withOps(ops));
        f.plugin->catalogue[listing] = catalogueItems(QStringLiteral("x"), count);
        const qsizetype shown = std::min<qsizetype>(count, AppState::kMaxLibraryPages * f.plugin->pageSize);

        const std::shared_ptr<SourceLibrary> library = f.loaded();
        QCOMPARE(f.plugin->offsetsOf(listing), offsets);
        QVERIFY(library->errors.isEmpty());
        if (part == QLatin1String("tracks")) {
            QCOMPARE(library->tracks->size(), shown);
            QCOMPARE(library->tracks->last().track->id, QStringLiteral("x%1").arg(shown));
            QCOMPARE(library->tracks->first().track->source, kDemoSource);
        } else if (part == QLatin1String("albums")) {
            QCOMPARE(library->albums->size(), shown);
            QCOMPARE(library->albums->last().id, QStringLiteral("@demo/x%1").arg(shown));
        } else {
            QCOMPARE(library->artists->size(), shown);
            QCOMPARE(library->artists->first().route, QStringLiteral("/artist/@demo/x1"));
        }

        const CacheEntryPtr stored = internals(*f.app).store->peek(QStringLiteral("demo@guest/library/") + part,
                                                                   CachePolicy{0ms, std::chrono::days(30)});
        QVERIFY(stored);
        QCOMPARE(qsizetype(stored->data.size()), shown);
    }

    // A source with none of the library operations gets an empty snapshot
    // whose parts never show as loading and ask nothing.
    void sourceWithoutLibraryOperationsStaysEmpty()
    {
        SourceLibraryFixture f(withOps({"album", "search"}));
        QSignalSpy spy(f.app.get(), &AppState::anyAreaChanged);
        const std::shared_ptr<SourceLibrary> library = f.app->library();
        QVERIFY(library);
        QCOMPARE(spy.count(), 0);  // reading never notifies
        bool everLoading = false;
        connect(f.app.get(), &AppState::anyAreaChanged, this, [&] { everLoading |= !library->loading.isEmpty(); });
        QTRY_VERIFY(spy.count() > 0);
        QVERIFY(!everLoading);
        QVERIFY(f.plugin->rawCalls.isEmpty());
        QVERIFY(library->tracks->isEmpty() && library->albums->isEmpty() && library->playlists->isEmpty());
        QCOMPARE(f.app->library(), library);
    }

    // A stored copy is shown before the first page is asked and stays when
    // the plug-in fails; without one the failure is the part's error, and
    // reloading starts over with a new snapshot.
    void storedCopiesOutliveFailures()
    {
        SourceLibraryFixture f(withOps({"library", "playlists"}));
        internals(*f.app).store->put(QStringLiteral("demo@guest/library/tracks"),
                                     catalogueItems(QStringLiteral("old"), 2));
        f.plugin->failing = {"library", "playlists"};
        f.plugin->hold();

        const std::shared_ptr<SourceLibrary> library = f.app->library();
        QTRY_VERIFY(!f.plugin->rawCalls.isEmpty());
        QCOMPARE(ids(*library->tracks), (QStringList{"old1", "old2"}));
        QVERIFY(!library->loading.contains(SourceLibrary::kTracks));
        QVERIFY(library->loading.contains(SourceLibrary::kPlaylists));

        f.plugin->release();
        QTRY_VERIFY(library->loading.isEmpty() && library->errors.size() == 3);
        QCOMPARE(ids(*library->tracks), (QStringList{"old1", "old2"}));
        QVERIFY(!library->errors.contains(SourceLibrary::kTracks));
        QCOMPARE(errorOf(*library, SourceLibrary::kPlaylists), QStringLiteral("playlists failed"));
        QCOMPARE(errorOf(*library, SourceLibrary::kAlbums), QStringLiteral("library failed"));
        QCOMPARE(errorOf(*library, SourceLibrary::kArtists), QStringLiteral("library failed"));

        f.plugin->failing.clear();
        f.plugin->catalogue["playlists"] = catalogueItems(QStringLiteral("p"), 3);
        f.app->reloadLibrary();
        const std::shared_ptr<SourceLibrary> again = f.loaded();
        QVERIFY(again != library);
        QVERIFY(again->errors.isEmpty());
        QCOMPARE(again->playlists->size(), 3);
        QVERIFY(again->tracks->isEmpty());  // the server's (empty) list replaced the stored one
    }

    // A result of the wrong shape fails its part; elements that are not
    // objects are skipped.
    void wrongShapesFailTheirPart_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("kept");

        QTest::newRow("liked not an object") << "liked"
                                             << "[1]"
                                             << "demo music.liked did not return an object" << 0;
        QTest::newRow("liked items not a list") << "liked"
                                                << R"({"tracks":{"id":"1"}})"
                                                << "demo music.liked did not return an array" << 0;
        QTest::newRow("saved albums not a list") << "savedAlbums"
                                                 << R"({"id":"1"})"
                                                 << "demo music.savedAlbums did not return an array" << 0;
        QTest::newRow("non-objects skipped") << "liked"
                                             << R"({"tracks":[{"id":"1"},2,"x",{"id":"4"}]})"
                                             << "" << 2;
    }
    void wrongShapesFailTheirPart()
    {
        QFETCH(QString, op);
        QFETCH(QString, answer);
        QFETCH(QString, error);
        QFETCH(int, kept);
        SourceLibraryFixture f(withOps({op}));
        f.plugin->answers[op] = Json::parse(answer.toStdString());
        const std::shared_ptr<SourceLibrary> library = f.loaded();
        const QString part = op == QLatin1String("liked") ? SourceLibrary::kTracks : SourceLibrary::kAlbums;
        QCOMPARE(errorOf(*library, part), error);
        QCOMPARE(library->tracks->size() + library->albums->size(), kept);
    }

    // Showing a library route refreshes at most once per interval, never while
    // a refresh runs, and only for library and cover-flow routes.
    void libraryRoutesRefreshWithinTheInterval()
    {
        SourceLibraryFixture f(withOps({"library"}));
        f.plugin->catalogue["library:tracks"] = catalogueItems(QStringLiteral("t"), 1);
        const std::shared_ptr<SourceLibrary> library = f.loaded();
        const qsizetype first = f.plugin->rawCalls.size();
        QCOMPARE(first, 3);  // tracks, albums, artists

        f.app->go(QStringLiteral("/library/1"));
        f.app->go(QStringLiteral("/coverflow"));
        f.clock.advance(29s);
        f.app->onAppResume();
        QCOMPARE(f.plugin->rawCalls.size(), first);

        f.clock.advance(2s);
        f.app->go(QStringLiteral("/home"));
        QCOMPARE(f.plugin->rawCalls.size(), first);

        f.plugin->catalogue["library:tracks"] = catalogueItems(QStringLiteral("t"), 2);
        const FrozenList<data::Track> before = library->tracks;
        f.plugin->hold();
        f.app->back();  // to /coverflow
        QVERIFY(library->refreshing);
        QCOMPARE(library->loadedAt, f.clock.now);
        f.clock.advance(60s);
        f.app->onAppResume();  // a refresh runs: nothing more
        QTRY_COMPARE(f.plugin->rawCalls.size(), first + 3);
        QCOMPARE(*library->tracks, *before);  // the stored copy is shown again
        f.plugin->release();
        QTRY_VERIFY(!library->refreshing);
        QCOMPARE(f.plugin->rawCalls.size(), first + 3);
        QCOMPARE(ids(*library->tracks), (QStringList{"t1", "t2"}));
        QVERIFY(library->tracks != before);
    }

    // A snapshot dropped while it loads: its later pages change nothing and
    // notify nobody; the next read loads a new one from the start.
    void droppedSnapshotStaysSilent()
    {
        SourceLibraryFixture f(withOps({"liked"}));
        f.plugin->catalogue["liked"] = catalogueItems(QStringLiteral("t"), 5);
        f.plugin->hold();
        const std::shared_ptr<SourceLibrary> old = f.app->library();
        QTRY_COMPARE(f.plugin->rawCalls.size(), 1);
        f.app->reloadLibrary();

        QSignalSpy spy(f.app.get(), &AppState::anyAreaChanged);
        f.plugin->release();
        QTest::qWait(20);
        QCOMPARE(spy.count(), 0);
        QVERIFY(old->tracks->isEmpty());
        QCOMPARE(f.plugin->rawCalls.size(), 1);  // stopped after the page in flight

        const std::shared_ptr<SourceLibrary> fresh = f.loaded();
        QVERIFY(fresh != old);
        QCOMPARE(f.plugin->offsetsOf(QStringLiteral("liked")), (QList<qint64>{0, 0, 2, 4}));
        QCOMPARE(fresh->tracks->size(), 5);
    }

    // The local library exists once the scan found albums; its albums are the
    // scan's, its tracks and artists come from the source in one page.
    void localLibraryNeedsAlbums()
    {
        SourceLibraryFixture f;
        auto local = std::make_shared<FakeSource>(QStringLiteral("local"));
        internals(*f.app).sources.add(local);
        internals(*f.app)._sourceId = QStringLiteral("local");
        QVERIFY(!f.app->hasLibrary());
        QVERIFY(!f.app->library());

        data::Album scanned;
        scanned.id = QStringLiteral("/music/a");
        scanned.artists = QStringLiteral("Ann");
        internals(*f.app).localAlbums = {scanned};
        local->answers["library"] =
            Json::parse(R"({"tracks":[{"id":"t1","artists":[{"name":"Ann"}]}],"artists":[{"id":"ann","name":"Ann"}]})");
        const std::shared_ptr<SourceLibrary> library = f.loaded();
        QCOMPARE(*library->albums, f.app->localAlbums());
        QCOMPARE(ids(*library->tracks), QStringList{"t1"});
        QCOMPARE(library->tracks->first().track->source, QStringLiteral("local"));
        QCOMPARE(library->artists->size(), 1);
        QCOMPARE(library->artists->first().count, 1);
        QCOMPARE(local->calls, (QStringList{"library tracks 0", "library artists 0"}));

        // Never refreshed by showing a page.
        f.clock.advance(60s);
        f.app->go(QStringLiteral("/library/1"));
        QCOMPARE(local->calls.size(), 2);
    }

    // Likes and saves reach a library made of liked tracks and saved albums:
    // a new list with the item first, or without every copy of it.
    void likesAndSavesReachAStreamingLibrary()
    {
        SourceLibraryFixture f(withOps({"liked", "savedAlbums", "like"}));
        f.plugin->catalogue["liked"] = catalogueItems(QStringLiteral("t"), 2);
        f.plugin->catalogue["savedAlbums"] = catalogueItems(QStringLiteral("a"), 1);
        const std::shared_ptr<SourceLibrary> library = f.loaded();
        const FrozenList<data::Album> albums = library->albums;

        Track liked;
        liked.id = QStringLiteral("t9");
        liked.source = kDemoSource;
        f.app->toggleLike(data::Track::of(liked));
        QTRY_COMPARE(ids(*library->tracks), (QStringList{"t9", "t1", "t2"}));
        QCOMPARE(*library->tracks->first().added, f.clock.now.toLocalTime());
        QCOMPARE(library->albums, albums);  // untouched parts keep their list

        f.app->toggleLike(data::Track::of(liked));
        QTRY_COMPARE(ids(*library->tracks), (QStringList{"t1", "t2"}));

        data::Album saved;
        saved.id = QStringLiteral("@demo/a7");
        saved.name = QStringLiteral("Seven");
        saved.copyright = QStringLiteral("(c)");
        saved.released = QDateTime::currentDateTime();
        f.app->_libraryAlbum(f.plugin, saved, true);
        QCOMPARE(ids(*library->albums), (QStringList{"@demo/a7", "@demo/a1"}));
        QVERIFY(!library->albums->first().released && library->albums->first().copyright.isEmpty());
        f.app->_libraryAlbum(f.plugin, library->albums->at(1), false);
        QCOMPARE(ids(*library->albums), QStringList{"@demo/a7"});

        // A source with a library of its own is left alone.
        SourceLibraryFixture other;
        const std::shared_ptr<SourceLibrary> own = other.loaded();
        other.app->_libraryAlbum(other.plugin, saved, true);
        QVERIFY(own->albums->isEmpty());
        QVERIFY(!other.app->_streamingLibrary(other.plugin));
    }
};

QTEST_MAIN(TestSourceLibrary)
#include "tst_source_library.moc"
