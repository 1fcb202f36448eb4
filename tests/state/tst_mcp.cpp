/*
 * Checks that the state starts the MCP server only when the saved preferences enable it, and that
 * updating the settings fills in a required token, hands the same settings to the running service
 * and stores them.
 */
#include <QTest>

#include "state/app_state.h"
#include "state/mcp_service.h"
#include "support/task_wait.h"
#include "support/temp_env.h"

class TestStateMcp : public QObject {
    Q_OBJECT

private slots:
    void savedSettingsStartTheServerOnlyWhenEnabled()
    {
        TempHome home;
        AppState off;
        waitTask(off.startMcpIfEnabled());
        QVERIFY(!off.hasMcp());
        off.dispose();

        // Saved before the second state is built, which then finds the server enabled and takes
        // port 20123 from here.
        AppState::_savePrefs(Json{{"mcp", {{"enabled", true}, {"port", 20123}}}});
        AppState on;
        waitTask(on.startMcpIfEnabled());
        QVERIFY(on.hasMcp());
        QCOMPARE(on.mcp().config().port, 20123);
        on.dispose();
    }

    void requiredTokenIsGeneratedStoredAndApplied()
    {
        TempHome home;
        AppState app;
        int notifications = 0;
        connect(&app, &AppState::mcpChanged, [&] { ++notifications; });
        McpConfig wanted;
        wanted.requireAuth = true;
        waitTask(app.updateMcpConfig(wanted));

        // The settings passed in had no token, so these 32 characters were generated.
        QCOMPARE(app.mcpConfig().token.size(), 32);
        QCOMPARE(app.mcp().config(), app.mcpConfig());
        QCOMPARE(McpConfig::fromJson(AppState::_prefs()["mcp"]), app.mcpConfig());
        QVERIFY(notifications >= 1);

        // A token the user set is kept.
        wanted.token = QStringLiteral("mine");
        waitTask(app.updateMcpConfig(wanted));
        QCOMPARE(app.mcpConfig().token, QStringLiteral("mine"));
        app.dispose();
    }
};

QTEST_GUILESS_MAIN(TestStateMcp)
#include "tst_mcp.moc"
