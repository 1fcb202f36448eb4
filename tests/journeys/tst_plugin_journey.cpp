// A person's way through a music server plug-in, in the real program: it is
// installed from a folder on disk through the install dialog, chosen in the
// source switcher, browsed, searched, played (the audio comes from a server
// on 127.0.0.1 through the plug-in's worker and libmpv), liked, its album and
// artist opened, its QR sign-in started and cancelled, and switched off,
// which brings the local library back.
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "core/files.h"
#include "journeys/journey_input.h"
#include "journeys/journey_plugin_server.h"
#include "journeys/journey_plugin_steps.h"
#include "journeys/journey_shots.h"
#include "journeys/journey_window.h"
#include "l10n/l10n.h"
#include "pages/album/album_page.h"
#include "pages/album/album_tracks.h"
#include "pages/album/artist_line.h"
#include "pages/library/library_page.h"
#include "pages/plugin_install/install_steps.h"
#include "pages/plugins/plugin_card.h"
#include "pages/remote/remote_artist_page.h"
#include "pages/search/result_songs.h"
#include "pages/search/search_page.h"
#include "pages/settings/plugins_tab.h"
#include "pages/sign_in/sign_in_prompt_layer.h"
#include "pages/source/source_card.h"
#include "pages/source/track_list.h"
#include "pages/source_switcher/source_switcher.h"
#include "platform/folder_picker.h"
#include "shell/rail.h"
#include "support/fixture_local_music.h"
#include "support/plugin_fixture.h"
#include "support/toast_recorder.h"
#include "ui/buttons.h"
#include "ui/heart_button.h"
#include "ui/mini_player.h"
#include "ui/now_seg.h"

using journey::findShown;

namespace {

// In milliseconds, and only an upper bound: the QTRY macros go on as soon as their condition
// holds, so a passing run does not sit out the 30 seconds.
constexpr int kPluginJourneyWait = 30000;

// The fixture plug-in, copied to a folder of the person's own and pointed at
// the test's server, as a download of it would be.
QString preparedShoreline(const QString& into, const QString& server)
{
    const QString folder = copyFixturePlugin(QStringLiteral("shoreline"), into);
    Json manifest = json::parse(files::readAll(folder + QStringLiteral("/plugin.json")));
    // The server's address goes into the default of the first setting, so this relies on that
    // setting staying at index 0 in the fixture's manifest.
    manifest["settings"][0]["default"] = json::toStd(server);
    // Only the copy is rewritten. It has to be complete before the folder is handed to the install
    // dialog.
    files::writeWhole(folder + QStringLiteral("/plugin.json"), QByteArray::fromStdString(json::dump(manifest)));
    return folder;
}

// The predicate accepts whatever view of type T is found, so this suits types the window shows
// once. A null result means none is shown, and the journey also uses that to wait for a dialog to
// go away.
template <typename T>
T* shownOne(QWidget* window)
{
    return findShown<T>(window, [](auto*) { return true; });
}

// Matches the whole name, case included. Callers repeat the call inside a QTRY macro until the row
// has been filled in.
remote::TrackRow* trackRow(QWidget* window, const QString& name)
{
    return findShown<remote::TrackRow>(window, [&](remote::TrackRow* row) { return row->track().name == name; });
}

remote::Card* albumCard(QWidget* window, const QString& title)
{
    return findShown<remote::Card>(window, [&](remote::Card* card) { return card->title() == title; });
}

}  // namespace

// The whole journey is one slot because each stage starts from what the one before it left: the
// installed plug-in, the chosen source, the playing track. A failed check returns from the slot,
// so later stages never run on a state that was not reached.
class TestPluginJourney : public QObject {
    Q_OBJECT

private slots:
    void aMusicServerPluginFromInstallToSwitchedOff()
    {
        // The server and the download folder are declared before the window. Locals are destroyed
        // in reverse order, so even when a check fails early the program goes down while both
        // still exist.
        journey::ShorelineServer server;
        QTemporaryDir downloads;
        QVERIFY(downloads.isValid());
        journey::JourneyWindow run;
        // A small library in the music folder, which the first start scans.
        QVERIFY(view_fixture::writeLocalMusic(run.home().path() + QStringLiteral("/home/Music")));
        const QString folder = preparedShoreline(downloads.path(), server.url());
        // The desktop's folder dialog is not drivable here: the person's
        // choice in it is the plug-in's folder.
        int pickerAsked = 0;
        // The replacement answers at once, inside the call, instead of opening a dialog. It has to
        // be in place before the folder link is clicked.
        platform::setFolderPicker([&](QWidget*, const QString&, std::function<void(QString)> chosen) {
            ++pickerAsked;
            chosen(folder);
        });
        QVERIFY(run.open());
        QWidget* window = run.window();
        journey::JourneyShots shots(QStringLiteral("plugin"), window);
        // Created before the first action, so that it is listening during the whole journey; what
        // it gathered is checked at the end.
        ToastRecorder toasts;

        // ---- Settings, Plugins: nothing installed yet.
        QVERIFY(journey::openPluginsTab(window));
        // Compares the complete list, order included, so a plug-in card left from elsewhere would
        // fail here and not blur the later check for the installed one.
        QTRY_COMPARE_WITH_TIMEOUT(journey::pluginCardKeys(window), (QStringList{"local", "empty"}), kPluginJourneyWait);
        // An empty result from take counts as a failure, here and at each later stage, so a
        // missing picture stops the journey.
        QVERIFY(!shots.take(QStringLiteral("plugins-tab")).isEmpty());

        // ---- The install dialog: a local folder, reviewed, installed.
        auto* tab = shownOne<settings::PluginsTab>(window);
        QVERIFY(tab && tab->installButton());
        QVERIFY(journey::clickOn(tab->installButton()));
        plugin_install::LinkStep* link = nullptr;
        // The single equals sign is meant: the macro evaluates the expression again on each try,
        // and the pointer keeps the view found by the try that succeeded. The same pattern is used
        // for the later pages and panels.
        QTRY_VERIFY_WITH_TIMEOUT(link = shownOne<plugin_install::LinkStep>(window), kPluginJourneyWait);
        QVERIFY(!shots.take(QStringLiteral("install-dialog")).isEmpty());
        QVERIFY(link->folderLink());
        QVERIFY(journey::clickOn(link->folderLink()));
        // Checked without waiting, so the click itself must have asked for the folder, and exactly
        // once.
        QCOMPARE(pickerAsked, 1);
        plugin_install::ReviewStep* review = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(review = shownOne<plugin_install::ReviewStep>(window), kPluginJourneyWait);
        // The review can be on screen before its button is enabled, so this is a wait of its own
        // ahead of the click.
        QTRY_VERIFY_WITH_TIMEOUT(review->installButton() && review->installButton()->isEnabled(), kPluginJourneyWait);
        QVERIFY(!shots.take(QStringLiteral("install-review")).isEmpty());
        QVERIFY(journey::clickOn(review->installButton()));
        QTRY_VERIFY_WITH_TIMEOUT(!shownOne<plugin_install::ReviewStep>(window), kPluginJourneyWait);
        QTRY_VERIFY_WITH_TIMEOUT(journey::pluginCardKeys(window).contains("running:shoreline"), kPluginJourneyWait);
        // Looks in the program's own plug-in folder, not in the download folder, which shows that
        // the files were copied over and not just referred to.
        QVERIFY(QFile::exists(AppState::pluginsDir() + QStringLiteral("/shoreline/index.js")));
        plugin_ui::PluginCard* card = journey::pluginCard(window, QStringLiteral("running:shoreline"));
        QVERIFY(card);
        QCOMPARE(card->content().title, QStringLiteral("Shoreline"));
        QVERIFY(!shots.take(QStringLiteral("installed")).isEmpty());

        // ---- The source switcher: the plug-in's home page.
        auto* rail = shownOne<Rail>(window);
        QVERIFY(rail);
        QVERIFY(journey::clickOn(rail->avatar()));
        source_switcher::Panel* panel = nullptr;
        // Waits for the entrance to reach 1.0, so that the picture and the click on a row come
        // after the panel has fully arrived.
        QTRY_VERIFY_WITH_TIMEOUT((panel = source_switcher::openPanel()) && panel->entrance() >= 1.0,
                                 kPluginJourneyWait);
        source_switcher::SourceRow* row = nullptr;
        // If no row has this id, the pointer stays null and the next check fails.
        for (source_switcher::SourceRow* r : panel->rows())
            if (r->id() == QLatin1String("shoreline")) row = r;
        QVERIFY(row);
        QVERIFY(!shots.take(QStringLiteral("source-switcher")).isEmpty());
        QVERIFY(journey::clickOn(row));
        QTRY_COMPARE_WITH_TIMEOUT(run.app().sourceId(), QStringLiteral("shoreline"), kPluginJourneyWait);
        // The click itself is retried until it reports success, then it is not repeated.
        QTRY_VERIFY_WITH_TIMEOUT(journey::clickRail(window, QStringLiteral("home")), kPluginJourneyWait);
        QTRY_VERIFY_WITH_TIMEOUT(trackRow(window, QStringLiteral("Night Ferry")), kPluginJourneyWait);
        QTRY_VERIFY_WITH_TIMEOUT(albumCard(window, QStringLiteral("Salt Flats")), kPluginJourneyWait);
        QVERIFY(!shots.take(QStringLiteral("plugin-home")).isEmpty());

        // ---- Search the plug-in and play a result.
        QVERIFY(journey::clickRail(window, QStringLiteral("search")));
        RemoteSearchPage* search = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((search = shownOne<RemoteSearchPage>(window)) && search->editor(), kPluginJourneyWait);
        QCOMPARE(search->source(), QStringLiteral("shoreline"));
        QVERIFY(journey::clickOn(search->editor()));
        // Typed in lower case and only in part: "ferry" has to find "Night Ferry".
        journey::typeText(search->editor(), QStringLiteral("ferry"));
        journey::pressKey(window, Qt::Key_Return);
        search_results::SongList* songs = nullptr;
        // Waiting for exactly one row also makes sure that row 0 exists before it is read and
        // double-clicked.
        QTRY_VERIFY_WITH_TIMEOUT((songs = shownOne<search_results::SongList>(window)) && songs->shownRows() == 1,
                                 kPluginJourneyWait);
        QCOMPARE(songs->rowAt(0).track.name, QStringLiteral("Night Ferry"));
        QVERIFY(!shots.take(QStringLiteral("search")).isEmpty());

        QVERIFY(journey::doubleClickRow(songs, 0));
        // A playing flag alone could be set before any sound arrives; a position past 0.2 shows
        // that playback really moves.
        QTRY_VERIFY_WITH_TIMEOUT(run.app().playing() && run.app().position() > 0.2, kPluginJourneyWait);
        // The program's key puts the source in front of the track's id: "shoreline" and "sl-3"
        // give "shoreline:sl-3". The server knows the track by the bare "sl-3".
        QCOMPARE(run.app().track().key(), QStringLiteral("shoreline:sl-3"));
        // At least one and not exactly one, since a player may ask for the same audio more than
        // once.
        QVERIFY(server.audioRequests(QStringLiteral("sl-3")) >= 1);
        auto* now = shownOne<shell::NowSeg>(window);
        QVERIFY(now);
        QTRY_COMPARE_WITH_TIMEOUT(now->name(), QStringLiteral("Night Ferry"), kPluginJourneyWait);
        QCOMPARE(now->artists(), QStringLiteral("Mara Quay"));
        QVERIFY(!shots.take(QStringLiteral("playing")).isEmpty());

        // ---- Like it: the heart of the mini player, kept by the server.
        QVERIFY(now->heart());
        // The heart has to start out unset, or the click below would take a like away.
        QVERIFY(!now->heart()->liked());
        QVERIFY(journey::clickOn(now->heart()));
        // The server's record is checked first and the heart after it, so a heart that only
        // changed on screen would not pass.
        QTRY_COMPARE_WITH_TIMEOUT(server.likes().value(QStringLiteral("sl-3")), true, kPluginJourneyWait);
        QTRY_VERIFY(now->heart()->liked());
        QVERIFY(!shots.take(QStringLiteral("liked")).isEmpty());

        // ---- The album page from the home page's shelf, then its artist.
        QTRY_VERIFY_WITH_TIMEOUT(journey::clickRail(window, QStringLiteral("home")), kPluginJourneyWait);
        remote::Card* shelf = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(shelf = albumCard(window, QStringLiteral("Salt Flats")), kPluginJourneyWait);
        QVERIFY(journey::clickOn(shelf));
        album::AlbumPage* albumPage = nullptr;
        // Title and track count are awaited together, because the page may be shown before its
        // content has loaded.
        QTRY_VERIFY_WITH_TIMEOUT((albumPage = shownOne<album::AlbumPage>(window)) &&
                                     albumPage->titleText() == QLatin1String("Salt Flats") &&
                                     albumPage->tracks().tracks().size() == 2,
                                 kPluginJourneyWait);
        QVERIFY(albumPage->artistLine());
        QCOMPARE(albumPage->artistLine()->names(), QStringLiteral("Mara Quay"));
        QVERIFY(!shots.take(QStringLiteral("album")).isEmpty());

        QVERIFY(journey::clickOn(albumPage->artistLine()));
        RemoteArtistPage* artistPage = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((artistPage = shownOne<RemoteArtistPage>(window)) &&
                                     artistPage->id() == QLatin1String("ar-1") && artistPage->content(),
                                 kPluginJourneyWait);
        QVERIFY(!shots.take(QStringLiteral("artist")).isEmpty());

        // ---- Sign in through the QR prompt, then cancel it.
        QVERIFY(journey::openPluginsTab(window));
        // The card is looked up again, since the pointer from the install stage belongs to a view
        // the journey has left in between.
        QTRY_VERIFY_WITH_TIMEOUT(card = journey::pluginCard(window, QStringLiteral("running:shoreline")),
                                 kPluginJourneyWait);
        // The state before signing in, which must read the same again after the cancel.
        QCOMPARE(card->content().status.text, l10n::L().stateNotSignedIn());
        QVERIFY(journey::chooseCardMenuEntry(card, l10n::L().pluginSignInAccount()));
        SignInPromptLayer* prompt = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((prompt = shownOne<SignInPromptLayer>(window)) && prompt->prompt() && prompt->code() &&
                                     prompt->entrance() >= 1.0,
                                 kPluginJourneyWait);
        QCOMPARE(prompt->prompt()->qr, QStringLiteral("https://shoreline.invalid/login?c=c-7"));
        QCOMPARE(prompt->prompt()->sourceName, QStringLiteral("Shoreline"));
        QVERIFY(!shots.take(QStringLiteral("sign-in-prompt")).isEmpty());
        QVERIFY(prompt->closeButton());
        QVERIFY(journey::clickOn(prompt->closeButton()));
        QTRY_VERIFY_WITH_TIMEOUT(!shownOne<SignInPromptLayer>(window), kPluginJourneyWait);
        // The closed prompt must leave no account behind, not even a partly filled one.
        QVERIFY(!run.app().accounts().contains(QStringLiteral("shoreline")));
        card = journey::pluginCard(window, QStringLiteral("running:shoreline"));
        QVERIFY(card);
        QCOMPARE(card->content().status.text, l10n::L().stateNotSignedIn());
        QVERIFY(!shots.take(QStringLiteral("sign-in-cancelled")).isEmpty());

        // ---- Switch it off: the local library is back.
        QVERIFY(journey::chooseCardMenuEntry(card, l10n::L().pluginDisable()));
        // The key changes its form with the state: a running plug-in is listed by its id, a
        // disabled one by the full path of its installed folder.
        QTRY_VERIFY_WITH_TIMEOUT(
            journey::pluginCardKeys(window).contains(QStringLiteral("disabled:") + AppState::pluginsDir() +
                                                     QStringLiteral("/shoreline")),
            kPluginJourneyWait);
        QTRY_COMPARE_WITH_TIMEOUT(run.app().sourceId(), QStringLiteral("local"), kPluginJourneyWait);
        // The worker ends some time after the switch, so its count is waited for until it drops to
        // zero.
        QTRY_COMPARE_WITH_TIMEOUT(pluginWorkerCount(), 0, kPluginJourneyWait);
        QVERIFY(!shots.take(QStringLiteral("switched-off")).isEmpty());
        QVERIFY(journey::clickRail(window, QStringLiteral("library")));
        QTRY_VERIFY_WITH_TIMEOUT(shownOne<LibraryPage>(window), kPluginJourneyWait);
        // The cast gives both sides of the comparison the type that size() returns.
        QTRY_COMPARE_WITH_TIMEOUT(run.app().localAlbums().size(), qsizetype(view_fixture::kLocalAlbums),
                                  kPluginJourneyWait);
        QVERIFY(!shots.take(QStringLiteral("local-library")).isEmpty());

        QVERIFY(toasts.texts.size() >= 1);
        // Comparing with an empty list, rather than testing for emptiness, lets a failure report
        // show how the logged errors differ from none.
        QCOMPARE(run.logErrors(), QStringList());
        // Closing comes last, as the checks above still read from the running program.
        QVERIFY(run.closeAndWait());
    }
};

// Supplies main() with an application object for the widgets. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestPluginJourney)
#include "tst_plugin_journey.moc"
