/*
 * Starts the real application inside an engine window, with a temporary home, and closes it again.
 * The start is judged by the root view's type and the first log line, the shut-down by the loop's
 * exit code and a saved setting. The home is created before the window and so outlives it, which
 * lets the shut-down still write there.
 */
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/log.h"
#include "engine_window.h"
#include "shell/melvanto.h"
#include "support/app_state_test_access.h"
#include "support/temp_env.h"

// The program's own start: the engine runs the application's entry function,
// whose root view owns the state, and closing the window shuts it down.
class TestProgramStart : public QObject {
    Q_OBJECT

private slots:
    // Runs after a failed test as well, so the log is not left open for the next one.
    void cleanup() { AppLog::close(); }

    void entryFunctionStartsTheRootViewAndCloseDisposesIt()
    {
        TempHome home;
        QTemporaryDir assets;
        // No entry function is set here, so the project's default one has to bring up the
        // application.
        EngineProject project;
        project.assetsPath = assets.path();
        project.entrypointArgs = {"--ignored"};

        runner::EngineWindow window(std::move(project));
        QVERIFY(window.open(QStringLiteral("Melvanto"), QPoint(10, 10), QSize(1440, 900)));
        window.setExitOnClose(true);
        auto* root = qobject_cast<Melvanto*>(window.controller()->view()->rootView());
        QVERIFY(root);
        QTRY_VERIFY(window.isVisible());

        QFile log(home.supportDir() + QStringLiteral("/logs/app.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString firstLine = QString::fromUtf8(log.readLine()).trimmed();
        static const QRegularExpression expected(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT[\\d:.]+ I Melvanto 3\\.0\\.0 启动（linux .+）$"));
        QVERIFY2(expected.match(firstLine).hasMatch(), qPrintable(firstLine));

        // A volume change still waiting for its save is written at shut-down.
        internals(root->app()).volume = 0.4;
        // Marks a save as pending; the close is queued right after, so the write should come from
        // shut-down.
        internals(root->app()).volumeSaveTimer.start();

        QEventLoop loop;
        QTimer::singleShot(0, &window, &QWidget::close);
        QTimer::singleShot(5000, &loop, [&loop] { loop.exit(2); });
        QCOMPARE(loop.exec(), 0);
        QVERIFY(!window.controller());
        // The fallback 0.0 differs from 0.4, so a lost save cannot pass.
        QCOMPARE(AppState::_prefs().value("volume", 0.0), 0.4);
    }
};

QTEST_MAIN(TestProgramStart)
#include "tst_program_start.moc"
