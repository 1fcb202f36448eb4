/*
 * Feeds application state changes to a bare listener and to a whole root view by emitting the
 * application's own signal, so no window has to lose focus. The first test counts resumes over a
 * table of state sequences. The second puts a plug-in and its library into the root's state, opens
 * a library route, and counts the plug-in's raw calls after leaving and after returning.
 */
#include <QGuiApplication>
#include <QTest>

#include "plugin/plugin_language.h"
#include "shell/app_lifecycle.h"
#include "shell/melvanto.h"
#include "support/app_state_test_access.h"
#include "support/catalogue_plugin.h"
#include "support/fake_clock.h"
#include "support/temp_env.h"

using namespace std::chrono_literals;

// The return of the application to the foreground, and what the root view
// does with it.

namespace {

void becomes(Qt::ApplicationState state) { emit qGuiApp->applicationStateChanged(state); }

}  // namespace

class TestAppLifecycle : public QObject {
    Q_OBJECT

private slots:
    // Only turning active after being something else counts as a return.
    void resumesWhenTurningActive_data()
    {
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<int>("resumes");

        QTest::newRow("away and back") << QList<int>{Qt::ApplicationInactive, Qt::ApplicationActive} << 1;
        QTest::newRow("hidden and back twice")
            << QList<int>{Qt::ApplicationHidden, Qt::ApplicationActive, Qt::ApplicationSuspended, Qt::ApplicationActive}
            << 2;
        // The first Active follows the Inactive sent before the listener exists, so it counts. The
        // second follows Active and does not, which leaves 1.
        QTest::newRow("active again") << QList<int>{Qt::ApplicationActive, Qt::ApplicationActive} << 1;
        QTest::newRow("never back") << QList<int>{Qt::ApplicationInactive, Qt::ApplicationHidden} << 0;
    }
    void resumesWhenTurningActive()
    {
        QFETCH(QList<int>, states);
        becomes(Qt::ApplicationInactive);
        int resumes = 0;
        AppLifecycleListener listener([&resumes] { ++resumes; });
        for (int state : states) becomes(Qt::ApplicationState(state));
        QTEST(resumes, "resumes");
    }

    // The root view's listener refreshes a shown plug-in library on return.
    void rootRefreshesTheShownLibraryOnReturn()
    {
        TempHome home;
        plugin::setPluginLanguage(QStringLiteral("en"));
        FakeClock clock{QDateTime::currentDateTimeUtc()};
        AppStateOptions options;
        options.clock = clock.fn();
        becomes(Qt::ApplicationActive);
        Melvanto root(options);
        AppState& app = root.app();
        auto plugin = std::make_shared<CataloguePlugin>(QStringLiteral("demo"), QSet<QString>{"library"});
        internals(app).sources.add(plugin);
        internals(app)._sourceId = QStringLiteral("demo");
        app.go(QStringLiteral("/library/1"));
        // The library is stamped 60 s before the fake clock's now, so at the return it is already
        // a minute old.
        internals(app)._libraries.insert(QStringLiteral("demo"),
                                         std::make_shared<SourceLibrary>(clock.now.addSecs(-60)));

        becomes(Qt::ApplicationInactive);
        // Leaving alone must call nothing. The three calls belong to the return, and they are
        // waited for because they may arrive through the event loop.
        QVERIFY(plugin->rawCalls.isEmpty());
        becomes(Qt::ApplicationActive);
        QTRY_COMPARE(plugin->rawCalls.size(), 3);
        root.dispose();
    }
};

QTEST_MAIN(TestAppLifecycle)
#include "tst_app_lifecycle.moc"
