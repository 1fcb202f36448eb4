#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

#include "core/files.h"
#include "journeys/journey_input.h"
#include "journeys/journey_mcp.h"
#include "journeys/journey_music.h"
#include "journeys/journey_shots.h"
#include "journeys/journey_window.h"
#include "l10n/l10n.h"
#include "pages/library/album_shelf.h"
#include "pages/library/albums_body.h"
#include "pages/library/library_empty.h"
#include "pages/library/library_page.h"
#include "pages/library/shelf_item.h"
#include "pages/search/search_page.h"
#include "pages/settings/general_tab.h"
#include "pages/settings/mcp_tab.h"
#include "pages/settings/settings_controls.h"
#include "pages/settings/settings_page.h"
#include "pages/settings/storage_section.h"
#include "platform/folder_picker.h"
#include "shell/rail.h"
#include "shell/shell.h"
#include "support/mcp_fixture.h"
#include "support/menu_pick.h"
#include "ui/action_dialogs.h"
#include "ui/buttons.h"
#include "ui/cjk_breaks.h"
#include "ui/input_box.h"
#include "ui/mini_player.h"
#include "ui/mini_segments.h"
#include "ui/now_seg.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/toggle.h"

// A person who settles in: plays from the keyboard, switches pages with
// their shortcuts, reads the program in Japanese (down to the cache's
// confirmation, its title broken as Japanese is) and back in English, picks
// another accent, and lets an assistant drive playback over MCP while the
// window follows.

namespace {

constexpr int kSettingsLibraryWaitMs = 30000;

QString playingTitle(const AppState& app) { return app.queue().isEmpty() ? QString() : app.track().name; }

// The labels a person reads on the rail (as tips), the settings tabs and the
// player bar, in the order compared.
QStringList shownLabels(Shell* shell, SettingsPage* settings)
{
    QStringList labels;
    for (const QString& icon : {QStringLiteral("library"), QStringLiteral("search"), QStringLiteral("gear")})
        labels << shell->rail()->button(icon)->tooltip().value_or(QString());
    for (int i = 0; i < SettingsPage::kTabs; ++i) labels << settings->navEntry(i)->label();
    labels << shell->miniPlayer()->nowSeg()->tooltip().value_or(QString());
    return labels;
}

QStringList expectedLabels(const AppLocalizations& l)
{
    return {l.navLibrary(),      l.navSearch(),         l.navSettings(),   l.settingsGeneral(),   l.settingsShortcuts(),
            l.settingsPlugins(), QStringLiteral("MCP"), l.settingsAbout(), l.miniOpenNowPlaying()};
}

}  // namespace

class TestSettingsAndKeys : public QObject {
    Q_OBJECT

private slots:
    void settingsKeysAndAnAssistant()
    {
        journey::JourneyWindow run;
        const QString music = run.home().path() + QStringLiteral("/Music Library");
        QVERIFY(journey::writeJourneyMusic(music));
        // Cached pictures to clear.
        files::writeWhole(AppState::supportDir() + QStringLiteral("/cache/images/cached.bin"),
                          QByteArray(3 * 1024 * 1024, 'x'));
        QVERIFY(run.open());
        AppState& app = run.app();
        QWidget* window = run.window();
        Shell* shell = run.shell();
        journey::JourneyShots shots(QStringLiteral("settings_and_keys"), window);

        // The library from a picked folder, and its face-out album played
        // from the shelf's own play button.
        platform::setFolderPicker(
            [&](QWidget*, const QString&, std::function<void(QString)> chosen) { chosen(music); });
        library::LibraryEmpty* empty = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((empty = journey::findShown<library::LibraryEmpty>(
                                      window, [](auto* view) { return view->addFolderButton() != nullptr; })),
                                 journey::kStepWaitMs);
        QVERIFY(journey::clickOn(empty->addFolderButton()));
        library::AlbumsBody* albums = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(run.page<LibraryPage>() &&
                                     (albums = qobject_cast<library::AlbumsBody*>(run.page<LibraryPage>()->body())) &&
                                     albums->albums().size() == 2 && !app.scanning(),
                                 kSettingsLibraryWaitMs);
        library::ShelfItem* face = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(albums->settled() && (face = albums->shelf()->itemAt(albums->currentIndex())) &&
                                     face->playButton() && face->playButton()->isVisible(),
                                 journey::kStepWaitMs);
        const QString album = face->album().name;
        QVERIFY(journey::clickOn(face->playButton()));
        QTRY_VERIFY_WITH_TIMEOUT(app.playing(), journey::kStepWaitMs);
        QCOMPARE(app.track().album, album);
        MiniPlayer* bar = shell->miniPlayer();
        QTRY_COMPARE_WITH_TIMEOUT(bar->nowSeg()->name(), playingTitle(app), journey::kStepWaitMs);
        QVERIFY(!shots.take(QStringLiteral("playing-from-shelf")).isEmpty());

        // Space pauses and plays again; the bar's button follows.
        journey::pressKey(window, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(!app.playing(), journey::kStepWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bar->controlsSeg()->play()->icon(), QStringLiteral("play"), journey::kStepWaitMs);
        QVERIFY(!shots.take(QStringLiteral("paused-by-space")).isEmpty());
        journey::pressKey(window, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(app.playing(), journey::kStepWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bar->controlsSeg()->play()->icon(), QStringLiteral("pause"), journey::kStepWaitMs);

        // Ctrl+Right skips to the next track.
        const qint64 keyedFrom = app.index();
        QVERIFY(keyedFrom + 1 < app.queue().size());
        journey::pressKey(window, Qt::Key_Right, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(app.index(), keyedFrom + 1, journey::kStepWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bar->nowSeg()->name(), playingTitle(app), journey::kStepWaitMs);
        QVERIFY(!shots.take(QStringLiteral("next-by-key")).isEmpty());

        // With the local library the page keys are Ctrl+1 (library) and
        // Ctrl+2 (search); Ctrl+Comma opens the settings.
        journey::pressKey(window, Qt::Key_2, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(run.page<RemoteSearchPage>(), journey::kStepWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(shell->rail()->button(QStringLiteral("search"))->active(), journey::kStepWaitMs);
        QVERIFY(!shots.take(QStringLiteral("search-by-key")).isEmpty());
        // The search field takes the keys as the page opens: while typing
        // only Ctrl+F and Esc act, so Ctrl+1 leaves the page where it is and
        // the rail leads back to the library.
        auto* search = run.page<RemoteSearchPage>();
        QTRY_VERIFY_WITH_TIMEOUT(search->editor()->hasFocus(), journey::kStepWaitMs);
        journey::pressKey(window, Qt::Key_1, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QVERIFY(run.page<RemoteSearchPage>());
        QVERIFY(journey::clickOn(shell->rail()->button(QStringLiteral("library"))));
        QTRY_VERIFY_WITH_TIMEOUT(run.page<LibraryPage>(), journey::kStepWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(shell->rail()->button(QStringLiteral("library"))->active(), journey::kStepWaitMs);
        journey::pressKey(window, Qt::Key_Comma, Qt::ControlModifier);
        SettingsPage* settings = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((settings = run.page<SettingsPage>()), journey::kStepWaitMs);
        settings::GeneralTab* general = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (general = journey::findShown<settings::GeneralTab>(settings, [](auto*) { return true; })),
            journey::kStepWaitMs);
        QCOMPARE(shownLabels(shell, settings), expectedLabels(l10n::l10nForTag(QStringLiteral("en"))));
        QVERIFY(!shots.take(QStringLiteral("settings")).isEmpty());

        // Japanese from the language menu: the rail, the page and the player
        // bar read Japanese.
        QVERIFY(journey::clickOn(general->languageButton()));
        QVERIFY(chooseMenuEntry(QStringLiteral("日本語")));
        QTRY_COMPARE_WITH_TIMEOUT(app.lang(), QStringLiteral("ja"), journey::kStepWaitMs);
        const QStringList japanese = expectedLabels(l10n::l10nForTag(QStringLiteral("ja")));
        QTRY_COMPARE_WITH_TIMEOUT(shownLabels(shell, settings), japanese, journey::kStepWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(general->languageButton()->text(), QStringLiteral("日本語"), journey::kStepWaitMs);
        QVERIFY(!shots.take(QStringLiteral("japanese")).isEmpty());
        // The cache's confirmation: no character stands alone on the title's last line.
        QTRY_VERIFY_WITH_TIMEOUT(general->storage()->clearButton()->isEnabled(), journey::kStepWaitMs);
        QVERIFY(journey::clickOn(general->storage()->clearButton()));
        common::ActionDialog* confirm = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((confirm = common::openActionDialog()), journey::kStepWaitMs);
        const QStringList titleLines = theme::tx(confirm->accessibleName(), 20, theme::Ts().w(700),
                                                 theme::TxOptions(std::nullopt, Qt::AlignHCenter))
                                           .lines(common::ActionDialog::kWidth - 2 * common::ActionDialog::kInset);
        QVERIFY2(!theme::cjk_breaks::isLoneCharacter(titleLines.last()), qPrintable(titleLines.join(" | ")));
        QVERIFY(!shots.take(QStringLiteral("japanese-clear-cache")).isEmpty());
        journey::pressKey(window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!common::openActionDialog(), journey::kStepWaitMs);

        // And back to English.
        QVERIFY(journey::clickOn(general->languageButton()));
        QVERIFY(chooseMenuEntry(QStringLiteral("English")));
        QTRY_COMPARE_WITH_TIMEOUT(app.lang(), QStringLiteral("en"), journey::kStepWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(shownLabels(shell, settings), expectedLabels(l10n::l10nForTag(QStringLiteral("en"))),
                                  journey::kStepWaitMs);

        // Another accent: the swatch is ringed, and the player bar's lit
        // repeat button takes the colour.
        const int swatch = app.accentIndex() == 3 ? 1 : 3;
        QVERIFY(journey::clickOn(general->swatch(swatch)));
        QTRY_COMPARE_WITH_TIMEOUT(app.accentIndex(), swatch, journey::kStepWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(general->swatch(swatch)->selected(), journey::kStepWaitMs);
        QCOMPARE(theme::accent, QColor::fromRgba(theme::kSwatches[size_t(swatch)]));
        QVERIFY(app.repeat());
        QTRY_COMPARE_WITH_TIMEOUT(bar->repeatSeg()->color(), theme::accent, journey::kStepWaitMs);
        QVERIFY(!shots.take(QStringLiteral("accent")).isEmpty());

        // MCP: on a free port typed into its tab, then switched on.
        QVERIFY(journey::clickOn(settings->navEntry(3)));
        settings::McpTab* mcp = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((mcp = journey::findShown<settings::McpTab>(settings, [](auto*) { return true; })),
                                 journey::kStepWaitMs);
        const quint16 port = freeLoopbackPort();
        QVERIFY(journey::clickOn(mcp->portInput()));
        QTRY_VERIFY_WITH_TIMEOUT(mcp->portInput()->editor()->hasFocus(), journey::kStepWaitMs);
        mcp->portInput()->editor()->selectAll();
        journey::typeText(mcp->portInput()->editor(), QString::number(port));
        QVERIFY(journey::clickOn(mcp->applyButton()));
        QTRY_COMPARE_WITH_TIMEOUT(app.mcpConfig().port, int(port), journey::kStepWaitMs);
        QVERIFY(!mcp->enabledToggle()->value());
        QVERIFY(journey::clickOn(mcp->enabledToggle()));
        QTRY_VERIFY_WITH_TIMEOUT(mcp->enabledToggle()->value(), journey::kStepWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(mcp->statusLine()->status().kind == settings::McpStatus::Kind::running, 20000);
        QVERIFY(!shots.take(QStringLiteral("mcp-on")).isEmpty());

        // An assistant connects over HTTP, lists the tools, and pauses.
        journey::McpHttpClient assistant(port);
        QVERIFY2(assistant.initialize(), qPrintable(assistant.lastError()));
        const std::optional<Json> tools = assistant.request(QStringLiteral("tools/list"));
        QVERIFY2(tools, qPrintable(assistant.lastError()));
        QStringList names;
        for (const Json& tool : tools->value("tools", Json::array()))
            names << QString::fromStdString(tool.value("name", std::string()));
        QVERIFY2(names.contains(QStringLiteral("control_playback")), qPrintable(names.join(u',')));
        QTRY_VERIFY_WITH_TIMEOUT(mcp->statusLine()->status().sessions.value_or(0) >= 1, journey::kStepWaitMs);

        QVERIFY(app.playing());
        std::optional<Json> answer = assistant.callTool(QStringLiteral("control_playback"), Json{{"action", "pause"}});
        QVERIFY2(answer, qPrintable(assistant.lastError()));
        QTRY_VERIFY_WITH_TIMEOUT(!app.playing(), journey::kStepWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bar->controlsSeg()->play()->icon(), QStringLiteral("play"), journey::kStepWaitMs);
        QVERIFY(!shots.take(QStringLiteral("mcp-paused")).isEmpty());

        // It skips to the next track (the queue wraps, repeat being on),
        // which plays: the bar shows it, and the answer names it.
        QVERIFY(app.repeat());
        const qint64 pausedAt = app.index();
        const QString following = app.queue()[(pausedAt + 1) % app.queue().size()].name;
        answer = assistant.callTool(QStringLiteral("control_playback"), Json{{"action", "next"}});
        QVERIFY2(answer, qPrintable(assistant.lastError()));
        QTRY_COMPARE_WITH_TIMEOUT(playingTitle(app), following, journey::kStepWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bar->nowSeg()->name(), following, journey::kStepWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(app.playing(), journey::kStepWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(bar->controlsSeg()->play()->icon(), QStringLiteral("pause"), journey::kStepWaitMs);
        QVERIFY2(QString::fromStdString(answer->dump()).contains(following), answer->dump().c_str());
        QVERIFY(!shots.take(QStringLiteral("mcp-next")).isEmpty());

        // A bearer token is required from now on: the session without it is
        // turned away; the HTTP configuration copied from the tab (its
        // address and header) lets the assistant in again.
        QVERIFY(journey::clickOn(mcp->requireTokenToggle()));
        QTRY_VERIFY_WITH_TIMEOUT(mcp->tokenLine() && mcp->tokenLine()->isVisible() && !mcp->maskedToken().isEmpty(),
                                 journey::kStepWaitMs);
        QVERIFY(!assistant.request(QStringLiteral("tools/list")));
        QVERIFY2(assistant.lastError().startsWith(QStringLiteral("HTTP 401")), qPrintable(assistant.lastError()));
        QVERIFY(journey::clickOn(mcp->copyHttpButton()));
        const Json pasted = Json::parse(QGuiApplication::clipboard()->text().toStdString(), nullptr, false);
        QVERIFY2(!pasted.is_discarded(), qPrintable(QGuiApplication::clipboard()->text()));
        const Json server = pasted.value("mcpServers", Json::object()).value("melvanto", Json::object());
        const QUrl address(QString::fromStdString(server.value("url", std::string())));
        QCOMPARE(address.port(), int(port));
        const QString header =
            QString::fromStdString(server.value("headers", Json::object()).value("Authorization", std::string()));
        QVERIFY2(header.startsWith(QStringLiteral("Bearer ")), qPrintable(header));
        const QString token = header.mid(7);
        QVERIFY(!mcp->maskedToken().contains(token));
        journey::McpHttpClient trusted(quint16(address.port()), token);
        QVERIFY2(trusted.initialize(), qPrintable(trusted.lastError()));
        QVERIFY2(trusted.request(QStringLiteral("tools/list")), qPrintable(trusted.lastError()));
        QVERIFY(!shots.take(QStringLiteral("mcp-token")).isEmpty());

        // Nothing went wrong behind the screen.
        QVERIFY2(run.logErrors().isEmpty(), qPrintable(run.logErrors().join(u'\n')));
        QVERIFY(run.closeAndWait());
    }
};

QTEST_MAIN(TestSettingsAndKeys)
#include "tst_settings_and_keys.moc"
