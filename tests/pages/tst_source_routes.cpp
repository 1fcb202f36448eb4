/*
 * Opens a page for a source that the application state does not hold yet, then registers that
 * source and watches the same page change. One fixture supplies the state, the other the source
 * held back until the middle of the test. The test makes the page once and does not rebuild it, so
 * the switch has to come from the page reacting to the notification for StateArea::sources.
 */
#include <QTest>

#include "l10n/l10n.h"
#include "pages/common/loaded_view.h"
#include "pages/common/notice.h"
#include "pages/remote/missing_source.h"
#include "shell/page_host.h"
#include "state/app_state.h"
#include "state/routes.h"
#include "support/app_state_test_access.h"
#include "support/view_fixture.h"
#include "ui/buttons.h"

// The album, artist and playlist routes of a source alike: while their source
// is not registered (the plug-ins still loading or loaded without it) each
// shows the back button over the missing plug-in notice, and starts no load;
// the source that registers later replaces the notice by the loaded page.

class TestSourceRoutes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    }

    void aSourceNotRegisteredShowsTheNoticeUntilItArrives_data()
    {
        // Three kinds with two plug-in states each give six rows.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("pluginsLoaded");
        for (const char* kind : {"album", "artist", "playlist"}) {
            QTest::addRow("%s, plug-ins loading", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s, plug-ins loaded", kind) << QString::fromLatin1(kind) << true;
        }
    }

    void aSourceNotRegisteredShowsTheNoticeUntilItArrives()
    {
        QFETCH(QString, kind);
        QFETCH(bool, pluginsLoaded);
        FixtureApp f;
        ViewFixture later(QStringLiteral("later"));
        AppStateTestAccess(*f).pluginsLoaded = pluginsLoaded;
        // The id comes from the catalogue of the held-back source, so the load that starts after
        // registration asks for something that source has.
        const QString id = kind == QLatin1String("album")    ? later.catalogue().albumIds().value(0)
                           : kind == QLatin1String("artist") ? later.catalogue().artistIds().value(0)
                                                             : later.catalogue().playlistIds().value(0);

        // Declared after both fixtures, the window and the page it owns are destroyed before the
        // state they use.
        QWidget window;
        window.resize(1280, 800);
        auto* page = PageHost::makePage(*f, PageHost::routeOf(*f, Route::remoteNamed(kind, later.sourceId(), id)));
        page->setParent(&window);
        page->setGeometry(window.rect());
        window.show();

        auto* missing = page->findChild<remote::MissingSource*>();
        QVERIFY(missing);
        QVERIFY(missing->isVisible());
        QCOMPARE(missing->notice()->message(), l10n::L().remotePluginMissing(QStringLiteral("later")));
        QVERIFY(missing->backButton()->isVisible());
        QVERIFY(!page->findChild<LoadedView*>());
        QVERIFY(later.source->calls.isEmpty());

        AppStateTestAccess(*f).sources.add(servedSource(later));
        // Sent after the source is in the list, so that a listener looking it up now finds it.
        f->notifyListeners(StateArea::sources);
        QTRY_VERIFY(page->findChild<LoadedView*>());
        QTRY_VERIFY(!page->findChild<remote::MissingSource*>());
        auto* loaded = page->findChild<LoadedView*>();
        QTRY_COMPARE(loaded->display(), LoadedView::Display::data);
        QVERIFY(loaded->body()->isVisible());
    }
};

QTEST_MAIN(TestSourceRoutes)
#include "tst_source_routes.moc"
