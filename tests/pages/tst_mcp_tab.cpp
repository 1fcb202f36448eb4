/*
 * Drives the settings page with simulated clicks and key strokes and checks what the MCP tab
 * shows, stores and copies. A test calls makePage(), which builds the app state with a real
 * McpServer behind it and shows the page in an active window; click() and typePort() then change
 * settings, and the results are read back through tab(), app().mcpConfig() and server(). One test
 * goes further and talks to the started server over loopback HTTP, using only what the copied
 * snippet says. Saving, starting and painting may finish later, so those results are polled with
 * the QTRY macros. init() must fix the clock, the remembered tab and the language before a page
 * exists, and cleanup() takes things down in the opposite direction.
 */
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QUrl>

#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "mcp/endpoint_client.h"
#include "mcp/mcp_server.h"
#include "pages/settings/mcp_tab.h"
#include "pages/settings/settings_page.h"
#include "pages/settings/settings_tab.h"
#include "pages/settings/theme_settings_tokens.h"
#include "support/mcp_fixture.h"
#include "support/task_wait.h"
#include "support/toast_recorder.h"
#include "support/view_fixture.h"
#include "ui/buttons.h"
#include "ui/input_box.h"
#include "ui/motion.h"
#include "ui/toggle.h"

using settings::McpStatus;
using settings::McpTab;

namespace {

// The middle of a masked token is eight bullets whatever the token's length, so the mask does not
// tell how long it is.
const QString kBullets = QString(8, QChar(0x2022));

// Every message the program logs while it lives.
class LogRecorder {
public:
    LogRecorder()
    {
        // Set before the handler is installed, so the first message already finds its recorder.
        // The handler has to be a plain function pointer, so the lambda captures nothing and
        // reaches the recorder through this static.
        current = this;
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (current) current->messages << text;
            // Passes the message on, so the test's normal log output still appears. previous_ is
            // null until qInstallMessageHandler returns, hence the check.
            if (current && current->previous_) current->previous_(type, context, text);
        });
    }
    ~LogRecorder()
    {
        // The old handler goes back first: with current cleared before that, a message in between
        // would reach neither the recorder nor the log.
        qInstallMessageHandler(previous_);
        current = nullptr;
    }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    QStringList messages;

private:
    // Shared by the whole program, so one recorder may live at a time; a second one would take
    // over the messages and leave null behind when it ends.
    static inline LogRecorder* current = nullptr;
    QtMessageHandler previous_ = nullptr;
};

// With exceptions off, text that is not JSON gives a discarded value instead of throwing out of
// the test.
Json parsed(const QString& text) { return Json::parse(text.toStdString(), nullptr, false); }

// A value that is not a string gives an empty QString, so the comparison fails with a readable
// difference where get() would throw.
QString str(const Json& value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

}  // namespace

// The settings page on its MCP tab over the view fixture's state, with the
// program's real MCP server behind AppState::mcp.
class TestMcpTab : public QObject {
    Q_OBJECT

private:
    motion::ManualClock clock_;
    // Must outlive window_, because the page is built over a reference to this state.
    std::unique_ptr<FixtureApp> app_;
    std::unique_ptr<QWidget> window_;
    // Owned by window_ as its Qt child, so it dangles once window_ is reset.
    SettingsPage* page_ = nullptr;

    AppState& app() { return **app_; }
    // Null when the page shows a tab of another type; makePage() checks this once for the tests.
    McpTab* tab() const { return qobject_cast<McpTab*>(page_->content()); }
    // The cast holds because makePage() passes McpServer::factory() as the maker of the service.
    McpServer& server() { return static_cast<McpServer&>(app().mcp()); }

    // Keeps an existing app_, so a test can drop the window and build a second page over the same
    // settings. A failed QVERIFY in here returns from this helper alone; the test that called it
    // goes on.
    void makePage()
    {
        if (!app_) {
            AppStateOptions options;
            options.makeMcp = McpServer::factory();
            app_ = std::make_unique<FixtureApp>(std::move(options));
        }
        window_ = std::make_unique<QWidget>();
        window_->resize(1280, 900);
        page_ = new SettingsPage(app(), window_.get());
        page_->setGeometry(window_->rect());
        window_->show();
        // A widget has keyboard focus only in the active window, and typePort() waits for that
        // focus.
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QVERIFY(tab());
    }

    void click(QWidget* target)
    {
        QVERIFY(target);
        QVERIFY(target->isVisible());
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        // Runs what the click queued, so the caller can look at the result of direct changes at
        // once.
        QCoreApplication::processEvents();
    }

    // Clicks into the port input, replaces its text and presses Enter.
    void typePort(const QString& text)
    {
        QLineEdit* editor = tab()->portInput()->editor();
        click(editor);
        QTRY_VERIFY(editor->hasFocus());
        // Select all and Delete clear the field even when the new text is empty; then keyClicks()
        // types nothing and Enter submits an empty entry.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    // Reads one pixel of the painted status line, 4 px from the left at half its height. The
    // grabbed image is in device pixels, so at a ratio of 2 and a height of 20 it reads pixel (8,
    // 20).
    QColor statusDot()
    {
        const QImage shot = tab()->statusLine()->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        return QColor(shot.pixel(int(4 * ratio), int(tab()->statusLine()->height() / 2 * ratio)));
    }

private slots:
    void init()
    {
        motion::setClock(&clock_);
        // Picks the tab the next SettingsPage opens on; makePage() fails if tab 3 is not the MCP
        // tab.
        settings::rememberTab(3);
        // The tests compare English texts, so the language must not come from the machine they run
        // on.
        l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    }

    void cleanup()
    {
        // The window goes before the state its page refers to, and the clock is taken away after
        // both.
        window_.reset();
        page_ = nullptr;
        app_.reset();
        motion::setClock(nullptr);
        settings::rememberTab(0);
        // Lets events that are still queued run here and not in the next test.
        QTest::qWait(0);
    }

    // A client set up from the copied snippet reaches the server the tab
    // turned on; the token it needs is never shown whole nor logged.
    void theCopiedSnippetReachesTheServerTheTabStarted()
    {
        // Made before the page, so messages from the server's creation are searched for the token
        // as well.
        LogRecorder log;
        ToastRecorder toasts;
        makePage();
        QCOMPARE(tab()->statusLine()->status().text, QStringLiteral("Stopped"));
        QCOMPARE(tab()->portInput()->text(), QStringLiteral("18888"));

        const quint16 port = freeLoopbackPort();
        typePort(QString::number(port));
        QTRY_COMPARE(toasts.texts, QStringList{QStringLiteral("Port updated to %1").arg(port)});
        QCOMPARE(app().mcpConfig().port, int(port));

        // The token is asked for before the server is turned on, so the server starts with it.
        // Switching the toggle on also creates the token that the next line reads.
        click(tab()->requireTokenToggle());
        const QString token = app().mcpConfig().token;
        QCOMPARE(token.size(), 32);
        QVERIFY(tab()->tokenLine()->isVisible());
        QCOMPARE(tab()->maskedToken(), token.left(8) + kBullets + token.right(4));

        click(tab()->enabledToggle());
        const QString endpoint = QStringLiteral("http://127.0.0.1:%1/mcp").arg(port);
        QTRY_COMPARE(tab()->statusLine()->status().text, QStringLiteral("Running · ") + endpoint);
        QCOMPARE(tab()->statusLine()->sessionsText(), QStringLiteral("0 sessions"));
        // Red and green may differ by up to 7 from the theme colour, which leaves room for
        // smoothing at the dot's edge.
        QTRY_VERIFY(qAbs(statusDot().green() - theme::settings::statusOn.green()) < 8 &&
                    qAbs(statusDot().red() - theme::settings::statusOn.red()) < 8);

        // The boxes show the snippets with the token masked.
        for (const auto* box : {tab()->httpSnippet(), tab()->stdioSnippet()}) {
            QVERIFY(!box->text().contains(token));
            QVERIFY(box->text().contains(tab()->maskedToken()));
        }

        // The clipboard gets the full token although the box beside the button shows the masked
        // one. From here on the address and the header come from the copied text, as a client
        // would take them.
        click(tab()->copyHttpButton());
        QCOMPARE(toasts.texts.last(), QStringLiteral("Copied Streamable HTTP config"));
        const Json snippet = parsed(QGuiApplication::clipboard()->text());
        const Json& entry = snippet["mcpServers"]["melvanto"];
        const QUrl url(str(entry["url"]));
        const QByteArray authorization = str(entry["headers"]["Authorization"]).toUtf8();
        QCOMPARE(url.toString(), endpoint);
        QCOMPARE(authorization, "Bearer " + token.toUtf8());

        HeaderList headers = kJson;
        headers.append({"Authorization", authorization});
        const HttpAnswer initialized =
            exchange(quint16(url.port()), "POST", url.path().toUtf8(), headers, initializeBody());
        QCOMPARE(initialized.status, 200);
        // The server names the session in its answer to initialize; the next request has to send
        // that id back.
        const QByteArray session = initialized.headers.value("mcp-session-id");
        QVERIFY(!session.isEmpty());
        // The client's session shows without anything done in the tab.
        QTRY_COMPARE(tab()->statusLine()->sessionsText(), QStringLiteral("1 sessions"));

        headers.append({"Mcp-Session-Id", session});
        const HttpAnswer listed = exchange(quint16(url.port()), "POST", url.path().toUtf8(), headers,
                                           R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})");
        QCOMPARE(listed.status, 200);
        const Json tools = listed.json()["result"]["tools"];
        QVERIFY(tools.is_array());
        // The server lists two tools more than the core count holds.
        QCOMPARE(int(tools.size()), server().toolCounts().core + 2);

        // The same call without the two headers appended above is turned away with 401.
        const HttpAnswer refused = exchange(quint16(url.port()), "POST", url.path().toUtf8(), kJson,
                                            R"({"jsonrpc":"2.0","id":3,"method":"tools/list"})");
        QCOMPARE(refused.status, 401);

        // The configured port again: no toast, and no restart (that would end the session).
        QSignalSpy stops(&server(), &McpService::stopped);
        const int shown = int(toasts.texts.size());
        typePort(QStringLiteral(" %1 ").arg(port));
        // Something that must not happen cannot be polled for, so the test waits a fixed time
        // before it looks.
        QTest::qWait(50);
        QCOMPARE(toasts.texts.size(), shown);
        QCOMPARE(stops.count(), 0);
        QCOMPARE(server().sessionCount(), 1);

        // Checked last, to cover the start, the requests and the refused call; a failure prints
        // the message at fault.
        for (const QString& message : log.messages) QVERIFY2(!message.contains(token), qPrintable(message));
    }

    void aTakenPortShowsTheServersError()
    {
        QTcpServer taken;
        // Port 0 lets the system choose a free port, and the listening socket keeps it occupied
        // until the test ends.
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        makePage();
        typePort(QString::number(taken.serverPort()));
        click(tab()->enabledToggle());
        QTRY_COMPARE(tab()->statusLine()->status().kind, McpStatus::Kind::failed);
        const QString text = tab()->statusLine()->status().text;
        QVERIFY2(text.startsWith(QStringLiteral("Failed to start on port %1: ").arg(taken.serverPort())),
                 qPrintable(text));
        // 12345 stands for a five-digit port: a longer text means that a reason follows the
        // prefix.
        QVERIFY(text.size() > QStringLiteral("Failed to start on port 12345: ").size());
        // A failed server shows no session text at all, unlike a running one with "0 sessions".
        QCOMPARE(tab()->statusLine()->sessionsText(), QString());
        QTRY_VERIFY(qAbs(statusDot().red() - theme::settings::statusError.red()) < 8 &&
                    qAbs(statusDot().green() - theme::settings::statusError.green()) < 8);
        // The setting stays stored.
        QCOMPARE(app().mcpConfig().port, int(taken.serverPort()));
        QVERIFY(app().mcpConfig().enabled);
        // The file may be read only after the write has finished.
        QVERIFY(app_->home.prefsWritten());
        QFile prefs(app_->home.supportDir() + "/prefs.json");
        QVERIFY(prefs.open(QIODevice::ReadOnly));
        const Json saved = Json::parse(prefs.readAll().toStdString(), nullptr, false);
        QCOMPARE(saved["mcp"]["port"].get<int>(), int(taken.serverPort()));

        // Turning the setting off also clears the failure.
        click(tab()->enabledToggle());
        QTRY_COMPARE(tab()->statusLine()->status().text, QStringLiteral("Stopped"));
    }

    void portInput_data()
    {
        // "port" is the configured port expected after the entry, and 18888, the default, means it
        // was refused or unchanged. An empty "toast" means that none may appear.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("toast");
        const QString range = QStringLiteral("Port must be between 1024 and 65535");
        QTest::newRow("below the range") << "80" << 18888 << range;
        QTest::newRow("just below") << "1023" << 18888 << range;
        QTest::newRow("just above") << "65536" << 18888 << range;
        QTest::newRow("negative") << "-19000" << 18888 << range;
        QTest::newRow("not a number") << "19k" << 18888 << range;
        QTest::newRow("empty") << "" << 18888 << range;
        // Too large for any integer type, so it must be refused and not wrap round to a port that
        // looks valid.
        QTest::newRow("a huge number") << "99999999999999999999" << 18888 << range;
        QTest::newRow("the lowest") << "1024" << 1024 << "Port updated to 1024";
        QTest::newRow("the highest") << "65535" << 65535 << "Port updated to 65535";
        QTest::newRow("white space around") << " 19000 " << 19000 << "Port updated to 19000";
        QTest::newRow("a sign") << "+19000" << 19000 << "Port updated to 19000";
        // 0x4A38 is 16384 + 2560 + 56 = 19000, so a prefix for another base is accepted.
        QTest::newRow("hexadecimal") << "0x4A38" << 19000 << "Port updated to 19000";
        QTest::newRow("the configured port") << "18888" << 18888 << "";
    }

    void portInput()
    {
        QFETCH(QString, typed);
        QFETCH(int, port);
        QFETCH(QString, toast);
        ToastRecorder toasts;
        makePage();
        typePort(typed);
        if (toast.isEmpty()) {
            QTest::qWait(50);
            QVERIFY(toasts.texts.isEmpty());
        } else {
            QTRY_COMPARE(toasts.texts, QStringList{toast});
        }
        QCOMPARE(app().mcpConfig().port, port);
        // A refused entry puts the configured port back.
        if (port == 18888) QCOMPARE(tab()->portInput()->text(), QStringLiteral("18888"));
    }

    void theInputFollowsTheSettingsOnlyWhenNotTyping()
    {
        makePage();
        QLineEdit* editor = tab()->portInput()->editor();
        click(editor);
        QTRY_VERIFY(editor->hasFocus());
        QTest::keyClick(editor, Qt::Key_End);
        // Leaves "188882" in the field without submitting it.
        QTest::keyClicks(editor, "2");
        // The setting changes under a focused field; the half-typed text must survive.
        waitTask(app().updateMcpConfig(app().mcpConfig().copyWith({.port = 20000})));
        QCoreApplication::processEvents();
        QCOMPARE(editor->text(), QStringLiteral("188882"));

        // Without focus, the next change of the setting replaces the text.
        editor->clearFocus();
        waitTask(app().updateMcpConfig(app().mcpConfig().copyWith({.port = 20001})));
        QTRY_COMPARE(editor->text(), QStringLiteral("20001"));

        // A new tab shows the configured port.
        window_.reset();
        // app_ is still there, so the new page reads 20001 from the state and not the default.
        makePage();
        QCOMPARE(tab()->portInput()->text(), QStringLiteral("20001"));
    }

    void theTokenIsMaskedCopiedAndReset()
    {
        ToastRecorder toasts;
        makePage();
        QVERIFY(!tab()->tokenLine()->isVisible());
        click(tab()->requireTokenToggle());
        const QString first = app().mcpConfig().token;
        // 32 lowercase hexadecimal digits.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(first).hasMatch());
        QVERIFY(tab()->tokenLine()->isVisible());

        click(tab()->copyTokenButton());
        QCOMPARE(QGuiApplication::clipboard()->text(), first);
        QCOMPARE(toasts.texts.last(), QStringLiteral("Copied Bearer Token"));

        const QString maskedBefore = tab()->maskedToken();
        click(tab()->resetTokenButton());
        const QString second = app().mcpConfig().token;
        QVERIFY(second != first);
        QCOMPARE(second.size(), 32);
        QVERIFY(tab()->maskedToken() != maskedBefore);
        // Copied again after the reset, to show that the snippet is built from the new token.
        click(tab()->copyHttpButton());
        QCOMPARE(
            str(parsed(QGuiApplication::clipboard()->text())["mcpServers"]["melvanto"]["headers"]["Authorization"]),
            "Bearer " + second);
        click(tab()->copyStdioButton());
        QCOMPARE(toasts.texts.last(), QStringLiteral("Copied Stdio bridge config"));
        const Json args = parsed(QGuiApplication::clipboard()->text())["mcpServers"]["melvanto"]["args"];
        // The token follows its flag as the last two arguments.
        QCOMPARE(str(args[args.size() - 2]), QStringLiteral("--token"));
        QCOMPARE(str(args[args.size() - 1]), second);

        // Off: the line and the token's parts of the snippets go; the token stays stored.
        click(tab()->requireTokenToggle());
        QVERIFY(!tab()->tokenLine()->isVisible());
        QVERIFY(!tab()->httpSnippet()->text().contains(QStringLiteral("headers")));
        QVERIFY(!tab()->stdioSnippet()->text().contains(QStringLiteral("--token")));
        QCOMPARE(app().mcpConfig().token, second);
    }

    void mask_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("masked");
        // Twelve characters is the shortest token shown in parts, 8 and 4; with eleven or none,
        // the bullets stand alone.
        QTest::newRow("generated") << "0123456789abcdef0123456789abcdef"
                                   << "01234567" + kBullets + "cdef";
        QTest::newRow("twelve") << "abcdefghijkl"
                                << "abcdefgh" + kBullets + "ijkl";
        // Shorter: the first 8 and last 4 would show all of it.
        QTest::newRow("short") << "abcdefghijk" << kBullets;
        QTest::newRow("empty") << "" << kBullets;
    }

    void mask()
    {
        QFETCH(QString, token);
        QFETCH(QString, masked);
        QCOMPARE(McpTab::maskToken(token), masked);
    }

    // The hint counts what the server would list; read-only mode takes away
    // the tools that change data.
    void theHintCountsTheToolsOfTheModes()
    {
        makePage();
        // Taken before a toggle is touched, as the base for the later numbers.
        const McpToolCounts lazy = server().toolCounts();
        QVERIFY(lazy.core > 0 && lazy.lazy > 0);
        QCOMPARE(tab()->lazyHint(), QStringLiteral("Initially exposes %1 core tools + %2 extended tools on demand")
                                        .arg(lazy.core)
                                        .arg(lazy.lazy));

        click(tab()->lazyToggle());
        QCOMPARE(tab()->lazyHint(),
                 QStringLiteral("Exposes all %1 tools supported by the current source").arg(lazy.core + lazy.lazy));

        // Counts the tools read-only mode should remove: those that change data, are not marked
        // meta and are available under the present settings. This must happen before the toggle is
        // clicked, as availability depends on the configuration. With 10 core, 30 lazy and 12
        // acting tools, the hint would go from 40 to 28.
        int acting = 0;
        for (const McpTool& tool : server().registry().tools())
            if (!tool.meta && tool.mutatesData && server().registry().isAvailable(tool, app(), app().mcpConfig()))
                ++acting;
        // With none to remove, the last comparison would pass without read-only mode doing
        // anything.
        QVERIFY(acting > 0);
        click(tab()->readOnlyToggle());
        QTRY_COMPARE(
            tab()->lazyHint(),
            QStringLiteral("Exposes all %1 tools supported by the current source").arg(lazy.core + lazy.lazy - acting));
    }
};

QTEST_MAIN(TestMcpTab)
#include "tst_mcp_tab.moc"
