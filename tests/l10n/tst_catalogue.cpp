/*
 * Checks the wording of the application's texts by two routes. One calls the accessors of
 * AppLocalizations on the table that l10nForTag gives for a language, with calls() turning a key
 * into a callable so that data rows can name a text as a string. The other reads the message files
 * as JSON through table(), which shows what an accessor hides, such as whether a
 * traditional-Chinese text is its own or inherited. Data functions feed their tests by columns, so
 * the order of addColumn and << must agree. initTestCase has to find the message directory before
 * table() is first called.
 */
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <functional>
#include <map>
#include <vector>

#include "l10n/capability_labels.h"
#include "l10n/greeting.h"
#include "l10n/l10n.h"

// The texts below are the reference wording of the messages whose structure
// differs between the languages (argument order, units, quotation marks).
// Each row calls the real accessor with marker arguments (‹name› for a text,
// fixed numbers for integers) and compares the whole text.

namespace {

using Call = std::function<QString(const AppLocalizations&)>;

// Builds an argument that is easy to spot in a finished message, such as ‹name› from "name". The
// brackets are UTF-16 literals because they lie outside Latin-1; the name itself goes through
// fromLatin1 and has to stay within that set.
QString marker(const char* name) { return QStringLiteral("‹") + QString::fromLatin1(name) + QStringLiteral("›"); }

// Passed to both time-out messages, whose rows then show 45 with the unit and spacing of the
// language: "45s" in English, "45 s" in French, "45초" in Korean.
const qint64 seconds = 45;
// Folders and albums get different numbers so that swapped arguments are noticed:
// sourceFolderAlbums(3, 12) has to read "3 folders, 12 albums", which a mix-up would turn into "12
// folders, 3 albums".
const qint64 folders = 3;
const qint64 albums = 12;

// Makes one map entry for an accessor without arguments. The key string and the method name come
// from the same token, so the two cannot drift apart, and a key whose accessor has gone stops the
// build instead of failing at run time.
#define PLAIN(key)                                                              \
    {                                                                           \
        QStringLiteral(#key), [](const AppLocalizations& t) { return t.key(); } \
    }
// Does the same for an accessor that takes a single text. The second token is turned into the
// marker and has no other effect: ONE_TEXT(storageApi, size) passes ‹size›, so the expected texts
// of that key must contain exactly ‹size›. It need not match the parameter name in the accessor's
// declaration.
#define ONE_TEXT(key, arg)                                                                  \
    {                                                                                       \
        QStringLiteral(#key), [](const AppLocalizations& t) { return t.key(marker(#arg)); } \
    }

// Gives the way from a key to its accessor. A key has to be entered here before referenceTexts or
// text() can use it; the tests that read the JSON files do not need an entry. The map is returned
// by reference, which the callers rely on when they compare the result of one calls().find() with
// the end() of another calls().
const std::map<QString, Call>& calls()
{
    // Built on the first call and kept for the rest of the run. A key entered twice is accepted
    // silently and one of its entries is dropped, so look for an existing entry before adding one.
    // Accessors that take numbers or several arguments are written out as lambdas, since the
    // macros cover just the forms without an argument and with one text.
    static const std::map<QString, Call> map{
        // Settings, shortcuts, storage and about.
        PLAIN(aboutVersion),
        PLAIN(aboutChecking),
        PLAIN(settingsPlayback),
        PLAIN(shortcutGroupPlayback),
        PLAIN(shortcutSeekForward),
        PLAIN(shortcutSeekBackward),
        PLAIN(shortcutKeyRangeTo),
        PLAIN(shortcutMute),
        PLAIN(storageClearing),
        PLAIN(storageClearMessage),
        ONE_TEXT(storageApi, size),
        ONE_TEXT(storageAudio, size),
        ONE_TEXT(storageClearTitle, size),
        ONE_TEXT(storageCleared, size),
        ONE_TEXT(storageLimit, size),
        // The MCP tab and its toasts.
        ONE_TEXT(mcpCopiedLabel, label),
        {"mcpSessions", [](const AppLocalizations& t) { return t.mcpSessions(3); }},
        {"mcpPortUpdated", [](const AppLocalizations& t) { return t.mcpPortUpdated(18889); }},
        // Sources, sign-in and source pages.
        PLAIN(sourceAddMusicFolder),
        PLAIN(sourceAddFolderEllipsis),
        PLAIN(sourceScanning),
        PLAIN(signOutConfirmMessage),
        {"sourceFolderAlbums", [](const AppLocalizations& t) { return t.sourceFolderAlbums(folders, albums); }},
        ONE_TEXT(signInDialogTitle, source),
        ONE_TEXT(remoteErrorKind, kind),
        // Comments, greetings and the mini player.
        PLAIN(commentPosting),
        ONE_TEXT(commentReplyPlaceholder, name),
        PLAIN(greetingLateNight),
        PLAIN(greetingMorning),
        PLAIN(greetingNoon),
        PLAIN(greetingAfternoon),
        PLAIN(greetingEvening),
        PLAIN(miniMute),
        // Actions and states.
        PLAIN(actionClear),
        PLAIN(actionClearShort),
        PLAIN(actionSaving),
        PLAIN(actionSelect),
        PLAIN(statePleaseSelect),
        PLAIN(stateLoading),
        PLAIN(stateLoadingShort),
        PLAIN(stateSigningIn),
        PLAIN(stateSigningInShort),
        ONE_TEXT(stateSaveFailed, error),
        // Browse texts, menus, times, dates, counts and sort choices.
        ONE_TEXT(albumReleasedOn, date),
        ONE_TEXT(artistFollowed, name),
        ONE_TEXT(artistHotTracksOf, name),
        ONE_TEXT(npSimilarTo, name),
        ONE_TEXT(playlistNoMatch, query),
        ONE_TEXT(searchMcpQueueName, query),
        ONE_TEXT(searchNoResults, query),
        ONE_TEXT(searchQueueName, query),
        ONE_TEXT(countComments, count),
        ONE_TEXT(countPlays, count),
        {"albumReleasedIn", [](const AppLocalizations& t) { return t.albumReleasedIn(2024); }},
        {"albumTracksDuration", [](const AppLocalizations& t) { return t.albumTracksDuration(12, 47); }},
        {"searchAllCount", [](const AppLocalizations& t) { return t.searchAllCount(40); }},
        {"searchViewAllAlbums", [](const AppLocalizations& t) { return t.searchViewAllAlbums(40); }},
        {"searchViewAllSongs", [](const AppLocalizations& t) { return t.searchViewAllSongs(40); }},
        {"timeDaysAgo", [](const AppLocalizations& t) { return t.timeDaysAgo(3); }},
        {"timeHoursAgo", [](const AppLocalizations& t) { return t.timeHoursAgo(5); }},
        {"timeMinutesAgo", [](const AppLocalizations& t) { return t.timeMinutesAgo(7); }},
        {"timeMonthsAgo", [](const AppLocalizations& t) { return t.timeMonthsAgo(2); }},
        {"timeYearsAgo", [](const AppLocalizations& t) { return t.timeYearsAgo(1); }},
        {"dateMonthDay", [](const AppLocalizations& t) { return t.dateMonthDay(12, 1); }},
        {"dateYear", [](const AppLocalizations& t) { return t.dateYear(2024); }},
        {"dateYearMonth", [](const AppLocalizations& t) { return t.dateYearMonth(2024, 3); }},
        {"dateYearMonthDay", [](const AppLocalizations& t) { return t.dateYearMonthDay(2024, 3, 5); }},
        {"countAlbums", [](const AppLocalizations& t) { return t.countAlbums(12); }},
        {"countSongs", [](const AppLocalizations& t) { return t.countSongs(12); }},
        {"countTracks", [](const AppLocalizations& t) { return t.countTracks(12); }},
        {"durationHours", [](const AppLocalizations& t) { return t.durationHours(2); }},
        {"durationMinutes", [](const AppLocalizations& t) { return t.durationMinutes(47); }},
        PLAIN(sortAlbumAZ),
        PLAIN(sortTitleAZ),
        PLAIN(timeJustNow),
        PLAIN(timeToday),
        PLAIN(timeYesterday),
        PLAIN(tabArtists),
        PLAIN(tabArtistSearch),
        PLAIN(libraryCollected),
        PLAIN(stateSaved),
        PLAIN(playlistColAlbum),
        PLAIN(albumKindAlbum),
        // Plug-in installation.
        PLAIN(pluginTabInstalled),
        PLAIN(pluginInstallPrompt),
        PLAIN(pluginInstallPlaceholder),
        PLAIN(pluginReading),
        PLAIN(pluginInstalling),
        ONE_TEXT(pluginPublishedAgo, ago),
        ONE_TEXT(pluginInstalledVersion, version),
        ONE_TEXT(pluginInstalledToast, name),
        ONE_TEXT(pluginUpdatedToast, name),
        ONE_TEXT(pluginInstallFailed, error),
        // Plug-in management, permissions and capability labels.
        ONE_TEXT(pluginUninstallTitle, name),
        ONE_TEXT(pluginPermProcessDetail, programs),
        ONE_TEXT(pluginAndYourServer, hosts),
        {"pluginsLoadedToast", [](const AppLocalizations& t) { return t.pluginsLoadedToast(12); }},
        {"pluginCanAccessHostsMore",
         [](const AppLocalizations& t) { return t.pluginCanAccessHostsMore(marker("hosts"), 5); }},
        PLAIN(pluginSignInAccount),
        PLAIN(navHome),
        PLAIN(navDiscover),
        PLAIN(navLibrary),
        PLAIN(navSearch),
        PLAIN(actionPlay),
        PLAIN(npComments),
        PLAIN(navProfile),
        PLAIN(capSuggest),
        PLAIN(capLyrics),
        PLAIN(capPlaylist),
        PLAIN(capEditPlaylist),
        PLAIN(capFavorites),
        PLAIN(capAlbum),
        PLAIN(capArtist),
        PLAIN(capRadio),
        PLAIN(capSimilar),
        PLAIN(capHistory),
        PLAIN(capDislike),
        PLAIN(capTrackMenu),
        // Plug-ins and toasts.
        {"pluginErrTooLarge", [](const AppLocalizations& t) { return t.pluginErrTooLarge(); }},
        {"pluginErrMinAppVersion",
         [](const AppLocalizations& t) { return t.pluginErrMinAppVersion(marker("version")); }},
        {"pluginErrMinVersionSimple",
         [](const AppLocalizations& t) { return t.pluginErrMinVersionSimple(marker("name"), marker("version")); }},
        {"pluginErrOpTimeout", [](const AppLocalizations& t) { return t.pluginErrOpTimeout(marker("op"), seconds); }},
        {"pluginErrTimeoutDisabled", [](const AppLocalizations& t) { return t.pluginErrTimeoutDisabled(seconds); }},
        {"updaterNewVersion", [](const AppLocalizations& t) { return t.updaterNewVersion(); }},
        {"sourceErrUnsupported",
         [](const AppLocalizations& t) { return t.sourceErrUnsupported(marker("source"), marker("operation")); }},
        {"toastActionFailed", [](const AppLocalizations& t) { return t.toastActionFailed(marker("label")); }},
        {"toastAddToPlaylistFailed",
         [](const AppLocalizations& t) { return t.toastAddToPlaylistFailed(marker("playlist")); }},
        {"toastAddedToPlaylist", [](const AppLocalizations& t) { return t.toastAddedToPlaylist(marker("playlist")); }},
        {"toastAlbumSaved", [](const AppLocalizations& t) { return t.toastAlbumSaved(marker("name")); }},
        {"toastCannotPlayTrack", [](const AppLocalizations& t) { return t.toastCannotPlayTrack(marker("name")); }},
        {"toastDislikeFailed", [](const AppLocalizations& t) { return t.toastDislikeFailed(marker("source")); }},
        {"toastPlaybackError", [](const AppLocalizations& t) { return t.toastPlaybackError(marker("error")); }},
        {"toastPlaylistCreated", [](const AppLocalizations& t) { return t.toastPlaylistCreated(marker("name")); }},
        {"toastSignedInAs", [](const AppLocalizations& t) { return t.toastSignedInAs(marker("name")); }},
        {"toastSimilarQueueName", [](const AppLocalizations& t) { return t.toastSimilarQueueName(marker("name")); }},
        {"toastStationEmpty", [](const AppLocalizations& t) { return t.toastStationEmpty(marker("name")); }},
        {"toastStationOpenFailed", [](const AppLocalizations& t) { return t.toastStationOpenFailed(marker("name")); }},
    };
    return map;
}

// The order is part of the contract with addRows, whose texts are matched to these tags by
// position. Index 7 has to stay "zh", because addRows takes the inherited text from there. A new
// language means a longer array, a new count in addRows and one more text in each of its calls.
const char* const languageTags[] = {"de", "en", "es", "fr", "ja", "ko", "ru", "zh", "zh-Hant"};

// One row per language. A missing traditional-Chinese text (nullptr) means
// that table inherits the simplified one.
void addRows(const char* key, std::initializer_list<const char16_t*> texts)
{
    // The loop reads nine texts whatever the list holds, so a list of another length has to be
    // stopped before it. The assertion is active in debug builds of the kind Qt Test is commonly
    // run with, and disappears when QT_NO_DEBUG is defined.
    Q_ASSERT(texts.size() == 9);
    const char16_t* const* text = texts.begin();
    // Taken before the loop because it stands in for a nullptr. It is therefore the one entry that
    // must not be nullptr itself: fromUtf16 would turn that into an empty string, and the expected
    // text would be empty too.
    const QString simplified = QString::fromUtf16(text[7]);
    for (int i = 0; i < 9; ++i) {
        // With nullptr for zh-Hant the row still exists and still calls the zh-Hant table; it just
        // expects the zh wording. For toastAlbumSaved the row "toastAlbumSaved/zh-Hant" expects
        // "已收藏「‹name›」", so it fails if the fallback to the simplified table breaks.
        const QString expected = text[i] ? QString::fromUtf16(text[i]) : simplified;
        QTest::addRow("%s/%s", key, languageTags[i])
            << QString::fromLatin1(key) << QString::fromLatin1(languageTags[i]) << expected;
    }
}

// A row for the text of one key in one table.
void addRow(const char* key, const char* tag, const char16_t* text)
{
    // For keys where a few languages are enough. It fills the same three columns in the same order
    // as addRows, and the same naming scheme means that a key and tag already covered by addRows
    // would give a second row with an identical name.
    QTest::addRow("%s/%s", key, tag) << QString::fromLatin1(key) << QString::fromLatin1(tag)
                                     << QString::fromUtf16(text);
}

// Gives the finished text of a key in one language, with the marker arguments that calls() has
// built in. Tests use it when the key is data and not known at compile time. The key is read as
// Latin-1, which fits the ASCII names used as keys.
QString text(const char* key, const QString& tag)
{
    const auto call = calls().find(QString::fromLatin1(key));
    // A missing entry is an error in the test itself, so the program ends here with the name of
    // the key. Returning an empty string instead would let comparisons of two missing keys
    // succeed. QVERIFY is no option in this function, because it leaves with a plain return and a
    // value is due.
    if (call == calls().end()) qFatal("no call for %s", key);
    return call->second(l10n::l10nForTag(tag));
}

// Keeps the order of languageTags. A loop over these tags stops at its first failing check, so of
// several faulty languages the earliest in that order is the one reported.
QStringList allTags()
{
    QStringList tags;
    for (const char* tag : languageTags) tags << QString::fromLatin1(tag);
    return tags;
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration and pairs a test with the data
// function of the same name plus "_data". The helpers stand above the slots section so that they
// are plain members. One object serves the whole run, which is what lets the members below carry
// over from test to test.
class TestCatalogue : public QObject {
    Q_OBJECT

    QString messages_;
    // Parsed files by name, filled by table() on demand. Several tests ask for the same file, some
    // of them inside loops, and the files are not expected to change during a run, so nothing is
    // ever removed or read again.
    std::map<QString, QJsonObject> tables_;

    // One message file as it stands in the source tree ("schema", "en", ...).
    QJsonObject table(const QString& name)
    {
        // A hit returns at once, which keeps the calls inside the nested loops of
        // quotedNamesUseTheLanguagesMarks cheap. QJsonObject shares its data between copies, so
        // returning it by value does not copy the texts.
        auto known = tables_.find(name);
        if (known != tables_.end()) return known->second;
        QFile file(messages_ + "/" + name + ".json");
        // Ends the whole program, as the missing entry in text() does: this function has to return
        // an object, and an empty one would make loops over its keys pass without checking
        // anything.
        if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(file.fileName()));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        // Both halves are needed. Broken JSON sets the error, but a file that holds an array is
        // valid JSON and would pass the first half; its object() would then be empty and look like
        // a table without texts.
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            qFatal("%s: %s", qPrintable(file.fileName()), qPrintable(error.errorString()));
        }
        const QJsonObject object = document.object();
        // Stored only after the checks above, so a name found in tables_ stands for a file that
        // was read and parsed as an object.
        tables_[name] = object;
        return object;
    }

    // The lists from here on are the areas that traditionalChineseOverrides goes through. Each
    // name has to exist in the schema, and a name that is not in the area's list of inherited keys
    // must be worded anew in the traditional-Chinese file. After adding a key here, either add
    // that wording or enter the key as inherited in the data function.
    static QStringList settingsKeys()
    {
        return {"settingsGeneral",
                "settingsShortcuts",
                "settingsPlugins",
                "settingsAbout",
                "settingsAppearance",
                "settingsLyrics",
                "settingsPlayback",
                "settingsStorage",
                "settingsAccentColor",
                "settingsLanguage",
                "langSystem",
                "swatchLilac",
                "swatchSky",
                "swatchMint",
                "swatchSun",
                "swatchRose",
                "swatchFlame",
                "settingsMiniLyric",
                "settingsMinimizeToTray",
                "storageApi",
                "storageAudio",
                "storageImage",
                "storageLimit",
                "storageClearCache",
                "storageClearing",
                "storageClearTitle",
                "storageClearMessage",
                "storageCleared",
                "shortcutGroupPlayback",
                "shortcutGroupUi",
                "shortcutGroupMediaKeys",
                "shortcutMediaKeysLabel",
                "shortcutTypingHintOther",
                "shortcutKeyRangeTo",
                "shortcutSpaceKey",
                "shortcutPlayPause",
                "shortcutSeekForward",
                "shortcutSeekBackward",
                "shortcutVolumeUp",
                "shortcutVolumeDown",
                "shortcutMute",
                "shortcutRepeat",
                "shortcutLikeCurrent",
                "shortcutBack",
                "shortcutForward",
                "shortcutSwitchTab",
                "shortcutDismissOverlay",
                "aboutVersion",
                "aboutCheckUpdate",
                "aboutAutoCheck",
                "aboutAnalytics",
                "aboutSourceAndFeedback",
                "aboutOpen",
                "aboutLogs",
                "aboutLogsHint",
                "aboutOpenFolder",
                "aboutChecking",
                "updaterNewVersion",
                "updaterUpToDate",
                "updaterCheckFailed"};
    }

    // This area has no inherited keys, so adding a name here demands a traditional-Chinese text
    // that differs from the simplified one. traditionalChineseWordsEverySourceText checks some of
    // the same keys through the accessors, which covers the step from file to finished text.
    static QStringList sourceKeys()
    {
        return {"sourceLocal",
                "sourceLocalDesc",
                "sourceBuiltIn",
                "sourceInUse",
                "sourceMusicSource",
                "sourceSwitchedTo",
                "sourceScanning",
                "sourceNoFolders",
                "sourceFolderAlbums",
                "sourceAddFolderEllipsis",
                "sourceRescan",
                "sourceMusicFolders",
                "sourceAddFolder",
                "sourceNoFoldersAdded",
                "sourceOpenInFileManager",
                "sourceStopScanningFolder",
                "sourceAddMusicFolder",
                "sourceShowInFileManager",
                "sourceFolderAlreadyScanned",
                "sourceNoMusicFound",
                "localRecentlyAdded",
                "localEmptyHint",
                "sourceNotFound",
                "sourceErrNotFound",
                "sourceErrUnsupported",
                "localFileMovedOrDeleted",
                "localArtistNotFound",
                "signOutConfirmTitle",
                "signOutConfirmMessage",
                "signInDialogTitle",
                "signInQrFailed",
                "profileSignInHint",
                "profileSourceUnsupported",
                "profileLocalUnsupported",
                "profileMyPlaylists",
                "profileMostPlayed",
                "profileTopArtists",
                "remoteNeedSignIn",
                "remoteErrorKind",
                "remotePluginMissing",
                "remoteNoHome",
                "remoteNoDiscover",
                "remoteSwitchToLocalHint",
                "remoteNoContent",
                "remotePlayAlbumFailed"};
    }

    // Two of these, pluginNextStep and pluginUpdatedToast, are expected to be absent from the
    // traditional-Chinese file. The second has a matching nullptr in referenceTexts_data, so
    // giving it a wording of its own means changing both places.
    static QStringList installationKeys()
    {
        return {"pluginTabInstalled",
                "pluginTabOfficial",
                "pluginFind",
                "pluginOpenDir",
                "pluginDevDocs",
                "pluginThirdPartyHint",
                "pluginEmptyTitle",
                "pluginEmptyHint",
                "pluginInstallTitle",
                "pluginComingSoon",
                "officialEmbyDesc",
                "officialJellyfinDesc",
                "officialPlexDesc",
                "officialSubsonicDesc",
                "pluginInstallFromLink",
                "pluginInstallFromLinkHint",
                "pluginInstallPrompt",
                "pluginInstallPlaceholder",
                "pluginInstallSupportHint",
                "pluginNextStep",
                "pluginReading",
                "pluginInstallFromLocal",
                "pluginLocalFolder",
                "pluginLatestCode",
                "pluginPublishedAgo",
                "pluginInstalledVersion",
                "pluginPermissionsNeeded",
                "pluginCapabilitiesProvided",
                "pluginNavIconHint",
                "pluginTrustHint",
                "pluginInstalling",
                "pluginInstalledToast",
                "pluginUpdatedToast",
                "pluginInstallFailed"};
    }

    // pluginSignInAccount belongs to this area although it also serves as the label of the signIn
    // capability. One text answers for both uses, so rewording the menu entry rewords the
    // capability list as well.
    static QStringList managementKeys()
    {
        return {"pluginHasUpdate",
                "pluginUpdateAvailable",
                "pluginSignedInAs",
                "pluginNeedSetting",
                "pluginDisabledBadge",
                "pluginNotLoadedBadge",
                "pluginNotLoadedStatus",
                "pluginSignInAccount",
                "pluginSettingsEllipsis",
                "pluginDisable",
                "pluginReload",
                "pluginUninstallEllipsis",
                "pluginDeleteEllipsis",
                "pluginSettingsTitle",
                "pluginSectionAccount",
                "pluginSignInSyncHint",
                "pluginSectionCapabilities",
                "pluginSectionPermissions",
                "pluginGetIt",
                "pluginDisabledHint",
                "pluginUninstallBtn",
                "pluginUninstallTitle",
                "pluginUninstallMessage",
                "pluginUninstalled",
                "pluginEnabledToast",
                "pluginDisabledToast",
                "pluginsLoadedToast"};
    }

    // Holds the labels that exist for capabilities alone. The capability list also borrows texts
    // from elsewhere: the nav… labels are in the next list, pluginSignInAccount is in the one
    // above, and actionPlay and npComments are in none of these lists, so their inheritance is not
    // checked by traditionalChineseOverrides.
    static QStringList permissionAndCapabilityKeys()
    {
        return {"pluginPermNetwork",
                "pluginPermNoNetwork",
                "pluginPermNoNetworkDetail",
                "pluginPermAnyWebsite",
                "pluginPermAnyWebsiteDetail",
                "pluginPermSignInDetail",
                "pluginPermProcess",
                "pluginPermProcessBadge",
                "pluginPermProcessDetail",
                "pluginPermStorage",
                "pluginPermStorageDetail",
                "pluginPermAnyWebsiteFull",
                "pluginCanAccessHosts",
                "pluginCanAccessHostsMore",
                "pluginYourServer",
                "pluginOnlyYourServer",
                "pluginAndYourServer",
                "pluginAnyProgram",
                "capSuggest",
                "capLyrics",
                "capPlaylist",
                "capEditPlaylist",
                "capFavorites",
                "capAlbum",
                "capArtist",
                "capRadio",
                "capSimilar",
                "capHistory",
                "capDislike",
                "capTrackMenu"};
    }

    // Greetings are split here: late night and afternoon are inherited from the simplified table,
    // while morning, noon and evening need a traditional-Chinese wording. The keys for comments
    // follow the same rule, with commentAnonymous and commentSortLatest as the inherited ones.
    static QStringList commentAndNavigationKeys()
    {
        return {"commentSortHot",
                "commentSortLatest",
                "commentWrite",
                "commentEmpty",
                "commentLoadFailed",
                "commentLikeFailed",
                "commentAnonymous",
                "commentReply",
                "commentWriteTo",
                "commentPlaceholder",
                "commentReplyPlaceholder",
                "commentPost",
                "commentPosting",
                "commentPosted",
                "commentReplyPosted",
                "commentPostFailed",
                "greetingLateNight",
                "greetingMorning",
                "greetingNoon",
                "greetingAfternoon",
                "greetingEvening",
                "navHome",
                "navSearch",
                "navDiscover",
                "navLibrary",
                "navProfile",
                "navSettings",
                "miniOpenNowPlaying",
                "miniShuffleOn",
                "miniRepeatOn",
                "miniRepeatOff",
                "miniQueue",
                "miniMute"};
    }

private slots:
    void initTestCase()
    {
        // The path is resolved from the location of this source file among other places, so the
        // test reads the files of the source tree and not a copy in the build directory. Moving
        // this file or the messages means adapting the relative path.
        messages_ = QFINDTESTDATA("../../app/l10n/messages");
        // QFINDTESTDATA gives an empty string when nothing is found. A failure in initTestCase
        // keeps Qt Test from running the other tests, which spares them a series of misleading
        // errors from table().
        QVERIFY(!messages_.isEmpty());
    }

    // Rows are named key/tag, for example "mcpSessions/ko", which is also how a single one can be
    // chosen on the command line. The texts of a call to addRows stand in the order of
    // languageTags: German, English, Spanish, French, Japanese, Korean, Russian, simplified and
    // traditional Chinese. A text in the wrong place shows up as a failure of two languages at
    // once.
    void referenceTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("expected");
        // The limit of 50 is part of the wording here and not an argument, so a changed limit has
        // to be carried into the nine tables by hand. The unit is translated as well: "Mo" in
        // French and "МБ" in Russian.
        addRows("pluginErrTooLarge",
                {u"Plugin zu groß (über 50 MB)", u"Plugin is too large (exceeds 50 MB)",
                 u"Plugin demasiado grande (más de 50 MB)", u"Plugin trop volumineux (plus de 50 Mo)",
                 u"プラグインが大きすぎます（50 MB 超過）", u"플러그인이 너무 큽니다 (50 MB 초과)",
                 u"Плагин слишком большой (более 50 МБ)", u"插件太大了（超过 50 MB）", u"外掛檔案過大（超過 50 MB）"});
        // The test passes just ‹version›; the current version, 3.0.0, is put in by the code under
        // test. A new application version therefore changes the nine texts here and the nine of
        // aboutVersion further down, although no translation has been touched.
        addRows("pluginErrMinAppVersion", {u"Erfordert Melvanto ‹version› oder neuer (aktuell: 3.0.0)",
                                           u"Requires Melvanto ‹version› or later (current: 3.0.0)",
                                           u"Requiere Melvanto ‹version› o superior (actual: 3.0.0)",
                                           u"Nécessite Melvanto ‹version› ou ultérieur (actuel : 3.0.0)",
                                           u"Melvanto ‹version› 以降が必要です（現在：3.0.0）",
                                           u"Melvanto ‹version› 이상이 필요합니다 (현재: 3.0.0)",
                                           u"Требуется Melvanto ‹version› или новее (текущая: 3.0.0)",
                                           u"需要 Melvanto ‹version› 或更新的版本，当前是 3.0.0",
                                           u"需要 Melvanto ‹version› 或更新的版本，目前為 3.0.0"});
        // The order of the two markers shows that name and version reach the right places; both
        // are texts, so the compiler would accept them the other way round. The nullptr at the end
        // says that traditional Chinese takes the simplified sentence.
        addRows(
            "pluginErrMinVersionSimple",
            {u"‹name› erfordert Melvanto ‹version› oder neuer", u"‹name› requires Melvanto ‹version› or later",
             u"‹name› requiere Melvanto ‹version› o superior", u"‹name› nécessite Melvanto ‹version› ou ultérieur",
             u"‹name› には Melvanto ‹version› 以降が必要です", u"‹name›에는 Melvanto ‹version› 이상이 필요합니다",
             u"‹name› требует Melvanto ‹version› или новее", u"‹name› 需要 Melvanto ‹version› 或更新的版本", nullptr});
        // A text and a number in one message. German and Japanese set the number in brackets with
        // a blank before the unit, English and Korean without one, and Chinese uses full-width
        // brackets. The comparison is exact, so a blank lost in one table is enough to fail its
        // row.
        addRows("pluginErrOpTimeout",
                {u"Zeitüberschreitung bei ‹op› (45 Sek.)", u"‹op› timed out (45s)", u"Tiempo agotado para ‹op› (45 s)",
                 u"Délai dépassé pour ‹op› (45 s)", u"‹op› がタイムアウトしました（45 秒）", u"‹op› 시간 초과 (45초)",
                 u"Тайм-аут ‹op› (45 с)", u"‹op› 超时（45 秒）", u"‹op› 逾時（45 秒）"});
        // Uses the same number as the message above but places it inside the sentence. Korean
        // attaches the unit to it directly, as "45초", while most of the other tables keep a blank
        // between the two.
        addRows(
            "pluginErrTimeoutDisabled",
            {u"Plugin antwortete 45 Sek. nicht und wurde deaktiviert",
             u"Plugin did not respond within 45s and was disabled", u"El plugin no respondió en 45 s y se desactivó",
             u"Le plugin n'a pas répondu sous 45 s et a été désactivé",
             u"プラグインが 45 秒以上応答しないため無効化しました",
             u"플러그인이 45초 이상 응답하지 않아 비활성화되었습니다", u"Плагин не отвечал более 45 с и был отключён",
             u"插件运行超过 45 秒没有返回，已停用", u"外掛執行超過 45 秒未回應，已停用"});
        // The accessor takes no argument, and the texts keep two blanks in the middle where the
        // sentence has a gap. In Russian and in both Chinese tables the gap is at the end, so
        // those three texts end in a blank. Editors or tools that tidy white space would break
        // these rows; newVersionTextKeepsItsDoubleBlank guards the English one separately.
        addRows("updaterNewVersion",
                {u"Neue Version  verfügbar", u"New version  available", u"Nueva versión  disponible",
                 u"Nouvelle version  disponible", u"新バージョン  が利用可能です", u"새 버전  사용 가능",
                 u"Доступна новая версия ", u"发现新版本 ", u"發現新版本 "});
        // Korean shows why whole sentences are stored per language: it attaches particles to both
        // names, as in "‹source›에서", and writes the object particle in a form that covers both
        // endings, "을(를)", because the inserted name is unknown.
        addRows(
            "sourceErrUnsupported",
            {u"‹source› unterstützt ‹operation› nicht", u"‹source› does not support ‹operation›",
             u"‹source› no admite ‹operation›", u"‹source› ne prend pas en charge ‹operation›",
             u"‹source› は ‹operation› に対応していません", u"‹source›에서 ‹operation›을(를) 지원하지 않습니다",
             u"‹source› не поддерживает ‹operation›", u"‹source› 不支持 ‹operation›", u"‹source› 不支援 ‹operation›"});
        // The marks around the label differ by language: „…“ in German, «…» in Spanish and
        // Russian, « … » with inner blanks in French, 「…」 in Japanese and Chinese.
        // quotedNamesUseTheLanguagesMarks checks the same rule over the whole catalogue; here the
        // rest of the sentence is checked too.
        addRows("toastActionFailed", {u"„‹label›“ fehlgeschlagen", u"\"‹label›\" failed", u"«‹label›» falló",
                                      u"Échec de « ‹label› »", u"「‹label›」が失敗しました", u"\"‹label›\" 실패",
                                      u"«‹label›» не удалось", u"「‹label›」没有成功", u"「‹label›」未能成功"});
        addRows("toastAddToPlaylistFailed",
                {u"Konnte nicht zu „‹playlist›“ hinzugefügt werden", u"Could not add to \"‹playlist›\"",
                 u"No se pudo añadir a «‹playlist›»", u"Impossible d'ajouter à « ‹playlist› »",
                 u"「‹playlist›」に追加できませんでした", u"\"‹playlist›\"에 추가할 수 없습니다",
                 u"Не удалось добавить в «‹playlist›»", u"没能添加到「‹playlist›」", u"無法加入「‹playlist›」"});
        addRows("toastAddedToPlaylist",
                {u"Zu „‹playlist›“ hinzugefügt", u"Added to \"‹playlist›\"", u"Añadido a «‹playlist›»",
                 u"Ajouté à « ‹playlist› »", u"「‹playlist›」に追加しました", u"\"‹playlist›\"에 추가됨",
                 u"Добавлено в «‹playlist›»", u"已添加到「‹playlist›」", u"已加入「‹playlist›」"});
        // Traditional Chinese inherits this sentence, whereas the similar toastAddedToPlaylist
        // above has its own. Inheritance is decided per key, and a shared sentence pattern says
        // nothing about it.
        addRows("toastAlbumSaved", {u"„‹name›“ gespeichert", u"Saved \"‹name›\"", u"«‹name›» guardado",
                                    u"« ‹name› » enregistré", u"「‹name›」を保存しました", u"\"‹name›\" 저장됨",
                                    u"«‹name›» сохранён", u"已收藏「‹name›」", nullptr});
        addRows(
            "toastCannotPlayTrack",
            {u"„‹name›“ kann nicht abgespielt werden", u"Cannot play \"‹name›\"", u"No se puede reproducir «‹name›»",
             u"Impossible de lire « ‹name› »", u"「‹name›」を再生できません", u"\"‹name›\"을(를) 재생할 수 없습니다",
             u"Невозможно воспроизвести «‹name›»", u"无法播放「‹name›」", u"無法播放「‹name›」"});
        // The name stands without quotation marks. Simplified Chinese joins it to the verb
        // directly, traditional Chinese puts a blank in between, so the two rows differ by more
        // than their characters.
        addRows("toastDislikeFailed", {u"‹source› konnte nicht benachrichtigt werden", u"Could not notify ‹source›",
                                       u"No se pudo avisar a ‹source›", u"Impossible d'informer ‹source›",
                                       u"‹source› に送信できませんでした", u"‹source›에 알릴 수 없습니다",
                                       u"Не удалось уведомить ‹source›", u"没能告诉‹source›", u"無法通知 ‹source›"});
        // The punctuation belongs to the translation: French has a blank before the colon,
        // Japanese and Chinese use the full-width colon without a blank after it. An error text is
        // appended as it is, so an empty one leaves the lead-in with whatever follows the colon.
        addRows("toastPlaybackError",
                {u"Wiedergabefehler: ‹error›", u"Playback error: ‹error›", u"Error de reproducción: ‹error›",
                 u"Erreur de lecture : ‹error›", u"再生エラー：‹error›", u"재생 오류: ‹error›",
                 u"Ошибка воспроизведения: ‹error›", u"播放出错：‹error›", u"播放出錯：‹error›"});
        addRows(
            "toastPlaylistCreated",
            {u"Playlist „‹name›“ erstellt", u"Created playlist \"‹name›\"", u"Playlist «‹name›» creada",
             u"Playlist « ‹name› » créée", u"プレイリスト「‹name›」を作成しました", u"플레이리스트 \"‹name›\" 생성됨",
             u"Плейлист «‹name›» создан", u"已新建歌单「‹name›」", u"已建立歌單「‹name›」"});
        addRows("toastSignedInAs", {u"Angemeldet: ‹name›", u"Signed in: ‹name›", u"Sesión iniciada: ‹name›",
                                    u"Connecté : ‹name›", u"ログインしました：‹name›", u"로그인됨: ‹name›",
                                    u"Выполнен вход: ‹name›", u"已登录：‹name›", u"已登入：‹name›"});
        // The finished name of a queue, not a heading, with the track in quotation marks.
        // npSimilarTo says nearly the same about an artist or track without marks, and the two
        // stay separate keys with separate rows.
        addRows("toastSimilarQueueName",
                {u"Ähnlich wie „‹name›“", u"Similar to \"‹name›\"", u"Similares a «‹name›»", u"Similaires à « ‹name› »",
                 u"「‹name›」に似た曲", u"\"‹name›\"과(와) 비슷한 곡", u"Похожие на «‹name›»", u"「‹name›」的相似歌曲",
                 nullptr});
        // Russian puts the name in «…» although English and the other tables leave it bare. The
        // check on quotation marks starts from the English text and passes over this key, so this
        // row is what protects the Russian marks; the same holds for toastStationOpenFailed.
        addRows("toastStationEmpty",
                {u"Keine Titel in ‹name›", u"No tracks in ‹name›", u"No hay canciones en ‹name›",
                 u"Aucun titre dans ‹name›", u"‹name› に曲がありません", u"‹name›에 노래가 없습니다",
                 u"В «‹name›» нет треков", u"‹name› 暂时没有歌", u"‹name› 暫時沒有歌"});
        addRows("toastStationOpenFailed",
                {u"‹name› konnte nicht geöffnet werden", u"Could not open ‹name›", u"No se pudo abrir ‹name›",
                 u"Impossible d'ouvrir ‹name›", u"‹name› を開けません", u"‹name›을(를) 열 수 없습니다",
                 u"Не удалось открыть «‹name›»", u"‹name› 打不开", u"‹name› 無法開啟"});

        // Settings, shortcuts, storage and about.
        addRows("aboutVersion", {u"Version 3.0.0", u"Version 3.0.0", u"Versión 3.0.0", u"Version 3.0.0",
                                 u"バージョン 3.0.0", u"버전 3.0.0", u"Версия 3.0.0", u"版本 3.0.0", nullptr});
        // The size moves with the grammar: it opens the German and Japanese questions and follows
        // the verb in English and Chinese. Spanish also needs its opening "¿", and French a blank
        // before the question mark.
        addRows("storageClearTitle",
                {u"‹size› Cache leeren?", u"Clear ‹size› of cache?", u"¿Borrar ‹size› de caché?",
                 u"Effacer ‹size› de cache ?", u"‹size› のキャッシュを消去しますか？", u"캐시 ‹size›를 지울까요?",
                 u"Очистить ‹size› кэша?", u"清除 ‹size› 缓存？", u"清除 ‹size› 快取？"});
        addRows("storageCleared",
                {u"‹size› Cache geleert", u"Cleared ‹size› of cache", u"Se borraron ‹size› de caché",
                 u"‹size› de cache effacés", u"‹size› のキャッシュを消去しました", u"캐시 ‹size›를 지웠습니다",
                 u"Очищено ‹size› кэша", u"已清除 ‹size› 缓存", u"已清除 ‹size› 快取"});
        // Begins with a slash because it continues a line that already shows another amount. The
        // slash and the blank after it are part of all nine texts, so whoever joins the pieces
        // must not add a second slash.
        addRows("storageLimit",
                {u"/ ‹size› Limit", u"/ ‹size› limit", u"/ límite ‹size›", u"/ limite ‹size›", u"/ 上限 ‹size›",
                 u"/ ‹size› 한도", u"/ лимит ‹size›", u"/ ‹size› 缓存上限", u"/ ‹size› 快取上限"});
        // Russian turns the sentence round and puts the label after a colon, "Скопировано:
        // ‹label›", which avoids making the verb agree with a label of unknown gender.
        addRows("mcpCopiedLabel", {u"‹label› kopiert", u"Copied ‹label›", u"‹label› copiado", u"‹label› copié",
                                   u"‹label› をコピーしました", u"‹label› 복사됨", u"Скопировано: ‹label›",
                                   u"已复制 ‹label›", u"已複製 ‹label›"});
        // Numbers are inserted without plural rules. Russian would need different noun forms for
        // 1, 3 and 5 and avoids the matter by leading with the noun: "Сессий: 3".
        addRows("mcpSessions", {u"3 Sitzungen", u"3 sessions", u"3 sesiones", u"3 sessions", u"3 セッション",
                                u"3개 세션", u"Сессий: 3", u"3 会话", u"3 工作階段"});
        // The port is passed as a number and has to appear as 18889 in every table, without a
        // separator for thousands. Korean again writes a particle in its double form, "(으)로",
        // since the last digit decides which form would be right.
        addRows("mcpPortUpdated", {u"Port auf 18889 aktualisiert", u"Port updated to 18889",
                                   u"Puerto actualizado a 18889", u"Port mis à jour vers 18889",
                                   u"ポートを 18889 に更新しました", u"포트가 18889(으)로 업데이트되었습니다",
                                   u"Порт обновлён на 18889", u"已更新端口为 18889", u"已更新連接埠為 18889"});
        // Eight tables have the same text and traditional Chinese inherits it; the rows are kept
        // so that a translation slipping into one table is noticed. The key is on the inherited
        // list of the settings area for the same reason.
        addRows("storageApi", {u"API ‹size›", u"API ‹size›", u"API ‹size›", u"API ‹size›", u"API ‹size›", u"API ‹size›",
                               u"API ‹size›", u"API ‹size›", nullptr});
        // These four languages share one wording, so a loop replaces four equal lines. The other
        // five have no row for this key, which leaves their wording open here.
        for (const char* tag : {"de", "en", "es", "fr"}) addRow("storageAudio", tag, u"Audio ‹size›");
        addRows("shortcutSeekForward", {u"5 Sek. vorwärts", u"Seek Forward 5s", u"Avanzar 5 s", u"Avancer de 5 s",
                                        u"5 秒進む", u"5초 앞으로", u"Вперёд на 5 с", u"快进 5 秒", u"快轉 5 秒"});
        // The 5 seconds are written into the texts of both seek shortcuts. If the step of the
        // shortcut changes, the texts of the two keys have to follow in the full set of tables.
        addRows("shortcutSeekBackward", {u"5 Sek. rückwärts", u"Seek Backward 5s", u"Retroceder 5 s", u"Reculer de 5 s",
                                         u"5 秒戻る", u"5초 뒤로", u"Назад на 5 с", u"快退 5 秒", u"倒轉 5 秒"});
        // The single word or sign placed between two keys of a range. Japanese and Korean both use
        // a wave, but not the same character, and a comparison by eye can easily miss that.
        addRows("shortcutKeyRangeTo", {u"bis", u"to", u"a", u"à", u"〜", u"~", u"до", u"到", u"至"});

        // Sources and sign-in.
        addRows("sourceFolderAlbums", {u"3 Ordner, 12 Alben", u"3 folders, 12 albums", u"3 carpetas, 12 álbumes",
                                       u"3 dossiers, 12 albums", u"3 フォルダ、12 アルバム", u"폴더 3개, 앨범 12개",
                                       u"Папок: 3, альбомов: 12", u"3 个文件夹，12 张专辑", u"3 個資料夾，12 張專輯"});
        // Simplified Chinese joins the verb and the name without a blank, "登录‹source›", while
        // traditional Chinese sets one. German splits its verb and puts the name in the middle.
        addRows("signInDialogTitle", {u"Bei ‹source› anmelden", u"Sign in to ‹source›", u"Iniciar sesión en ‹source›",
                                      u"Connexion à ‹source›", u"‹source› にログイン", u"‹source› 로그인",
                                      u"Вход в ‹source›", u"登录‹source›", u"登入 ‹source›"});

        // Comments.
        addRows("commentReplyPlaceholder",
                {u"‹name› antworten…", u"Reply to ‹name›…", u"Responder a ‹name›…", u"Répondre à ‹name›…",
                 u"‹name› に返信…", u"‹name›님에게 답글…", u"Ответить ‹name›…", u"回复 ‹name›…", u"回覆 ‹name›…"});

        // Actions and states: the save failure's lead in every table, and the
        // pairs that share an English text but not their other wordings.
        addRows("stateSaveFailed",
                {u"Speichern fehlgeschlagen: ‹error›", u"Failed to save: ‹error›", u"Error al guardar: ‹error›",
                 u"Échec de l'enregistrement : ‹error›", u"保存に失敗しました：‹error›", u"저장 실패: ‹error›",
                 u"Ошибка сохранения: ‹error›", u"保存失败：‹error›", u"儲存失敗：‹error›"});
        // From here on the rows cover just the languages in which two keys with one English text
        // are known to differ. keyPairs checks that the texts are unequal; these rows say what
        // they are, so that swapping the two wordings is noticed as well. For actionClear and
        // actionClearShort the languages are Korean and simplified Chinese.
        addRow("actionClear", "ko", u"지우기");
        addRow("actionClear", "zh", u"清除");
        addRow("actionClearShort", "ko", u"비우기");
        addRow("actionClearShort", "zh", u"清空");
        // The full form and the short form differ in German, Korean and simplified Chinese: "Wird
        // geladen…" against "Laden…". Both end in the single ellipsis character, which
        // ongoingStatesEndInOneEllipsisCharacter demands of them in all nine tables.
        addRow("stateLoading", "de", u"Wird geladen…");
        addRow("stateLoading", "ko", u"불러오는 중…");
        addRow("stateLoading", "zh", u"正在加载…");
        addRow("stateLoadingShort", "de", u"Laden…");
        addRow("stateLoadingShort", "ko", u"로딩 중…");
        addRow("stateLoadingShort", "zh", u"加载中…");
        // Spanish takes the place of Korean in this pair: "Iniciando sesión…" is shortened to
        // "Iniciando…". The languages chosen match those that the "signing in" row of keyPairs
        // lists as different.
        addRow("stateSigningIn", "de", u"Anmeldung…");
        addRow("stateSigningIn", "es", u"Iniciando sesión…");
        addRow("stateSigningIn", "zh", u"正在登录…");
        addRow("stateSigningInShort", "de", u"Anmelden…");
        addRow("stateSigningInShort", "es", u"Iniciando…");
        addRow("stateSigningInShort", "zh", u"登录中…");
        // A request in a field still without a choice, against the name of an action in the next
        // key. English has one text for both, whereas Japanese, Korean, Russian and Chinese use
        // different forms, so merging the keys would make one of the two read wrongly.
        addRow("statePleaseSelect", "ja", u"選択してください");
        addRow("statePleaseSelect", "ko", u"선택하세요");
        addRow("statePleaseSelect", "ru", u"Выберите");
        addRow("statePleaseSelect", "zh", u"请选择");
        addRow("actionSelect", "ja", u"選択");
        addRow("actionSelect", "ko", u"선택");
        addRow("actionSelect", "ru", u"Выбрать");
        addRow("actionSelect", "zh", u"选择");

        // Browse texts and the track menu: the keys that embed a value, with
        // the numbers of the reference (12 tracks, 47 minutes, 40 results).
        addRows("albumReleasedIn",
                {u"Veröffentlicht 2024", u"Released in 2024", u"Publicado en 2024", u"Sorti en 2024",
                 u"2024 年リリース", u"2024년 발매", u"Выпущен в 2024", u"发行于 2024 年", u"發行於 2024 年"});
        // Takes a finished date as text, while albumReleasedIn above takes the year as a number
        // and adds the unit itself: "2024 年" comes from the sentence there. A text from dateYear
        // passed in here would bring its own unit.
        addRows("albumReleasedOn",
                {u"Veröffentlicht am ‹date›", u"Released ‹date›", u"Publicado el ‹date›", u"Sorti le ‹date›",
                 u"‹date› リリース", u"‹date› 발매", u"Выпущен ‹date›", u"发行于 ‹date›", u"發行於 ‹date›"});
        // Different numbers, 12 and 47, show that tracks come before minutes. The middle dot with
        // a blank on each side is the same in all tables; the words around it follow the language.
        addRows("albumTracksDuration",
                {u"12 Titel · 47 Min.", u"12 tracks · 47 min", u"12 canciones · 47 min", u"12 titres · 47 min",
                 u"12 曲 · 47 分", u"12곡 · 47분", u"12 треков · 47 мин", u"12 首 · 47 分钟", u"12 首 · 47 分鐘"});
        // The particle in the Korean text has the double form "을(를)", and German and French
        // address the user directly. The name stays bare in all nine, so it needs no quotation
        // marks.
        addRows("artistFollowed", {u"Sie folgen nun ‹name›", u"Followed ‹name›", u"Siguiendo a ‹name›",
                                   u"Vous suivez ‹name›", u"‹name› をフォローしました", u"‹name›을(를) 팔로우했습니다",
                                   u"Вы подписались на ‹name›", u"已关注 ‹name›", u"已追蹤 ‹name›"});
        // The name comes last in the European languages and first in Japanese, Korean and Chinese.
        // Code that built this heading by joining a prefix and the name could serve just one of
        // these groups.
        addRows("artistHotTracksOf", {u"Beliebte Titel von ‹name›", u"Top Tracks by ‹name›", u"Populares de ‹name›",
                                      u"Titres populaires de ‹name›", u"‹name› の人気曲", u"‹name›의 인기곡",
                                      u"Популярные треки ‹name›", u"‹name› 的热门歌曲", u"‹name› 的熱門歌曲"});
        addRows("npSimilarTo", {u"Ähnlich wie ‹name›", u"Similar to ‹name›", u"Similares a ‹name›",
                                u"Similaires à ‹name›", u"‹name› に似た曲", u"‹name›과(와) 비슷한 곡",
                                u"Похожие на ‹name›", u"和 ‹name› 相似", u"與 ‹name› 相似"});
        // Spanish, French, Russian and both Chinese tables use the same sentence here as for
        // searchNoResults below, while German, English, Japanese and Korean tell the two apart:
        // "Keine Treffer" against "Keine Ergebnisse". Equal rows under the two keys are therefore
        // expected.
        addRows("playlistNoMatch",
                {u"Keine Treffer für „‹query›“", u"No matches for \"‹query›\"", u"Sin resultados para «‹query›»",
                 u"Aucun résultat pour « ‹query› »", u"「‹query›」に一致する曲はありません",
                 u"\"‹query›\"에 대한 결과가 없습니다", u"Ничего не найдено по запросу «‹query›»",
                 u"没有找到「‹query›」", u"找不到「‹query›」"});
        // Spanish, French and Russian put the number in brackets, the others write it behind the
        // word. Traditional Chinese has the same characters as simplified Chinese and so inherits
        // the text.
        addRows("searchAllCount", {u"Alle 40", u"All 40", u"Todo (40)", u"Tout (40)", u"すべて 40", u"전체 40",
                                   u"Все (40)", u"全部 40", nullptr});
        // Separates the label and the query with a colon, whereas searchQueueName puts the query
        // in quotation marks. The two name different queues and must not come out alike: "Search:
        // ‹query›" against "Search "‹query›"".
        addRows("searchMcpQueueName",
                {u"Suche: ‹query›", u"Search: ‹query›", u"Buscar: ‹query›", u"Recherche : ‹query›", u"検索：‹query›",
                 u"검색: ‹query›", u"Поиск: ‹query›", u"搜索：‹query›", u"搜尋：‹query›"});
        addRows("searchNoResults",
                {u"Keine Ergebnisse für „‹query›“", u"No results for \"‹query›\"", u"Sin resultados para «‹query›»",
                 u"Aucun résultat pour « ‹query› »", u"「‹query›」の結果が見つかりませんでした",
                 u"\"‹query›\"에 대한 검색 결과가 없습니다", u"Ничего не найдено по запросу «‹query›»",
                 u"没有找到「‹query›」", u"找不到「‹query›」"});
        addRows("searchQueueName",
                {u"Suche „‹query›“", u"Search \"‹query›\"", u"Buscar «‹query›»", u"Recherche « ‹query› »",
                 u"検索「‹query›」", u"검색 \"‹query›\"", u"Поиск «‹query›»", u"搜索「‹query›」", u"搜尋「‹query›」"});
        // Spanish needs an article that agrees with the noun, "los" for albums and "las" for songs
        // in the next key. That is one reason why the two sentences are separate keys and not one
        // sentence with the noun as an argument.
        addRows("searchViewAllAlbums", {u"Alle 40 Alben anzeigen", u"View all 40 albums", u"Ver los 40 álbumes",
                                        u"Voir les 40 albums", u"全 40 アルバムを表示", u"앨범 40개 모두 보기",
                                        u"Показать все 40 альбомов", u"查看全部 40 张专辑", u"檢視全部 40 張專輯"});
        addRows("searchViewAllSongs", {u"Alle 40 Titel anzeigen", u"View all 40 songs", u"Ver las 40 canciones",
                                       u"Voir les 40 titres", u"全 40 曲を表示", u"노래 40곡 모두 보기",
                                       u"Показать все 40 треков", u"查看全部 40 首歌", u"檢視全部 40 首歌"});

        // Relative times, dates (2024-3-5, 12/1, 2024-3, 2024), counts,
        // durations, sort choices and the plain time words.
        addRows("timeDaysAgo", {u"vor 3 T.", u"3d ago", u"hace 3 d", u"il y a 3 j", u"3 日前", u"3일 전",
                                u"3 дн. назад", u"3 天前", nullptr});
        // The units are abbreviated where the language has a common short form, and the place of
        // the number changes: it follows "vor", "hace" and "il y a" and leads elsewhere.
        addRows("timeHoursAgo", {u"vor 5 Std.", u"5 hr ago", u"hace 5 h", u"il y a 5 h", u"5 時間前", u"5시간 전",
                                 u"5 ч. назад", u"5 小时前", u"5 小時前"});
        addRows("timeMinutesAgo", {u"vor 7 Min.", u"7 min ago", u"hace 7 min", u"il y a 7 min", u"7 分前", u"7분 전",
                                   u"7 мин. назад", u"7 分钟前", u"7 分鐘前"});
        // Spanish writes "mes(es)" because the accessor has no plural forms to choose from. The
        // row uses 2 and the one for years uses 1, so both sides of the optional ending appear
        // with the same fixed text.
        addRows("timeMonthsAgo", {u"vor 2 Mon.", u"2 mo ago", u"hace 2 mes(es)", u"il y a 2 mois", u"2 か月前",
                                  u"2개월 전", u"2 мес. назад", u"2 个月前", u"2 個月前"});
        addRows("timeYearsAgo", {u"vor 1 J.", u"1 yr ago", u"hace 1 año(s)", u"il y a 1 an(s)", u"1 年前", u"1년 전",
                                 u"1 г. назад", u"1 年前", nullptr});
        // Month and day are passed in that order, and 12 and 1 make a swap visible: English shows
        // "12/1", Spanish and French "1/12". German ends in a full stop, "1.12.", Russian does
        // not. The day stays "1", without a leading zero.
        addRows("dateMonthDay",
                {u"1.12.", u"12/1", u"1/12", u"1/12", u"12 月 1 日", u"12월 1일", u"1.12", u"12 月 1 日", nullptr});
        // The four Western European languages show the bare number. Russian adds "г." and the East
        // Asian tables their word for year, so a caller must not add a unit of its own.
        addRows("dateYear",
                {u"2024", u"2024", u"2024", u"2024", u"2024 年", u"2024년", u"2024 г.", u"2024 年", nullptr});
        // Separators and order are those of the full date without its day: "3.2024" in German and
        // "2024-3" in English. The month is not padded, so these texts are for display and do not
        // sort by date.
        addRows("dateYearMonth", {u"3.2024", u"2024-3", u"3/2024", u"3/2024", u"2024 年 3 月", u"2024년 3월", u"3.2024",
                                  u"2024 年 3 月", nullptr});
        // With 2024, 3 and 5 each part can be told from the others. English keeps year, month, day
        // as "2024-3-5"; German, Spanish, French and Russian reverse the order to day, month,
        // year.
        addRows("dateYearMonthDay", {u"5.3.2024", u"2024-3-5", u"5/3/2024", u"5/3/2024", u"2024 年 3 月 5 日",
                                     u"2024년 3월 5일", u"5.3.2024", u"2024 年 3 月 5 日", nullptr});
        addRows("countAlbums", {u"12 Alben", u"12 albums", u"12 álbumes", u"12 albums", u"12 アルバム", u"앨범 12개",
                                u"12 альбомов", u"12 张专辑", u"12 張專輯"});
        // The count arrives as a text, unlike in countAlbums, so the caller may shorten or group
        // it before the call. The Korean unit follows without a blank, "‹count›개", and Russian
        // abbreviates the noun, which avoids its plural forms.
        addRows("countComments", {u"‹count› Kommentare", u"‹count› comments", u"‹count› comentarios",
                                  u"‹count› commentaires", u"‹count› 件のコメント", u"댓글 ‹count›개",
                                  u"‹count› коммент.", u"‹count› 条评论", u"‹count› 則評論"});
        addRows("countPlays", {u"‹count›× gespielt", u"‹count› plays", u"‹count› reproducciones", u"‹count› écoutes",
                               u"‹count› 回", u"‹count›회", u"‹count› прослуш.", u"‹count› 次", nullptr});
        // Equal to countTracks below in German, Spanish, French, Japanese, Korean and Russian.
        // English and Chinese keep the two apart, "12 songs" and "12 tracks", and keyPairs expects
        // exactly this division.
        addRows("countSongs", {u"12 Titel", u"12 songs", u"12 canciones", u"12 titres", u"12 曲", u"12곡", u"12 треков",
                               u"12 首歌曲", nullptr});
        addRows("countTracks", {u"12 Titel", u"12 tracks", u"12 canciones", u"12 titres", u"12 曲", u"12곡",
                                u"12 треков", u"12 首", nullptr});
        // Hours and minutes are separate keys, each with its own unit. A duration with both has to
        // be joined by the caller, since neither text contains a separator.
        addRows("durationHours",
                {u"2 Std.", u"2 hr", u"2 h", u"2 h", u"2 時間", u"2시간", u"2 ч", u"2 小时", u"2 小時"});
        addRows("durationMinutes",
                {u"47 Min.", u"47 min", u"47 min", u"47 min", u"47 分", u"47분", u"47 мин", u"47 分钟", u"47 分鐘"});
        // Russian names the range of its own alphabet, "А-Я". The Cyrillic "А" looks like the
        // Latin letter but is another character, which the comparison notices and a reader may
        // not.
        addRows("sortAlbumAZ", {u"Album A-Z", u"Album A-Z", u"Álbum A-Z", u"Album A-Z", u"アルバム A-Z", u"앨범 A-Z",
                                u"Альбом А-Я", u"专辑 A-Z", u"專輯 A-Z"});
        addRows("sortTitleAZ", {u"Titel A-Z", u"Title A-Z", u"Título A-Z", u"Titre A-Z", u"タイトル A-Z", u"제목 A-Z",
                                u"Название А-Я", u"标题 A-Z", u"標題 A-Z"});
        // The three plain time words take no argument. "Gestern" or "Today" depend on calendar
        // dates and not on hours passed, so the choice between them and timeHoursAgo is up to the
        // caller.
        addRows("timeJustNow", {u"Gerade eben", u"Just now", u"Ahora mismo", u"À l'instant", u"たった今", u"방금 전",
                                u"Только что", u"刚刚", u"剛剛"});
        addRows("timeToday",
                {u"Heute", u"Today", u"Hoy", u"Aujourd'hui", u"今日", u"오늘", u"Сегодня", u"今天", nullptr});
        addRows("timeYesterday",
                {u"Gestern", u"Yesterday", u"Ayer", u"Hier", u"昨日", u"어제", u"Вчера", u"昨天", nullptr});
        // English has the same text for both keys, simplified Chinese has two words for artist.
        // The rows state which word belongs to which key; the "artists" row of keyPairs just says
        // that they differ.
        addRow("tabArtistSearch", "zh", u"歌手");
        addRow("tabArtists", "zh", u"艺人");

        // Plug-in installation: the texts whose shape differs, and the link
        // field's placeholder, whose domain is the same everywhere.
        addRows("pluginPublishedAgo",
                {u", veröffentlicht ‹ago›", u", published ‹ago›", u", publicado ‹ago›", u", publié ‹ago›",
                 u"、‹ago›に公開", u", ‹ago› 게시됨", u", опубликовано ‹ago›", u"，‹ago›发布", u"，‹ago›發佈"});
        // Quoted names appear in the marks of the language, and the verb stands before or behind
        // them as the grammar asks. Korean uses straight marks like English, so the marks alone do
        // not tell these two tables apart.
        addRows("pluginInstalledToast",
                {u"„‹name›“ installiert", u"Installed \"‹name›\"", u"«‹name›» instalado", u"« ‹name› » installé",
                 u"「‹name›」をインストールしました", u"\"‹name›\" 설치됨", u"«‹name›» установлен", u"已安装「‹name›」",
                 u"已安裝「‹name›」"});
        // The last entry is nullptr although the text for a first installation above has a
        // traditional-Chinese wording. This agrees with installationKeys, where pluginUpdatedToast
        // is listed as inherited.
        addRows("pluginUpdatedToast", {u"„‹name›“ aktualisiert", u"Updated \"‹name›\"", u"«‹name›» actualizado",
                                       u"« ‹name› » mis à jour", u"「‹name›」をアップデートしました",
                                       u"\"‹name›\" 업데이트됨", u"«‹name›» обновлён", u"已更新「‹name›」", nullptr});
        // The words after the domain are examples for the user and are translated where a table
        // chose to: "besitzer", "autor", "作者". Japanese and Korean keep the English form, so three
        // of the rows are equal on purpose.
        addRows("pluginInstallPlaceholder",
                {u"github.com/besitzer/repo", u"github.com/owner/repo", u"github.com/autor/repo",
                 u"github.com/auteur/depot", u"github.com/owner/repo", u"github.com/owner/repo",
                 u"github.com/автор/репозиторий", u"github.com/作者/仓库", u"github.com/作者/儲存庫"});
        // One language is enough for the exact text, because installedVersionBadgeWithoutALabel
        // checks the shape of this badge in all tables: it ends in the version and starts with the
        // text of the plain badge.
        addRow("pluginInstalledVersion", "en", u"Installed ‹version›");

        // Plug-in management, permissions and capability labels.
        addRows("pluginsLoadedToast",
                {u"12 Plugins geladen", u"Loaded 12 plugins", u"12 plugins cargados", u"12 plugins chargés",
                 u"12 個のプラグインを読み込みました", u"플러그인 12개 불러옴", u"Загружено плагинов: 12",
                 u"已加载 12 个插件", u"已載入 12 個外掛"});
        // The question mark follows each language: Spanish opens with "¿", French sets a blank
        // before the mark, and Japanese and Chinese use the full-width form. The name is placed
        // inside the language's own quotation marks.
        addRows("pluginUninstallTitle",
                {u"„‹name›“ deinstallieren?", u"Uninstall \"‹name›\"?", u"¿Desinstalar «‹name›»?",
                 u"Désinstaller « ‹name› » ?", u"「‹name›」をアンインストールしますか？",
                 u"\"‹name›\"을(를) 제거할까요?", u"Удалить «‹name›»?", u"卸载「‹name›」？", u"解除安裝「‹name›」？"});
        // The number is the total, not what remains after the hosts shown: a caller that lists two
        // of five hosts passes 5. German, Spanish, French and Russian put it in brackets behind
        // the hosts, Japanese and Chinese build it into the sentence.
        addRows(
            "pluginCanAccessHostsMore",
            {u"Zugriff auf ‹hosts› (insgesamt 5)", u"Accesses ‹hosts› and 5 total", u"Accede a ‹hosts› (5 en total)",
             u"Accède à ‹hosts› (5 au total)", u"‹hosts› など計 5 件にアクセス可能", u"‹hosts› 외 총 5개 접근 가능",
             u"Доступ к ‹hosts› (всего 5)", u"可访问 ‹hosts› 等 5 个", u"可存取 ‹hosts› 等 5 個"});
        // The programs open the sentence and a fixed explanation follows. Japanese and Chinese use
        // their own full stop or comma after the list, so the caller passes the list without
        // closing punctuation.
        addRows("pluginPermProcessDetail",
                {u"‹programs›. Standardmäßig aus; in Plugin-Einstellungen aktivierbar",
                 u"‹programs›. Off by default; can be enabled in plugin settings",
                 u"‹programs›. Desactivado por defecto; activable en ajustes del plugin",
                 u"‹programs›. Désactivé par défaut ; activable dans les paramètres du plugin",
                 u"‹programs›。デフォルトでオフ、プラグイン設定で有効化できます",
                 u"‹programs›. 기본 꺼짐, 플러그인 설정에서 켤 수 있음",
                 u"‹programs›. По умолчанию выкл.; включается в настройках плагина",
                 u"‹programs›，默认关闭，可在插件设置中开启", u"‹programs›，預設關閉，可在外掛設定中開啟"});
        // The hosts come first and the rest is an addition, set off by a comma in most of the
        // tables. For a plug-in without hosts of its own, pluginOnlyYourServer has a sentence that
        // does not start with an empty list.
        addRows(
            "pluginAndYourServer",
            {u"‹hosts› sowie der in den Einstellungen angegebene Server",
             u"‹hosts›, and the server configured in settings", u"‹hosts›, y el servidor configurado en los ajustes",
             u"‹hosts›, ainsi que le serveur configuré dans les paramètres", u"‹hosts›、および設定で指定したサーバー",
             u"‹hosts› 및 설정에서 지정한 서버", u"‹hosts›, а также сервер из настроек",
             u"‹hosts›，以及你在设置里填写的服务器", u"‹hosts›，以及您在設定中填寫的伺服器"});
        // Labels several tables share: the French "Playlists" and "Radio",
        // and the traditional-Chinese "歌詞" in Japanese.
        for (const char* tag : {"de", "en", "es", "fr"}) {
            // Four rows with one spelling, for German, English, Spanish and French. The loop
            // covers both labels so that the list of languages stands in one place.
            addRow("capPlaylist", tag, u"Playlists");
            addRow("capRadio", tag, u"Radio");
        }
        // Japanese and traditional Chinese write this word with the same characters. Simplified
        // Chinese has "歌词", with a different second character, so the zh-Hant row also shows that
        // the label is not inherited.
        addRow("capLyrics", "ja", u"歌詞");
        addRow("capLyrics", "zh-Hant", u"歌詞");
        // Just the English wording is fixed for this key. The colon and the blank before ‹error›
        // are part of the text, as in the other failure messages.
        addRow("pluginInstallFailed", "en", u"Installation failed: ‹error›");
    }

    // The English text of every plug-in key, in the tables' {argument}
    // notation.
    void englishTexts_data()
    {
        // Two columns suffice, because these rows look at the English file and not at a finished
        // text. Arguments stay in braces, so a renamed argument such as {ago} shows up here even
        // where the words around it are unchanged.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // The strings are literals and live for the whole run, and the array behind the list lives
        // as long as this variable, so the loop below can use the pointers directly. A key added
        // to the plug-in area needs an entry here by hand; the test does not notice one that is
        // left out.
        const std::initializer_list<std::pair<const char*, const char*>> english{
            // Installation.
            {"pluginTabInstalled", "Installed"},
            {"pluginTabOfficial", "Official"},
            {"pluginFind", "Find Plugins"},
            {"pluginOpenDir", "Open Plugins Folder"},
            {"pluginDevDocs", "Plugin Documentation ›"},
            {"pluginThirdPartyHint", "Third-party plugins are maintained by their respective authors"},
            {"pluginEmptyTitle", "No plugins installed"},
            {"pluginEmptyHint", "Install via GitHub link"},
            {"pluginInstallTitle", "Install Plugin"},
            {"pluginComingSoon", "Coming soon"},
            {"officialEmbyDesc", "Connect to an Emby server"},
            {"officialJellyfinDesc", "Connect to a Jellyfin server"},
            {"officialPlexDesc", "Connect to Plex Media Server"},
            {"officialSubsonicDesc", "Connect to Navidrome and other Subsonic servers"},
            {"pluginInstallFromLink", "Install from Link"},
            {"pluginInstallFromLinkHint", "GitHub repository, Release, or .zip"},
            {"pluginInstallPrompt", "Paste a GitHub repository URL\nor a plugin download link"},
            {"pluginInstallPlaceholder", "github.com/owner/repo"},
            {"pluginInstallSupportHint", "Supports GitHub repositories, Releases, plugin.json, and .zip links"},
            {"pluginNextStep", "Next"},
            {"pluginReading", "Reading…"},
            {"pluginInstallFromLocal", "Install from local folder…"},
            {"pluginLocalFolder", "Local folder"},
            {"pluginLatestCode", "Latest code"},
            {"pluginPublishedAgo", ", published {ago}"},
            {"pluginInstalledVersion", "Installed {version}"},
            {"pluginPermissionsNeeded", "Required Permissions"},
            {"pluginCapabilitiesProvided", "Capabilities"},
            {"pluginNavIconHint", "Items with icons are added to the sidebar"},
            {"pluginTrustHint", "Only install plugins from sources you trust"},
            {"pluginInstalling", "Installing…"},
            {"pluginInstalledToast", "Installed \"{name}\""},
            {"pluginUpdatedToast", "Updated \"{name}\""},
            {"pluginInstallFailed", "Installation failed: {error}"},
            // Management.
            {"pluginHasUpdate", "Update"},
            {"pluginUpdateAvailable", "Update available: {version}"},
            {"pluginSignedInAs", "Signed in as {account}"},
            {"pluginNeedSetting", "Requires {label}"},
            {"pluginDisabledBadge", "Disabled"},
            {"pluginNotLoadedBadge", "Not Loaded"},
            {"pluginNotLoadedStatus", "Plugin failed to load"},
            {"pluginSignInAccount", "Sign In"},
            {"pluginSettingsEllipsis", "Plugin Settings…"},
            {"pluginDisable", "Disable Plugin"},
            {"pluginReload", "Reload Plugins"},
            {"pluginUninstallEllipsis", "Uninstall Plugin…"},
            {"pluginDeleteEllipsis", "Delete Plugin…"},
            {"pluginSettingsTitle", "Plugin Settings"},
            {"pluginSectionAccount", "Account"},
            {"pluginSignInSyncHint", "Sign in to sync favorites and playlists"},
            {"pluginSectionCapabilities", "Capabilities"},
            {"pluginSectionPermissions", "Permissions"},
            {"pluginGetIt", "Get ›"},
            {"pluginDisabledHint", "Plugin is disabled. Enable to take effect"},
            {"pluginUninstallBtn", "Uninstall Plugin"},
            {"pluginUninstallTitle", "Uninstall \"{name}\"?"},
            {"pluginUninstallMessage", "Plugin settings and sign-in data will be deleted"},
            {"pluginUninstalled", "Uninstalled \"{name}\""},
            {"pluginEnabledToast", "Enabled \"{name}\""},
            {"pluginDisabledToast", "Disabled \"{name}\""},
            {"pluginsLoadedToast", "Loaded {count} plugins"},
            // Permissions, hosts and programs.
            {"pluginPermNetwork", "Network access"},
            {"pluginPermNoNetwork", "No network access"},
            {"pluginPermNoNetworkDetail", "Does not connect to any website"},
            {"pluginPermAnyWebsite", "Any website"},
            {"pluginPermAnyWebsiteDetail", "Can connect to any website"},
            {"pluginPermSignInDetail", "Opens a sign-in page and reads cookies after sign-in"},
            {"pluginPermProcess", "Run local programs"},
            {"pluginPermProcessBadge", "Requires permission"},
            {"pluginPermProcessDetail", "{programs}. Off by default; can be enabled in plugin settings"},
            {"pluginPermStorage", "Local storage"},
            {"pluginPermStorageDetail", "Stores settings, sign-in state, and cache"},
            {"pluginPermAnyWebsiteFull", "Can access any website"},
            {"pluginCanAccessHosts", "Accesses {hosts}"},
            {"pluginCanAccessHostsMore", "Accesses {hosts} and {total} total"},
            {"pluginYourServer", "your configured server"},
            {"pluginOnlyYourServer", "Only accesses the server configured in settings"},
            {"pluginAndYourServer", "{hosts}, and the server configured in settings"},
            {"pluginAnyProgram", "Any local program"},
            // Capability labels.
            {"capSuggest", "Suggestions"},
            {"capLyrics", "Lyrics"},
            {"capPlaylist", "Playlists"},
            {"capEditPlaylist", "Edit Playlists"},
            {"capFavorites", "Favorites"},
            {"capAlbum", "Albums"},
            {"capArtist", "Artists"},
            {"capRadio", "Radio"},
            {"capSimilar", "Similar"},
            {"capHistory", "History"},
            {"capDislike", "Dislike"},
            {"capTrackMenu", "Track Menu"},
        };
        // The texts are decoded as UTF-8 since some contain "…" or "›", which are not Latin-1
        // characters. The keys are plain ASCII and double as row names.
        for (const auto& [key, expected] : english)
            QTest::newRow(key) << QString::fromLatin1(key) << QString::fromUtf8(expected);
    }

    void englishTexts()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // Asked first to give a misspelt key a clear message. Without it the lookup below would
        // yield an empty string, and the failure would look like a missing translation.
        QVERIFY2(table("schema").contains(key), qPrintable("not a key: " + key));
        // Compares the stored pattern, not what an accessor makes of it. For pluginUninstallTitle
        // this is "Uninstall "{name}"?", while referenceTexts expects "Uninstall "‹name›"?" after
        // insertion.
        QCOMPARE(table("en").value(key).toString(), expected);
    }

    void referenceTexts()
    {
        QFETCH(QString, key);
        QFETCH(QString, tag);
        QFETCH(QString, expected);
        const auto call = calls().find(key);
        // Fails just this row and lets the others run, unlike text(), which ends the program for
        // the same mistake. That is why the lookup is repeated here and not delegated.
        QVERIFY2(call != calls().end(), qPrintable("no call for " + key));
        // Runs the accessor on the table of the row's language with the arguments stored in
        // calls(). QCOMPARE shows both strings on failure, so a differing blank or mark can be
        // found by comparing the two.
        QCOMPARE(call->second(l10n::l10nForTag(tag)), expected);
    }

    void traditionalChineseKeepsTheSimplifiedText()
    {
        // Both tables are needed side by side: the test compares them with each other and states
        // no wording. A change of the simplified text passes as long as the traditional table
        // keeps following it.
        const AppLocalizations& zh = l10n::l10nForTag(QStringLiteral("zh"));
        const AppLocalizations& zhHant = l10n::l10nForTag(QStringLiteral("zh-Hant"));
        // Two texts with an argument and one without cover both kinds of accessor. Both sides get
        // the same marker, so a difference could come just from the wording.
        QCOMPARE(zhHant.pluginErrStopped(marker("name")), zh.pluginErrStopped(marker("name")));
        QCOMPARE(zhHant.pluginErrNotFoundUrl(marker("url")), zh.pluginErrNotFoundUrl(marker("url")));
        QCOMPARE(zhHant.pluginErrManifestNoName(), zh.pluginErrManifestNoName());
    }

    void traditionalChineseWordsEverySourceText()
    {
        const AppLocalizations& zh = l10n::l10nForTag(QStringLiteral("zh"));
        const AppLocalizations& zhHant = l10n::l10nForTag(QStringLiteral("zh-Hant"));
        // The opposite of the test above: an accessor that fell back to the simplified text would
        // make the two sides equal and fail here. The check says that the texts differ, not that
        // the traditional one is right; the exact wording is left to the reference rows.
        QVERIFY(zhHant.sourceLocal() != zh.sourceLocal());
        QVERIFY(zhHant.sourceNotFound() != zh.sourceNotFound());
        // The same marker goes to both sides. Different arguments would make the texts unequal
        // even if the wording were inherited, and the check would say nothing.
        QVERIFY(zhHant.sourceErrNotFound(marker("sourceId")) != zh.sourceErrNotFound(marker("sourceId")));
        QVERIFY(zhHant.sourceFolderAlreadyScanned() != zh.sourceFolderAlreadyScanned());
        QVERIFY(zhHant.sourceNoMusicFound() != zh.sourceNoMusicFound());
        QVERIFY(zhHant.localRecentlyAdded() != zh.localRecentlyAdded());
        QVERIFY(zhHant.localFileMovedOrDeleted() != zh.localFileMovedOrDeleted());
        QVERIFY(zhHant.localArtistNotFound() != zh.localArtistNotFound());
        QVERIFY(zhHant.remoteNeedSignIn() != zh.remoteNeedSignIn());
    }

    void newVersionTextKeepsItsDoubleBlank()
    {
        const QString english = l10n::l10nForTag(QStringLiteral("en")).updaterNewVersion();
        // "New" 3, a blank 1, "version" 7, two blanks 2 and "available" 9 make 22. The length
        // catches a blank added at either end, which the search for the middle part below would
        // let through.
        QCOMPARE(english.size(), 22);
        QVERIFY(english.contains(QStringLiteral("version  available")));
    }

    void ongoingStatesEndInOneEllipsisCharacter_data()
    {
        QTest::addColumn<QString>("key");
        // Texts that tell of something still going on. A new state of this kind has to be added
        // here, and also to calls(), because the test gets its texts through text().
        for (const char* key :
             {"aboutChecking", "storageClearing", "sourceScanning", "commentPosting", "actionSaving", "stateLoading",
              "stateLoadingShort", "stateSigningIn", "stateSigningInShort", "pluginReading", "pluginInstalling"}) {
            QTest::newRow(key) << QString::fromLatin1(key);
        }
    }

    void ongoingStatesEndInOneEllipsisCharacter()
    {
        QFETCH(QString, key);
        for (const QString& tag : allTags()) {
            // The pointer from qPrintable belongs to a temporary that lives to the end of this
            // statement, which is long enough for the call. Kept in a variable for the loop, it
            // would point to freed memory.
            const QString state = text(qPrintable(key), tag);
            // Two conditions because a text could satisfy one alone: "Loading..." fails the first,
            // and "Wait... loading…" passes the first but fails the second. The failure message
            // names the language; the key is the name of the row.
            QVERIFY2(state.endsWith(QChar(0x2026)) && !state.contains(QStringLiteral("...")), qPrintable(tag));
        }
    }

    // Two keys with the given texts equal in some tables and different in
    // others; each stays a key of its own.
    void keyPairs_data()
    {
        // A language that appears in neither list is not checked. This is used where the relation
        // of the two texts does not matter, as for "clear", which names just English, Korean and
        // simplified Chinese.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("equalIn");
        QTest::addColumn<QStringList>("differentIn");
        const QStringList all = allTags();
        // Equal in all nine languages and still two keys: one is a settings page, the other a
        // group of shortcuts. The row fails as soon as a table words them differently, and then
        // the language has to move to the other list.
        QTest::newRow("playback heading") << "settingsPlayback"
                                          << "shortcutGroupPlayback" << all << QStringList();
        QStringList withoutGerman = all;
        // Works on a copy, so the full list stays complete. German has its own word for one of the
        // two mute texts and is therefore listed as different.
        withoutGerman.removeAll(QStringLiteral("de"));
        QTest::newRow("mute") << "miniMute"
                              << "shortcutMute" << withoutGerman << QStringList{"de"};
        // The two lists together name the nine languages, four with equal texts and five with
        // different ones, so no table is left open. The same is true of the evening pair, with one
        // and eight, and of songs and tracks, with six and three.
        QTest::newRow("noon and afternoon") << "greetingNoon"
                                            << "greetingAfternoon" << QStringList{"en", "es", "ja", "ru"}
                                            << QStringList{"de", "fr", "ko", "zh", "zh-Hant"};
        QTest::newRow("evening and late night") << "greetingEvening"
                                                << "greetingLateNight" << QStringList{"es"}
                                                << QStringList{"de", "en", "fr", "ja", "ko", "ru", "zh", "zh-Hant"};
        QTest::newRow("clear") << "actionClear"
                               << "actionClearShort" << QStringList{"en"} << QStringList{"ko", "zh"};
        QTest::newRow("loading") << "stateLoading"
                                 << "stateLoadingShort" << QStringList{"en"} << QStringList{"de", "ko", "zh"};
        QTest::newRow("signing in") << "stateSigningIn"
                                    << "stateSigningInShort" << QStringList{"en"} << QStringList{"de", "es", "zh"};
        QTest::newRow("select") << "statePleaseSelect"
                                << "actionSelect" << QStringList{"en"} << QStringList{"ja", "ko", "ru", "zh"};
        // The division matches the rows of countSongs and countTracks in referenceTexts_data.
        // Traditional Chinese inherits both texts and so falls on the same side as simplified
        // Chinese.
        QTest::newRow("songs and tracks")
            << "countSongs"
            << "countTracks" << QStringList{"de", "es", "fr", "ja", "ko", "ru"} << QStringList{"en", "zh", "zh-Hant"};
        QTest::newRow("artists") << "tabArtistSearch"
                                 << "tabArtists" << QStringList{"en"} << QStringList{"zh"};
        QTest::newRow("saved") << "libraryCollected"
                               << "stateSaved" << QStringList{"en"} << QStringList{"zh"};
        // The list of differences is empty, so just the English texts are compared. The row
        // records that the keys share a text there and promises nothing about the other languages.
        QTest::newRow("album") << "playlistColAlbum"
                               << "albumKindAlbum" << QStringList{"en"} << QStringList();
    }

    void keyPairs()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QStringList, equalIn);
        QFETCH(QStringList, differentIn);
        // Compares the finished texts. For keys with arguments both calls in calls() must pass the
        // same value, or the texts would differ for that reason alone; countSongs and countTracks
        // both get 12.
        for (const QString& tag : equalIn) QCOMPARE(text(qPrintable(first), tag), text(qPrintable(second), tag));
        for (const QString& tag : differentIn) {
            // QVERIFY2 with the tag as its message, because QCOMPARE has no form for "not equal"
            // in older Qt 6 releases, and a bare check would not say which language failed.
            QVERIFY2(text(qPrintable(first), tag) != text(qPrintable(second), tag), qPrintable(tag));
        }
    }

    void twoLineTextsBreakOnce()
    {
        for (const QString& tag : allTags()) {
            for (const char* key : {"storageClearMessage", "signOutConfirmMessage", "pluginInstallPrompt"}) {
                // Exactly one break: none would give a single long line, and two would leave more
                // than the two lines meant for these messages. The message names both tag and key,
                // since neither is part of a row name here.
                QVERIFY2(text(key, tag).count(QChar(u'\n')) == 1, qPrintable(tag + " " + key));
            }
        }
        // Counting says nothing about where the break is, so the English texts are also checked
        // for the words on either side of it. The other languages may break wherever their
        // sentence allows.
        QVERIFY(text("storageClearMessage", "en").contains(QStringLiteral("cleared\nand fetched again")));
        QVERIFY(text("signOutConfirmMessage", "en").contains(QStringLiteral("hidden\nuntil")));
        QCOMPARE(text("pluginInstallPrompt", "en"),
                 QStringLiteral("Paste a GitHub repository URL\nor a plugin download link"));
    }

    // The caller trims the installed-version badge, so an empty version label
    // leaves the plain badge of an installed plug-in.
    void installedVersionBadgeWithoutALabel()
    {
        for (const QString& tag : allTags()) {
            // This name hides the member function table() inside the loop. Here it means the
            // accessors of one language, not a JSON file.
            const AppLocalizations& table = l10n::l10nForTag(tag);
            // With an empty version the English text is "Installed ", which trims to "Installed",
            // the text of pluginTabInstalled. The two keys are thereby tied together: rewording
            // one in some language means rewording the other as well.
            QCOMPARE(table.pluginInstalledVersion(QString()).trimmed(), table.pluginTabInstalled());
            // The version has to come last. With words behind it, an empty version would leave its
            // gap inside the text, where trimming does not reach.
            QVERIFY2(table.pluginInstalledVersion(marker("version")).endsWith(marker("version")), qPrintable(tag));
        }
        // Shows that the accessor leaves the trailing blank in place and does not trim by itself,
        // so the trimming stays a duty of the caller.
        QCOMPARE(l10n::l10nForTag(QStringLiteral("en")).pluginInstalledVersion(QString()),
                 QStringLiteral("Installed "));
    }

    void addFolderEntryIsTheButtonWithAnEllipsis()
    {
        for (const QString& tag : allTags()) {
            // The texts are built from each other, so a new wording of the button has to be
            // carried over to the menu entry. The ellipsis is the single character U+2026; three
            // dots would not match. sourceAddFolder is a third key and is not part of this rule.
            QCOMPARE(text("sourceAddFolderEllipsis", tag), text("sourceAddMusicFolder", tag) + QChar(0x2026));
        }
    }

    void argumentsAreInsertedWithoutPluralOrCondition()
    {
        const AppLocalizations& en = l10n::l10nForTag(QStringLiteral("en"));
        // "1 folders" is the intended result: the number is put in and the noun stays as written.
        // If plural forms are introduced one day, this test and its neighbours have to change with
        // them.
        QCOMPARE(en.sourceFolderAlbums(1, 1), QStringLiteral("1 folders, 1 albums"));
        // A large number gets no separators, and 0 is treated like other numbers, with no special
        // text such as "no albums".
        QCOMPARE(en.sourceFolderAlbums(1234567, 0), QStringLiteral("1234567 folders, 0 albums"));
        QCOMPARE(l10n::l10nForTag(QStringLiteral("de")).sourceFolderAlbums(1, 1), QStringLiteral("1 Ordner, 1 Alben"));
        // An empty error keeps the colon and the blank behind it. The accessor does not shorten
        // the sentence, so a caller that has no reason to show must choose another text.
        QCOMPARE(en.stateSaveFailed(QString()), QStringLiteral("Failed to save: "));
        for (const QString& tag : allTags()) {
            // The kind is passed through untranslated and has to be found in the message of all
            // nine languages. Just the English frame around it is compared in full.
            QVERIFY(l10n::l10nForTag(tag).remoteErrorKind(QStringLiteral("failed")).contains(u"failed"));
        }
        QCOMPARE(en.remoteErrorKind(QStringLiteral("failed")), QStringLiteral("Error (failed)"));
    }

    void numbersAndValuesAreInsertedAsTheyStand()
    {
        const AppLocalizations& en = l10n::l10nForTag(QStringLiteral("en"));
        QCOMPARE(en.searchViewAllSongs(1), QStringLiteral("View all 1 songs"));
        QCOMPARE(en.countSongs(1), QStringLiteral("1 songs"));
        QCOMPARE(en.countAlbums(0), QStringLiteral("0 albums"));
        // Digits are inserted as they are, without grouping by language. Where a grouped number is
        // wanted, the accessor takes a text instead, as countPlays does below with "1,234".
        QCOMPARE(en.countTracks(1234567), QStringLiteral("1234567 tracks"));
        QCOMPARE(en.timeYearsAgo(1), QStringLiteral("1 yr ago"));
        // A negative number is accepted and keeps its sign. Choosing a fitting text for a date in
        // the future is left to the caller.
        QCOMPARE(en.timeDaysAgo(-2), QStringLiteral("-2d ago"));
        // Month and day are not padded: January 9 gives "2024-1-9", not "2024-01-09".
        QCOMPARE(en.dateYearMonthDay(2024, 1, 9), QStringLiteral("2024-1-9"));
        QCOMPARE(en.countPlays(QStringLiteral("1,234")), QStringLiteral("1,234 plays"));
        // Quotation marks inside the name are neither escaped nor replaced, so the finished text
        // has straight marks within straight marks. The name is shown just as the user typed it.
        QCOMPARE(en.toastAddedToPlaylist(QStringLiteral("My \"best\"")), QStringLiteral("Added to \"My \"best\"\""));
        QCOMPARE(en.toastPlaybackError(QString()), QStringLiteral("Playback error: "));
        QCOMPARE(en.pluginsLoadedToast(1), QStringLiteral("Loaded 1 plugins"));
        QCOMPARE(en.pluginsLoadedToast(0), QStringLiteral("Loaded 0 plugins"));
        // The separator between hosts comes from the caller, a comma for English and "、" in the
        // Chinese check below. The accessor sees one text and does not know how many hosts it
        // holds.
        QCOMPARE(en.pluginCanAccessHostsMore(QStringLiteral("a.example, b.example"), 1000),
                 QStringLiteral("Accesses a.example, b.example and 1000 total"));
        QCOMPARE(
            l10n::l10nForTag(QStringLiteral("zh")).pluginCanAccessHostsMore(QStringLiteral("a.example、b.example"), 3),
            QStringLiteral("可访问 a.example、b.example 等 3 个"));

        // An empty query still stands between the language's marks.
        QCOMPARE(en.searchNoResults(QString()), QStringLiteral("No results for \"\""));
        // The marks belong to the sentence and not to the argument, so they remain when there is
        // nothing to enclose. Callers that want no empty pair of marks have to test the query
        // first.
        QCOMPARE(en.searchQueueName(QString()), QStringLiteral("Search \"\""));
        QCOMPARE(en.playlistNoMatch(QString()), QStringLiteral("No matches for \"\""));
        const AppLocalizations& fr = l10n::l10nForTag(QStringLiteral("fr"));
        // The French marks bring a blank on the inside of each, so an empty query leaves two
        // blanks between them.
        QCOMPARE(fr.searchNoResults(QString()), QStringLiteral("Aucun résultat pour «  »"));
        const AppLocalizations& zh = l10n::l10nForTag(QStringLiteral("zh"));
        QCOMPARE(zh.playlistNoMatch(QString()), QStringLiteral("没有找到「」"));
    }

    void sortChoicesKeepTheirAlphabetsRange()
    {
        // Both ranges are built once and compared as whole endings, because a label could
        // otherwise mix the two alphabets.
        const QString latin = QStringLiteral("A-Z");
        // Given as code points, U+0410 to U+042F, since the Cyrillic "А" cannot be told from the
        // Latin "A" in most fonts. Typed directly, it could be replaced by the Latin letter
        // without anyone noticing.
        const QString cyrillic = QString(QChar(0x0410)) + u'-' + QChar(0x042F);
        for (const QString& tag : allTags()) {
            for (const char* key : {"sortAlbumAZ", "sortTitleAZ"}) {
                const QString label = text(key, tag);
                const bool russian = tag == u"ru";
                QVERIFY2(label.endsWith(russian ? cyrillic : latin), qPrintable(tag + " " + key));
                // The ending alone would accept a label that also has the other range further
                // forward. This makes sure that the foreign range is absent from the whole label.
                QVERIFY2(!label.contains(russian ? latin : cyrillic), qPrintable(tag + " " + key));
            }
        }
    }

    void greetingByHour_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("key");
        // The rows come in pairs that stand on either side of a change: 04:59 and 05:00, 10:59 and
        // 11:00, 12:59 and 13:00, 17:59 and 18:00. With 00:00 and 23:59 as the ends of the day,
        // the hour at which a greeting starts belongs to the new greeting.
        QTest::newRow("00:00") << QTime(0, 0) << "greetingLateNight";
        QTest::newRow("04:59") << QTime(4, 59) << "greetingLateNight";
        QTest::newRow("05:00") << QTime(5, 0) << "greetingMorning";
        QTest::newRow("10:59") << QTime(10, 59) << "greetingMorning";
        QTest::newRow("11:00") << QTime(11, 0) << "greetingNoon";
        QTest::newRow("12:59") << QTime(12, 59) << "greetingNoon";
        QTest::newRow("13:00") << QTime(13, 0) << "greetingAfternoon";
        QTest::newRow("17:59") << QTime(17, 59) << "greetingAfternoon";
        QTest::newRow("18:00") << QTime(18, 0) << "greetingEvening";
        QTest::newRow("23:59") << QTime(23, 59) << "greetingEvening";
    }

    void greetingByHour()
    {
        QFETCH(QTime, time);
        QFETCH(QString, key);
        for (const QString& tag : allTags()) {
            // One language would not be enough. English has the same text for noon and afternoon,
            // so it cannot tell 12:59 from 13:00, and Spanish has the same for evening and late
            // night. German differs in both pairs, and the other tables check that the greeting is
            // taken from the table passed in.
            QCOMPARE(l10n::greeting(time, l10n::l10nForTag(tag)), text(qPrintable(key), tag));
        }
    }

    // Which keys of an area the traditional-Chinese table words itself and
    // which it takes from the simplified table unchanged.
    void traditionalChineseOverrides_data()
    {
        // The first column is the whole area, the second the part of it that is inherited. A name
        // in the second but not in the first is never looked at, because the test walks through
        // the first.
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("inherited");
        QTest::newRow("settings") << settingsKeys()
                                  << QStringList{"aboutVersion", "settingsPlayback", "shortcutGroupPlayback",
                                                 "storageApi",   "storageClearing",  "swatchLilac",
                                                 "swatchMint",   "swatchSun",        "swatchRose",
                                                 "swatchFlame"};
        // With an empty list of exceptions, the whole area must have its own traditional-Chinese
        // wording. Taking over a simplified text later means naming its key here.
        QTest::newRow("sources") << sourceKeys() << QStringList();
        QTest::newRow("installation") << installationKeys() << QStringList{"pluginNextStep", "pluginUpdatedToast"};
        // These four are expected to be absent from the zh-Hant file. The remaining management
        // keys must be present there with other characters or words than in the simplified file.
        QTest::newRow("management") << managementKeys()
                                    << QStringList{"pluginDisabledBadge", "pluginSectionCapabilities",
                                                   "pluginHasUpdate", "pluginDisabledToast"};
        QTest::newRow("permissions and capabilities") << permissionAndCapabilityKeys() << QStringList{"capFavorites"};
        QTest::newRow("comments and navigation")
            << commentAndNavigationKeys()
            << QStringList{"commentAnonymous", "commentSortLatest", "greetingAfternoon", "greetingLateNight"};
    }

    void traditionalChineseOverrides()
    {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, inherited);
        const QJsonObject schema = table("schema");
        const QJsonObject zh = table("zh");
        const QJsonObject hant = table("zh-Hant");
        for (const QString& key : keys) {
            // Stands before the two branches because a misspelt key is missing from the zh-Hant
            // file just like an inherited one. Without this check, an inherited key that has been
            // renamed would go on passing.
            QVERIFY2(schema.contains(key), qPrintable("not a key: " + key));
            if (inherited.contains(key)) {
                // Looks for the key in the file, which an accessor could not answer: a copied text
                // and an inherited one read the same. A copy would also stay behind when the
                // simplified text is changed.
                QVERIFY2(!hant.contains(key), qPrintable(key));
            } else {
                // Being present is not enough. An override with the very text of the simplified
                // table fails too, and the remedy is to drop it from the file and list it as
                // inherited.
                QVERIFY2(hant.contains(key) && hant.value(key) != zh.value(key), qPrintable(key));
            }
        }
    }

    // A name that English sets in quotation marks is set in each language's
    // own marks.
    void quotedNamesUseTheLanguagesMarks()
    {
        const QJsonObject schema = table("schema");
        const QJsonObject en = table("en");
        const QJsonObject zh = table("zh");
        const QJsonObject hant = table("zh-Hant");
        // Opening and closing mark for each tag. The French marks include their inner blank, so
        // "«{name}»" without blanks counts as wrong in French and right in Spanish and Russian. A
        // new language needs an entry here, or its texts are left out.
        const std::map<QString, std::pair<const char16_t*, const char16_t*>> marks{
            {"de", {u"„", u"“"}},   {"en", {u"\"", u"\""}}, {"es", {u"«", u"»"}},
            {"fr", {u"« ", u" »"}}, {"ja", {u"「", u"」"}}, {"ko", {u"\"", u"\""}},
            {"ru", {u"«", u"»"}},   {"zh", {u"「", u"」"}}, {"zh-Hant", {u"「", u"」"}},
        };
        // Counts the quoted arguments found in English, so that the test can tell "all correct"
        // from "nothing examined".
        int quoted = 0;
        QStringList faults;
        for (auto key = schema.begin(); key != schema.end(); ++key) {
            // A schema entry is an object whose keys are the names of the arguments. For a plain
            // text it is empty, and the inner loop does nothing.
            for (const QString& argument : key.value().toObject().keys()) {
                const QString placeholder = "{" + argument + "}";
                // English decides whether a name is to be quoted. For "{name}" set directly
                // between two straight marks the languages are examined; where English leaves a
                // name bare, other tables may use marks or not.
                if (!en.value(key.key()).toString().contains("\"" + placeholder + "\"")) continue;
                ++quoted;
                for (const auto& [tag, mark] : marks) {
                    const QJsonObject own = tag == u"zh-Hant" ? hant : table(tag);
                    // The argument of toString is the fallback for a key the table lacks, which
                    // happens for inherited traditional-Chinese texts such as pluginUpdatedToast.
                    // The simplified wording is then examined in its place, as it is what the user
                    // would see.
                    const QString wording = own.value(key.key()).toString(zh.value(key.key()).toString());
                    if (!wording.contains(QString::fromUtf16(mark.first) + placeholder +
                                          QString::fromUtf16(mark.second)))
                        faults << tag + " " + key.key();
                }
            }
        }
        // If English moved to curly quotation marks, the filter above would match nothing and the
        // list of faults would be empty. Requiring more than ten matches turns that silent success
        // into a failure.
        QVERIFY(quoted > 10);
        // Faults are collected and reported together as "tag key", so one run shows what has to be
        // changed in all tables. A check inside the loop would stop at the first.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(", ")));
    }

    // Every operation a plug-in can export that names a capability, with the
    // key of the label it is listed under.
    void capabilityOfOperation_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("key");
        // Groups operations under the key of their label. A vector keeps the written order, which
        // is also the order in which capabilityLabelsOfAPlugin expects the labels. Several keys
        // come from navigation or playback because the capability uses the same word.
        const std::vector<std::pair<const char*, std::vector<const char*>>> groups{
            {"pluginSignInAccount", {"signIn"}},
            {"navHome", {"home"}},
            {"navDiscover", {"browse"}},
            {"navLibrary", {"library"}},
            {"navSearch", {"search"}},
            {"capSuggest", {"suggest", "hotSearches"}},
            {"actionPlay", {"stream"}},
            {"capLyrics", {"lyrics"}},
            {"capPlaylist", {"playlists", "playlist"}},
            {"capEditPlaylist",
             {"createPlaylist", "renamePlaylist", "deletePlaylist", "addToPlaylist", "removeFromPlaylist",
              "movePlaylistTrack"}},
            {"capFavorites", {"liked", "like", "savedAlbums", "saveAlbum", "followArtist", "savePlaylist"}},
            {"capAlbum", {"album"}},
            {"capArtist", {"artist"}},
            {"capRadio", {"station"}},
            {"capSimilar", {"similar"}},
            {"capHistory", {"recent", "played"}},
            {"npComments", {"comments", "postComment", "likeComment"}},
            {"navProfile", {"profile"}},
            {"capDislike", {"dislike"}},
            {"capTrackMenu", {"trackMenu", "menuAction"}},
        };
        for (const auto& [key, operations] : groups) {
            for (const char* operation : operations) {
                // One row for each operation, named after it. Listing an operation under two keys
                // would give two rows with one name and two expectations that cannot both hold
                // unless the labels are equal.
                QTest::newRow(operation) << QString::fromLatin1(operation) << QString::fromLatin1(key);
            }
        }
    }

    void capabilityOfOperation()
    {
        QFETCH(QString, operation);
        QFETCH(QString, key);
        for (const QString& tag : allTags()) {
            const AppLocalizations& table = l10n::l10nForTag(tag);
            // The label is looked up through the key, so the test needs no translated words and
            // stays valid when a label is reworded.
            const QString label = text(qPrintable(key), tag);
            // Asks for the label of a single operation and then for the list made from that
            // operation alone. The list must hold exactly this label, which ties the two functions
            // together for the whole set of rows.
            QCOMPARE(l10n::capabilityLabel(operation, table), label);
            QCOMPARE(l10n::capabilityLabels({operation}, table), QStringList{label});
        }
    }

    void capabilityLabelsOfAPlugin()
    {
        const AppLocalizations& en = l10n::l10nForTag(QStringLiteral("en"));
        // One label per group however many of its operations are exported,
        // in the groups' order rather than the exports'.
        QCOMPARE(l10n::capabilityLabels({"menuAction", "trackMenu", "like", "liked", "saveAlbum", "played", "stream",
                                         "signIn", "comments", "likeComment", "playlist"},
                                        en),
                 (QStringList{"Sign In", "Play", "Playlists", "Favorites", "History", "Comments", "Track Menu"}));
        // Operations outside every group add nothing; names are exact.
        QCOMPARE(l10n::capabilityLabels({"ping", "Like", "lyrics ", "search"}, en), QStringList{"Search"});
        // A plug-in that exports nothing gives an empty list, not a list with one empty label.
        QVERIFY(l10n::capabilityLabels({}, en).isEmpty());
        // An unknown operation and an empty name both give an empty label, so callers can use
        // emptiness as the sign that there is nothing to show.
        QVERIFY(l10n::capabilityLabel(QStringLiteral("ping"), en).isEmpty());
        QVERIFY(l10n::capabilityLabel(QString(), en).isEmpty());
        // The sign-in capability, the sign-in permission and the sign-in menu
        // entry share one text.
        for (const QString& tag : allTags()) {
            const AppLocalizations& table = l10n::l10nForTag(tag);
            // Run over all languages because the sharing is by key: a table that had a separate
            // label for the capability would differ here from the menu text.
            QCOMPARE(l10n::capabilityLabel(QStringLiteral("signIn"), table), table.pluginSignInAccount());
        }
        // The exports are given as like, station, lyrics, and the labels come back as lyrics,
        // favourites, radio. The order of the groups thus holds for Chinese as for English and is
        // not an alphabetical one.
        QCOMPARE(l10n::capabilityLabels({"like", "station", "lyrics"}, l10n::l10nForTag(QStringLiteral("zh"))),
                 (QStringList{u"歌词"_qs, u"收藏"_qs, u"电台"_qs}));
    }

    // The tables hold the whole catalogue: 478 keys, 366 plain texts and 112
    // built from arguments; each full table answers every one of them and the
    // traditional-Chinese table only overrides keys that exist.
    void tablesHoldTheWholeCatalogue()
    {
        const QJsonObject schema = table("schema");
        // Adding or removing a key changes this number and one of the two below. They are adjusted
        // by hand, which makes a key that vanishes by accident show up at once.
        QCOMPARE(schema.size(), 478);
        int plain = 0;
        for (auto key = schema.begin(); key != schema.end(); ++key) {
            // The arguments of a key are the members of its schema object, so an empty object
            // marks a plain text. Adding an argument to such a text moves it from the 366 to the
            // 112, while the total stays the same.
            if (key.value().toObject().isEmpty()) ++plain;
        }
        QCOMPARE(plain, 366);
        QCOMPARE(schema.size() - plain, 112);
        for (const char* tag : languageTags) {
            const QJsonObject texts = table(QString::fromLatin1(tag));
            for (auto entry = texts.begin(); entry != texts.end(); ++entry) {
                // Rejects texts under a name the schema does not know, such as a misspelt key in
                // one table. This applies to the zh-Hant file too, where such an entry would
                // override nothing.
                QVERIFY2(schema.contains(entry.key()), qPrintable(QString::fromLatin1(tag) + " " + entry.key()));
            }
            // Equal size together with the check above means that a full table has the same keys
            // as the schema: none is unknown, so none can be missing. The zh-Hant file is smaller
            // by design. The view compares the characters of the tag, where two plain pointers
            // would compare addresses.
            if (QByteArrayView(tag) != "zh-Hant") QCOMPARE(texts.size(), schema.size());
        }
        // The keys whose texts repeat other keys' texts are keys of their own.
        for (const char* key : {"tabAlbums", "tabPlaylists", "tabArtists", "albumKindAlbum", "shortcutGroupPlayback"}) {
            // Guards keys that look superfluous because another key has the same text. The total
            // above would not notice one of them being removed while some other key is added.
            QVERIFY2(schema.contains(QString::fromLatin1(key)), key);
        }
    }

    void noTextEndsInThreeDots()
    {
        for (const QString& tag : allTags()) {
            const QJsonObject texts = table(tag);
            for (auto entry = texts.begin(); entry != texts.end(); ++entry) {
                // Looks at the end of each stored text, in contrast to the test of the ongoing
                // states, which also searches the middle of a few. For traditional Chinese just
                // the overrides are in the file; the inherited texts are covered when the loop
                // reaches "zh".
                QVERIFY2(!entry.value().toString().endsWith(QStringLiteral("...")),
                         qPrintable(tag + " " + entry.key()));
            }
        }
    }
};

// Runs without a display, since the guiless form creates a QCoreApplication. The class with
// Q_OBJECT is defined in this source file, so the moc output has to be included at its end, after
// the class is complete.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
