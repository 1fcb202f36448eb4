#include <QLabel>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>

#include "l10n/l10n.h"
#include "pages/common/error_text.h"
#include "pages/common/loaded.h"
#include "pages/common/notice.h"
#include "support/app_state_test_access.h"
#include "support/task_wait.h"
#include "support/view_fixture.h"
#include "ui/buttons.h"
#include "ui/keyed_widget_switcher.h"

using namespace std::chrono_literals;

// The data view of one source request over the fixture source: cached values
// show in the first frame, a load that ends at once shows its result in the
// same build, every new stored result reaches onData, failures show their
// notice with Retry, one load is in flight at a time and only the current
// request's answer or failure is shown, and neither a source that goes nor a
// view that goes mid-load breaks anything.

Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// The page of a value: a label with the album's name.
QString shownName(const LoadedView& view)
{
    const auto* label = qobject_cast<const QLabel*>(view.body());
    return label ? label->text() : QString();
}

// A view over an album request that counts what it was asked to build.
struct AlbumView {
    AlbumView(AppState& app, DataReq<AlbumPage> req, Loaded<AlbumPage>::WrapError wrap = {})
    {
        view = std::make_unique<Loaded<AlbumPage>>(
            app, std::move(req),
            [this](const AlbumPage& page) {
                ++pages;
                return new QLabel(page.album.name);
            },
            [this] {
                ++skeletons;
                return new QLabel(QStringLiteral("skeleton"));
            },
            std::move(wrap), [this](const AlbumPage& page) { data << page.album.id; });
        view->resize(600, 400);
    }

    std::unique_ptr<Loaded<AlbumPage>> view;
    int pages = 0;
    int skeletons = 0;
    QStringList data;
};

QString firstAlbum(const FixtureApp& f) { return f.fixture.catalogue().albumIds().value(0); }
QString secondAlbum(const FixtureApp& f) { return f.fixture.catalogue().albumIds().value(1); }

int albumCalls(const FixtureSource& source)
{
    int count = 0;
    for (const QString& call : source.calls)
        if (call.startsWith(QLatin1String("album "))) ++count;
    return count;
}

}  // namespace

class TestLoaded : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    }

    void cachedValueShowsAtOnceAndIsRefreshed()
    {
        if (fixtureLoads() == FixtureLoads::immediate)
            QSKIP("only a plug-in's results are refreshed in the background");
        FixtureApp f;
        DataReq<AlbumPage> req = DataReq<>::album(f.fixture.sourceId(), firstAlbum(f));
        // Stale after a second: the view's first peek refreshes it in the
        // background, and the refreshed value stays fresh while the test looks.
        req.policy = CachePolicy{1s, std::chrono::days(30)};
        QCoro::Task<AlbumPage> preload = f->loadData(req);
        const AlbumPage cached = waitTask(std::move(preload));
        QTest::qWait(1100);
        Json renamed = f.fixture.source->respond(QStringLiteral("album"), firstAlbum(f));
        renamed["album"]["name"] = "Renamed in the background";
        f.fixture.source->nextAnswers[QStringLiteral("album")] << renamed;
        const int callsBefore = albumCalls(*f.fixture.source);

        AlbumView v(*f, req);
        // The first frame: the page, no placeholder, no load of the view's own.
        QCOMPARE(v.view->display(), LoadedView::Display::data);
        QCOMPARE(shownName(*v.view), cached.album.name);
        QCOMPARE(v.skeletons, 0);
        QCOMPARE(v.view->loadsStarted(), 0);
        QVERIFY(!v.view->switcher().switcher().running());

        QTRY_COMPARE(shownName(*v.view), QStringLiteral("Renamed in the background"));
        QCOMPARE(v.view->display(), LoadedView::Display::data);
        QCOMPARE(v.view->loadsStarted(), 0);
        QCOMPARE(v.skeletons, 0);
        QCOMPARE(v.data, QStringList({firstAlbum(f), firstAlbum(f)}));
        QCOMPARE(albumCalls(*f.fixture.source), callsBefore + 1);

        // Builds that find the same value keep the page and tell onData nothing.
        QWidget* page = v.view->body();
        v.view->refreshNow();
        v.view->refreshNow();
        QCOMPARE(v.view->body(), page);
        QCOMPARE(v.data.size(), 2);
    }

    // A source that answers without waiting, as the local source does: the
    // load ends inside the view's first build, which shows its value (or
    // failure) at once; the placeholder is never made, and nothing later
    // puts it back.
    void aLoadThatEndsAtOnceShowsItsResultInTheSameBuild_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("value") << false;
        QTest::newRow("failure") << true;
    }

    void aLoadThatEndsAtOnceShowsItsResultInTheSameBuild()
    {
        QFETCH(bool, fails);
        FixtureApp f;
        auto now = std::make_shared<FakeSource>(QStringLiteral("now"));
        now->answers[QStringLiteral("album")] = f.fixture.source->respond(QStringLiteral("album"), firstAlbum(f));
        if (fails) now->failureMessages[QStringLiteral("album")] = QStringLiteral("No such album");
        AppStateTestAccess(*f).sources.add(now);

        AlbumView v(*f, DataReq<>::album(QStringLiteral("now"), firstAlbum(f)));
        v.view->show();
        QCOMPARE(now->calls, QStringList{QStringLiteral("album ") + firstAlbum(f)});
        QVERIFY(!v.view->loading());
        QCOMPARE(v.view->display(), fails ? LoadedView::Display::error : LoadedView::Display::data);
        QCOMPARE(v.skeletons, 0);
        QCOMPARE(v.pages, fails ? 0 : 1);
        QCOMPARE(v.data, fails ? QStringList() : QStringList{firstAlbum(f)});
        if (fails)
            QCOMPARE(v.view->notice()->message(), QStringLiteral("No such album"));
        else
            QCOMPARE(shownName(*v.view), f.fixture.album(firstAlbum(f)).name);

        // The notifications of the load pass and change nothing.
        QWidget* body = v.view->body();
        QTest::qWait(50);
        QCOMPARE(v.view->body(), body);
        QCOMPARE(v.skeletons, 0);
        QCOMPARE(v.view->loadsStarted(), 1);
    }

    // Each stored result is news to onData, a reload that brings the value
    // shown included; the page stays when the value is equal and is made
    // anew when it changed.
    void everyNewStoredResultReachesOnData()
    {
        FixtureApp f;
        const DataReq<AlbumPage> req = DataReq<>::album(f.fixture.sourceId(), firstAlbum(f));
        AlbumView v(*f, req);
        QTRY_COMPARE(v.view->display(), LoadedView::Display::data);
        QWidget* page = v.view->body();
        QCOMPARE(v.data.size(), 1);
        const int skeletons = v.skeletons;

        waitTask(f->loadData(req));
        v.view->refreshNow();
        QCOMPARE(v.data.size(), 2);
        QCOMPARE(v.view->body(), page);
        QCOMPARE(v.pages, 1);

        Json renamed = f.fixture.source->respond(QStringLiteral("album"), firstAlbum(f));
        renamed["album"]["name"] = "Renamed";
        f.fixture.source->nextAnswers[QStringLiteral("album")] << renamed;
        waitTask(f->loadData(req));
        QTRY_COMPARE(shownName(*v.view), QStringLiteral("Renamed"));
        QCOMPARE(v.data.size(), 3);
        QCOMPARE(v.pages, 2);
        QCOMPARE(v.skeletons, skeletons);
        QCOMPARE(v.view->loadsStarted(), 1);
    }

    // A value's preparation (converting its tracks, say) runs at once for a
    // small value, which then shows in the first frame, and on a worker
    // thread for a big one: the placeholder, or the page shown before, stays
    // until it is ready. `use` gets what it made before onData and the page
    // see the value, and a reload that brings an equal value keeps the page.
    void aBigValueIsPreparedOffTheMainLoop_data()
    {
        QTest::addColumn<bool>("big");
        QTest::newRow("small: at once") << false;
        QTest::newRow("big: on a worker thread") << true;
    }

    void aBigValueIsPreparedOffTheMainLoop()
    {
        QFETCH(bool, big);
        FixtureApp f;
        const DataReq<AlbumPage> req = DataReq<>::album(f.fixture.sourceId(), firstAlbum(f));
        QCoro::Task<AlbumPage> preload = f->loadData(req);
        const QString name = waitTask(std::move(preload)).album.name;

        // The first preparation waits at the gate until the test opens it.
        auto gate = std::make_shared<QSemaphore>();
        auto holding = std::make_shared<std::atomic<bool>>(big);
        auto prepared = std::make_shared<std::atomic<int>>(0);
        auto preparedOn = std::make_shared<std::atomic<QThread*>>(nullptr);
        QStringList events;
        Loaded<AlbumPage>::Preparation preparation{
            [gate, holding, prepared, preparedOn](const AlbumPage& page) {
                preparedOn->store(QThread::currentThread());
                ++*prepared;
                if (holding->load()) gate->tryAcquire(1, 30000);
                return std::any(page.album.name.toUpper());
            },
            [big](const AlbumPage&) { return big; },
            [&events](const AlbumPage&, std::any made) { events << "use " + std::any_cast<QString>(made); },
        };
        Loaded<AlbumPage> view(
            *f, req,
            [&events](const AlbumPage& page) {
                events << "page";
                return new QLabel(page.album.name);
            },
            [&events] {
                events << "skeleton";
                return new QLabel(QStringLiteral("skeleton"));
            },
            {}, [&events](const AlbumPage&) { events << "data"; }, nullptr, preparation);
        const QString used = "use " + name.toUpper();
        if (!big) {
            QCOMPARE(view.display(), LoadedView::Display::data);
            QCOMPARE(events, QStringList({used, "data", "page"}));
            QCOMPARE(preparedOn->load(), QThread::currentThread());
        } else {
            QCOMPARE(view.display(), LoadedView::Display::waiting);
            QTRY_COMPARE(prepared->load(), 1);
            QVERIFY(preparedOn->load() != QThread::currentThread());
            // A build meanwhile starts no second preparation and shows nothing new.
            view.refreshNow();
            QCOMPARE(events, QStringList({"skeleton"}));
            holding->store(false);
            gate->release();
            QTRY_COMPARE(view.display(), LoadedView::Display::data);
            QCOMPARE(events, QStringList({"skeleton", used, "data", "page"}));
            QCOMPARE(prepared->load(), 1);
        }
        QCOMPARE(shownName(view), name);

        // A reload of the same value is prepared and handed on, and keeps the page.
        QWidget* page = view.body();
        events.clear();
        QCoro::Task<AlbumPage> reload = f->loadData(req);
        waitTask(std::move(reload));
        view.refreshNow();
        QTRY_COMPARE(events, QStringList({used, "data"}));
        QCOMPARE(view.body(), page);
        QCOMPARE(prepared->load(), 2);
    }

    void failureShowsNoticeAndRetryLoadsAgain_data()
    {
        QTest::addColumn<bool>("wrapped");
        QTest::newRow("notice alone") << false;
        QTest::newRow("notice in the page's wrap") << true;
    }

    void failureShowsNoticeAndRetryLoadsAgain()
    {
        QFETCH(bool, wrapped);
        FixtureApp f;
        f.fixture.source->failureMessages[QStringLiteral("album")] = QStringLiteral("The server is asleep");
        Loaded<AlbumPage>::WrapError wrap;
        if (wrapped)
            wrap = [](Notice* notice) {
                auto* page = new QWidget;
                page->setObjectName(QStringLiteral("wrap"));
                notice->setParent(page);
                notice->setGeometry(0, 0, 600, 300);
                return page;
            };
        // The source waits, so the placeholder shows first.
        f.fixture.source->hold();
        AlbumView v(*f, DataReq<>::album(f.fixture.sourceId(), firstAlbum(f)), wrap);
        v.view->show();
        QCOMPARE(v.view->display(), LoadedView::Display::waiting);
        QCOMPARE(v.skeletons, 1);
        QVERIFY(v.view->loading());

        f.fixture.source->release();
        QTRY_COMPARE(v.view->display(), LoadedView::Display::error);
        QVERIFY(!v.view->loading());
        QVERIFY(v.view->notice());
        QCOMPARE(v.view->notice()->message(), QStringLiteral("The server is asleep"));
        QCOMPARE(v.view->body()->objectName(), wrapped ? QStringLiteral("wrap") : QString());
        Btn* retry = v.view->notice()->actionButton();
        QVERIFY(retry);
        QCOMPARE(retry->label(), QStringLiteral("Retry"));
        QCOMPARE(v.pages, 0);
        QCOMPARE(albumCalls(*f.fixture.source), 1);

        // Retry: the placeholder again, and a second load that now succeeds.
        f.fixture.source->failureMessages.clear();
        f.fixture.source->hold();
        QTRY_VERIFY(retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
        QCOMPARE(v.view->display(), LoadedView::Display::waiting);
        QCOMPARE(v.skeletons, 2);
        QVERIFY(v.view->loading());
        f.fixture.source->release();
        QTRY_COMPARE(v.view->display(), LoadedView::Display::data);
        QCOMPARE(v.view->loadsStarted(), 2);
        QCOMPARE(albumCalls(*f.fixture.source), 2);
        QCOMPARE(v.data, QStringList{firstAlbum(f)});
    }

    void onlyTheCurrentRequestsResultShows_data()
    {
        QTest::addColumn<bool>("oldFails");
        QTest::newRow("the old load succeeds") << false;
        QTest::newRow("the old load fails") << true;
    }

    void onlyTheCurrentRequestsResultShows()
    {
        QFETCH(bool, oldFails);
        FixtureApp f;
        // The fixture fails an album id it does not hold.
        const QString oldId = oldFails ? QStringLiteral("no-such-album") : firstAlbum(f);
        f.fixture.source->hold();
        AlbumView v(*f, DataReq<>::album(f.fixture.sourceId(), oldId));
        QTRY_COMPARE(albumCalls(*f.fixture.source), 1);

        // Same source and key with other arguments: nothing changes.
        DataReq<AlbumPage> sameKey = DataReq<>::album(f.fixture.sourceId(), oldId);
        sameKey.params = Json{{"id", "other"}};
        QWidget* skeleton = v.view->body();
        v.view->setReq(sameKey);
        QCOMPARE(v.view->body(), skeleton);
        QVERIFY(v.view->req().params == DataReq<>::album(f.fixture.sourceId(), oldId).params);

        // A new request while the old load is in flight starts no second
        // load of the view's (the data layer may fetch it in the background).
        v.view->setReq(DataReq<>::album(f.fixture.sourceId(), secondAlbum(f)));
        QCOMPARE(v.view->loadsStarted(), 1);
        QVERIFY(v.view->loading());
        QCOMPARE(v.view->display(), LoadedView::Display::waiting);

        // The old answer ends the wait; the new request is loaded next and
        // is all the view ever shows.
        f.fixture.source->release();
        QTRY_COMPARE(v.view->display(), LoadedView::Display::data);
        // One more load at most: the new answer, fetched in the background,
        // may be decoded before the old one and need no load of the view's.
        QVERIFY(v.view->loadsStarted() <= 2);
        QCOMPARE(v.view->lastData()->album.id, secondAlbum(f));
        QCOMPARE(v.data, QStringList{secondAlbum(f)});
        QCOMPARE(v.view->error(), std::exception_ptr());
        QCOMPARE(v.pages, 1);
    }

    void survivesItsSourceGoingMidLoad()
    {
        FixtureApp f;
        f.fixture.source->hold();
        AlbumView v(*f, DataReq<>::album(f.fixture.sourceId(), firstAlbum(f)));
        QTRY_COMPARE(albumCalls(*f.fixture.source), 1);
        AppStateTestAccess access(*f);
        QCoro::Task<void> removal = access.sources.remove(f.fixture.sourceId());
        waitTask(std::move(removal));
        f.fixture.source->release();

        // The load ends; the next build finds no source and says so.
        QTRY_COMPARE(v.view->display(), LoadedView::Display::error);
        QCOMPARE(v.view->notice()->message(), QStringLiteral("Music source not found"));
        QVERIFY(v.view->notice()->actionButton());
        QCOMPARE(v.view->loadsStarted(), 2);
    }

    void aViewClosedMidLoadIsLeftAlone()
    {
        FixtureApp f;
        f.fixture.source->hold();
        auto v = std::make_unique<AlbumView>(*f, DataReq<>::album(f.fixture.sourceId(), firstAlbum(f)));
        QTRY_COMPARE(albumCalls(*f.fixture.source), 1);
        v.reset();
        f.fixture.source->release();
        // The data layer still stores the answer for the next view.
        DataReq<AlbumPage> req = DataReq<>::album(f.fixture.sourceId(), firstAlbum(f));
        QTRY_VERIFY(f->peekData(req).has_value());
        AlbumView again(*f, req);
        QCOMPARE(again.view->display(), LoadedView::Display::data);
        QCOMPARE(again.view->loadsStarted(), 0);
    }

    void errorText_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("text");
        const auto source = [](SourceErrorKind kind, const QString& message) {
            return std::make_exception_ptr(SourceError(kind, message));
        };
        QTest::newRow("sign-in, no message") << source(SourceErrorKind::signIn, {}) << "Sign in required";
        QTest::newRow("sign-in with a message") << source(SourceErrorKind::signIn, "Scan the code") << "Scan the code";
        QTest::newRow("failed, no message") << source(SourceErrorKind::failed, {}) << "Error (failed)";
        QTest::newRow("unavailable, no message") << source(SourceErrorKind::unavailable, {}) << "Error (unavailable)";
        QTest::newRow("a plug-in's message unchanged")
            << source(SourceErrorKind::failed, "<b>配信停止</b> 1/2") << "<b>配信停止</b> 1/2";
        QTest::newRow("another exception") << std::make_exception_ptr(std::runtime_error("disk full")) << "disk full";
    }

    void errorText()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, text);
        QCOMPARE(remote::errorText(error), text);
    }
};

QTEST_MAIN(TestLoaded)
#include "tst_loaded.moc"
