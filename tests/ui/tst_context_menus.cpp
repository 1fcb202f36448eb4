/*
 * Checks the track, album and playlist menus: which entries appear for a given source and state,
 * and what tapping them does. A test registers a fake source with a set of operation names in the
 * player fixture, builds a MenuSpec from it, then reads the groups or taps entries and compares
 * the app path, the queue, the toasts or the calls the fake logged. Tests that need a panel or a
 * dialog on screen use a real shown window, the others a plain context widget. The motion clock
 * and the plugin reply limit are shared by the whole process, so both are set before each test and
 * put back after it.
 */
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include "l10n/app_localizations.h"
#include "state/routes.h"
#include "support/app_state_test_access.h"
#include "support/fake_sources.h"
#include "support/player_fixture.h"
#include "support/task_wait.h"
#include "support/toast_recorder.h"
#include "ui/action_dialogs.h"
#include "ui/album_menu.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/input_box.h"
#include "ui/menu.h"
#include "ui/menu_panel.h"
#include "ui/motion.h"
#include "ui/name_field.h"
#include "ui/playlist_menu.h"
#include "ui/track_menu.h"

namespace {

// A source that names its own track-menu entries through the fake's table.
class MenuSource : public FakeSource {
public:
    using FakeSource::FakeSource;
    // The request goes through the fake's answer table, so a test can set the reply, delay it or
    // make it fail like any other call. The argument text is the track id, a space and the
    // playlist id, which is why the call log later reads "trackMenu t1 p9".
    QCoro::Task<TrackMenu> trackMenu(Track track, QString playlist) override
    {
        co_return TrackMenu::fromJson(co_await answer(QStringLiteral("trackMenu"), track.id + u' ' + playlist));
    }
};

// Turns "like,album" into the set {like, album}, the form in which a fake source takes the
// operations it supports.
QSet<QString> ops(const char* list)
{
    // Skipping empty parts makes an empty list give an empty set, where a plain split would give a
    // set holding one empty name.
    const QStringList names = QString::fromLatin1(list).split(u',', Qt::SkipEmptyParts);
    return QSet<QString>(names.begin(), names.end());
}

// A queue entry of the source with artists "A" (id "a1") and "B" (id bId)
// on album "al1".
data::Track trackOf(const QString& sourceId, const QString& id, const QString& bId = QStringLiteral("b1"))
{
    Track t;
    t.id = id;
    t.name = QStringLiteral("Song ") + id;
    t.source = sourceId;
    // The second artist keeps its name even when bId is empty. It then still counts in the "A, B"
    // subtitle but has no page to link to, which is what the artist entry tests rely on.
    t.artists = {Artist{QStringLiteral("a1"), QStringLiteral("A"), {}, false},
                 Artist{bId, QStringLiteral("B"), {}, false}};
    t.album.id = QStringLiteral("al1");
    t.album.name = QStringLiteral("Album");
    t.duration = 200000;
    return data::Track::of(t);
}

// "id,id|id" of the groups that show, an entry without an id by its label.
QString shape(const MenuGroups& groups)
{
    // Goes through shownGroups rather than reading the groups directly, so the text describes what
    // a user would see. Groups {play, next, queue} and {like} give "play,next,queue|like".
    // Playlist menu entries have no id, so there the text is made of translated labels.
    QStringList parts;
    for (const auto& group : menu::shownGroups(groups, {}, {}, std::nullopt)) {
        QStringList names;
        for (const MenuItem& item : group) names << item.id.value_or(item.label);
        parts << names.join(u',');
    }
    return parts.join(u'|');
}

// Returns the first entry with this id, or null; an entry without an id never matches. The pointer
// leads into the groups passed in, so it is valid only as long as they are. Callers that pass a
// temporary menu copy the item within the same statement.
const MenuItem* find(const MenuGroups& groups, const QString& id)
{
    for (const auto& group : groups)
        for (const MenuItem& item : group)
            if (item.id == id) return &item;
    return nullptr;
}

// Reads the rows as they are at the moment of the call, so calling it again after a plugin reply
// shows what the reply changed.
QStringList rowLabels(const MenuPanel* panel)
{
    QStringList labels;
    for (int i = 0; i < panel->rowCount(); ++i) labels << panel->item(i).label;
    return labels;
}

// A shown top-level window, for tests that put a menu panel or a dialog on screen. The constructor
// waits until the window is exposed, so a test can open its menu at once.
struct MenusWindow {
    QWidget widget;
    MenusWindow()
    {
        widget.resize(900, 700);
        widget.show();
        (void)QTest::qWaitForWindowExposed(&widget);
    }
    // Finds the root panel of the open menu. The menu layer can hold several panels, and the root
    // is the one without a parent panel. The result is null when no menu is open.
    MenuPanel* panel() const
    {
        QWidget* layer = menu::openMenu();
        if (!layer) return nullptr;
        for (auto* panel : layer->findChildren<MenuPanel*>())
            if (!panel->parentPanel()) return panel;
        return nullptr;
    }
};

}  // namespace

// Qt Test runs each private slot as a test, once per row where a slot with the same name plus
// _data supplies rows. The init and cleanup slots run around every one of those rows, so a row
// never inherits an open menu or a changed limit from the one before.
class TestContextMenus : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Motion takes its time from a manual clock that no test here moves forward, so results do
        // not depend on real animation time.
        motion::setClock(&clock_);
        // pluginMenuLimit() returns a reference to a shared value, which is what lets a test
        // shorten the limit by assignment.
        menus::pluginMenuLimit() = menus::kPluginMenuLimit;
    }
    void cleanup()
    {
        // The menu is closed while the manual clock is still in place; only then does motion go
        // back to its own clock.
        menu::closeMenu();
        motion::setClock(nullptr);
        menus::pluginMenuLimit() = menus::kPluginMenuLimit;
        // Runs the events still queued, so that work left over from closing the menu does not
        // spill into the next test.
        QTest::qWait(0);
    }

    void pluginIconsAreInTheIconSet()
    {
        // The size is pinned on purpose of the check: adding or dropping a plugin icon name means
        // changing this number too. The loop then makes sure that each permitted name has a
        // drawing in the icon set.
        QCOMPARE(menus::pluginIconNames().size(), 35);
        for (const QString& name : menus::pluginIconNames()) QVERIFY2(icons::exists(name), qPrintable(name));
        // A name outside the permitted set becomes the generic "plugin" icon. The comparison is
        // case-sensitive, so "Heart" falls back as well, while "thumbs-down" is in the set and
        // comes back unchanged.
        QCOMPARE(menus::pluginIcon(QStringLiteral("star")), QStringLiteral("plugin"));
        QCOMPARE(menus::pluginIcon(QStringLiteral("")), QStringLiteral("plugin"));
        QCOMPARE(menus::pluginIcon(QStringLiteral("Heart")), QStringLiteral("plugin"));
        QCOMPARE(menus::pluginIcon(QStringLiteral("thumbs-down")), QStringLiteral("thumbs-down"));
    }

    // Each row gives the registered source with its operations, the source the track names, the
    // playlist being viewed and the expected shape of the menu. The first group, play, next and
    // queue, needs no operation and is there in every row.
    void trackMenuFollowsWhatTheSourceCan_data()
    {
        QTest::addColumn<QString>("sourceId");
        QTest::addColumn<QString>("sourceOps");
        QTest::addColumn<QString>("trackSource");
        QTest::addColumn<QString>("playlist");
        QTest::addColumn<QString>("expected");
        QTest::newRow("local track without like or playlists") << "local"
                                                               << "album,artist"
                                                               << "local"
                                                               << ""
                                                               << "play,next,queue|album,artist";
        // The registered source is "plug" but the track names "gone", so none of the operations of
        // "plug" may leak into the menu and only the queue group is left.
        QTest::newRow("source not registered") << "plug"
                                               << "like,album,artist,similar"
                                               << "gone"
                                               << ""
                                               << "play,next,queue";
        // createPlaylist adds no entry of its own to the track menu; it only affects the submenu
        // of addToPlaylist. The remove entry appears because the source has removeFromPlaylist and
        // a playlist is given.
        QTest::newRow("everything, inside a playlist view")
            << "plug"
            << "like,addToPlaylist,createPlaylist,album,artist,similar,removeFromPlaylist"
            << "plug"
            << "p1"
            << "play,next,queue|like,addToPlaylist|album,artist,similar|remove";
        QTest::newRow("remove only inside a playlist view") << "plug"
                                                            << "like,removeFromPlaylist"
                                                            << "plug"
                                                            << ""
                                                            << "play,next,queue|like";
        QTest::newRow("no album page without the album op") << "plug"
                                                            << "artist"
                                                            << "plug"
                                                            << ""
                                                            << "play,next,queue|artist";
    }
    void trackMenuFollowsWhatTheSourceCan()
    {
        QFETCH(QString, sourceId);
        QFETCH(QString, sourceOps);
        QFETCH(QString, trackSource);
        QFETCH(QString, playlist);
        QFETCH(QString, expected);
        PlayerFixture app;
        internals(*app).sources.add(std::make_shared<MenuSource>(sourceId, ops(sourceOps.toLatin1())));
        QWidget context;
        // The null id leaves only artist "A" with a page, so the artist entry acts directly. The
        // addToPlaylist entry is then the one in these rows that opens a submenu.
        const data::Track track = trackOf(trackSource, QStringLiteral("t1"), QString());
        const MenuSpec spec = menus::trackMenu(&context, *app, track, playlist);
        QCOMPARE(shape(spec.groups), expected);
        QCOMPARE(spec.title, track.name);
        QCOMPARE(spec.subtitle, QStringLiteral("A, B"));
        // No row lists the trackMenu operation, so there is nothing to ask the source for and the
        // spec carries no extra task.
        QVERIFY(!spec.extra);
        // The insert position for plugin entries is the same in every row, even where a single
        // group shows, so it does not count the visible groups.
        QCOMPARE(spec.extraAt, 3);
        // Every item acts except those that open a submenu.
        for (const auto& group : spec.groups)
            for (const MenuItem& item : group) QVERIFY(bool(item.onTap) != item.hasSubmenu());
    }

    void trackWithoutAModelTrackGivesAnEmptyMenu()
    {
        PlayerFixture app;
        QWidget context;
        // listedOnly makes an entry with no model track behind it. The menu has nothing to act on
        // then, so the spec comes back without title, groups and extra task.
        const MenuSpec spec = menus::trackMenu(&context, *app, PlayerFixture::listedOnly(QStringLiteral("x")));
        QVERIFY(!spec.title);
        QVERIFY(spec.groups.isEmpty());
        QVERIFY(!spec.extra);
    }

    void likeEntryShowsTheHeartState()
    {
        PlayerFixture app;
        internals(*app).sources.add(std::make_shared<MenuSource>(QStringLiteral("plug"), ops("like")));
        QWidget context;
        const AppLocalizations& l = AppLocalizations::of(&context);
        const data::Track track = trackOf(QStringLiteral("plug"), QStringLiteral("t1"));
        // The item is copied here because the menu it is found in is a temporary that is gone at
        // the end of the statement.
        const MenuItem like = *find(menus::trackMenu(&context, *app, track).groups, QStringLiteral("like"));
        QCOMPARE(like.icon, QStringLiteral("heart"));
        QCOMPARE(like.label, l.actionLike());
        // The liked state is looked up by track.key() when the menu is built, so the menu has to
        // be built again to show the filled heart.
        internals(*app).liked.insert(track.key());
        const MenuItem unlike = *find(menus::trackMenu(&context, *app, track).groups, QStringLiteral("like"));
        QCOMPARE(unlike.icon, QStringLiteral("heart-filled"));
        QCOMPARE(unlike.label, l.actionUnlike());
    }

    // The number of artists with an id decides the form of the entry: two give a submenu, one
    // gives a direct tap.
    void artistEntryWithOneOrTwoLinks_data()
    {
        QTest::addColumn<QString>("secondId");
        QTest::addColumn<QStringList>("children");
        QTest::newRow("both artists have ids") << "b1" << QStringList{"A", "B"};
        QTest::newRow("the second has none") << "" << QStringList{};
    }
    void artistEntryWithOneOrTwoLinks()
    {
        QFETCH(QString, secondId);
        QFETCH(QStringList, children);
        PlayerFixture app;
        internals(*app).sources.add(std::make_shared<MenuSource>(QStringLiteral("plug"), ops("artist")));
        QWidget context;
        const MenuSpec spec =
            menus::trackMenu(&context, *app, trackOf(QStringLiteral("plug"), QStringLiteral("t1"), secondId));
        const MenuItem artist = *find(spec.groups, QStringLiteral("artist"));
        QCOMPARE(artist.icon, QStringLiteral("user"));
        QCOMPARE(artist.label, AppLocalizations::of(&context).npViewArtist());
        // With a single link the entry has no children and goes straight to artist "a1", although
        // the track still names two artists.
        if (children.isEmpty()) {
            QVERIFY(!artist.children);
            artist.onTap();
            QCOMPARE(app->path(),
                     Route::remote(Route::Kind::remoteArtist, QStringLiteral("plug"), QStringLiteral("a1")).text());
            return;
        }
        // An entry that opens a submenu must not have a tap action as well. splitFirst stays false
        // because, unlike in the playlist submenu, no child here is set apart from the rest.
        QVERIFY(!artist.onTap);
        QVERIFY(!artist.splitFirst);
        QStringList labels;
        for (const MenuItem& child : *artist.children) {
            labels << child.label;
            QCOMPARE(child.icon, QStringLiteral("user"));
            QVERIFY(!child.id);
        }
        QCOMPARE(labels, children);
        // Taps the second child, "B", to show that each child leads to its own artist and not to
        // the first one.
        artist.children->at(1).onTap();
        QCOMPARE(app->path(),
                 Route::remote(Route::Kind::remoteArtist, QStringLiteral("plug"), QStringLiteral("b1")).text());
    }

    // The entry needs three things at once besides the dislike operation: a station is playing,
    // the station belongs to the track's source, and the track is in the queue. In
    // "station:plug/mix" the source is the part between the colon and the slash. Each row that
    // hides the entry breaks just one of these conditions.
    void dislikeOnlyDuringAStationOfTheSameSource_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<bool>("shown");
        QTest::newRow("station of the track's source") << "station:plug/mix" << true << true;
        QTest::newRow("station of another source") << "station:other/mix" << true << false;
        QTest::newRow("not a station") << "" << true << false;
        QTest::newRow("track not in the queue") << "station:plug/mix" << false << false;
    }
    void dislikeOnlyDuringAStationOfTheSameSource()
    {
        QFETCH(QString, from);
        QFETCH(bool, queued);
        QFETCH(bool, shown);
        PlayerFixture app;
        internals(*app).sources.add(std::make_shared<MenuSource>(QStringLiteral("plug"), ops("dislike")));
        const data::Track track = trackOf(QStringLiteral("plug"), QStringLiteral("t1"));
        // "t0" is in the queue in every row, so the row without the track tests a queue that lacks
        // it rather than an empty queue.
        internals(*app).queue = {trackOf(QStringLiteral("plug"), QStringLiteral("t0"))};
        if (queued) internals(*app).queue << track;
        internals(*app).from = from;
        QWidget context;
        const MenuSpec spec = menus::trackMenu(&context, *app, track);
        const MenuItem* dislike = find(spec.groups, QStringLiteral("dislike"));
        QCOMPARE(dislike != nullptr, shown);
        if (dislike) QCOMPARE(dislike->icon, QStringLiteral("thumbs-down"));
    }

    void queueEntriesToast()
    {
        PlayerFixture app;
        QWidget context;
        const AppLocalizations& l = AppLocalizations::of(&context);
        const data::Track first = app.entry(QStringLiteral("x"));
        const data::Track track = app.entry(QStringLiteral("y"));
        // "x" is the only entry in the queue before the taps, so everything after it comes from
        // the menu.
        app->playList({first});
        const MenuSpec spec = menus::trackMenu(&context, *app, track);
        ToastRecorder toasts;
        // One spec serves both taps: the entries work on the queue as it is at the time of the
        // tap. The first appends "y" to give x, y. The second puts another "y" after "x", giving
        // x, y, y, since a track may be queued twice.
        find(spec.groups, QStringLiteral("queue"))->onTap();
        QCOMPARE(app.queueIds(), (QStringList{"x", "y"}));
        find(spec.groups, QStringLiteral("next"))->onTap();
        QCOMPARE(app.queueIds(), (QStringList{"x", "y", "y"}));
        QCOMPARE(toasts.texts, (QStringList{l.menuAddedToQueue(), l.menuAddedNext()}));
    }

    void pluginEntriesJoinAndHide()
    {
        PlayerFixture app;
        auto source = std::make_shared<MenuSource>(QStringLiteral("plug"), ops("similar,trackMenu,album"));
        // Of the four items only "share" and "star" can be shown, because an item without an id or
        // a title is dropped. Hiding "similar" removes a built-in entry, and hiding "dislike",
        // which this menu does not have, does no harm.
        source->answers[QStringLiteral("trackMenu")] = Json::parse(R"({
            "items": [
                {"id": "share", "title": "Share", "icon": "check"},
                {"id": "star", "title": "Star it", "icon": "star", "danger": true},
                {"id": "", "title": "No id"},
                {"id": "blank", "title": ""}
            ],
            "hide": ["similar", "dislike"]
        })");
        internals(*app).sources.add(source);
        MenusWindow window;
        const data::Track track = trackOf(QStringLiteral("plug"), QStringLiteral("t1"));
        const MenuSpec spec = menus::trackMenu(&window.widget, *app, track, QStringLiteral("p9"));
        // The trackMenu operation is what gives the spec its extra task, which brings the source's
        // entries after the menu is already open.
        QVERIFY(spec.extra);
        menu::showMenu(&window.widget, QPoint(40, 40), spec);
        MenuPanel* panel = window.panel();
        QVERIFY(panel);
        const AppLocalizations& l = AppLocalizations::of(&window.widget);
        // The reply arrives after the panel is up, so the rows are polled until they match. The
        // album entry stays, the similar entry goes, and the plugin entries follow the album
        // entry.
        QTRY_COMPARE(rowLabels(panel), (QStringList{l.actionPlay(), l.menuPlayNext(), l.menuAddToQueue(),
                                                    l.npViewAlbum(), "Share", "Star it"}));
        // Comparing the whole list also proves that the source was asked just once, with the track
        // and the playlist.
        QCOMPARE(source->calls.filter(QStringLiteral("trackMenu")), QStringList{"trackMenu t1 p9"});
        QCOMPARE(panel->item(4).icon, QStringLiteral("check"));
        // "star" is not a permitted icon name, so the row shows the generic icon instead.
        QCOMPARE(panel->item(5).icon, QStringLiteral("plugin"));
        QVERIFY(panel->item(5).danger);
        // A plugin row carries no id in the panel, even though the source named it "share"; that
        // name is used only when the action is sent back.
        QVERIFY(!panel->item(4).id);

        // An entry runs the source's own action.
        panel->item(4).onTap();
        QTRY_COMPARE(source->calls.filter(QStringLiteral("menuAction")), QStringList{"menuAction share t1 p9"});
    }

    void aLateOrFailedPluginReplyChangesNothing_data()
    {
        QTest::addColumn<bool>("late");
        QTest::newRow("late") << true;
        QTest::newRow("failed") << false;
    }
    void aLateOrFailedPluginReplyChangesNothing()
    {
        QFETCH(bool, late);
        PlayerFixture app;
        auto source = std::make_shared<MenuSource>(QStringLiteral("plug"), ops("similar,trackMenu"));
        source->answers[QStringLiteral("trackMenu")] =
            Json::parse(R"({"items": [{"id": "share", "title": "Share"}], "hide": ["similar"]})");
        // hold() keeps the reply pending until release(), which stands for a slow source. A name
        // in failing makes that call fail instead.
        if (late)
            source->hold();
        else
            source->failing << QStringLiteral("trackMenu");
        internals(*app).sources.add(source);
        // Must be set before the menu opens. A short limit lets the late row run out quickly.
        menus::pluginMenuLimit() = std::chrono::milliseconds(30);
        MenusWindow window;
        const MenuSpec spec =
            menus::trackMenu(&window.widget, *app, trackOf(QStringLiteral("plug"), QStringLiteral("t1")));
        menu::showMenu(&window.widget, QPoint(40, 40), spec);
        MenuPanel* panel = window.panel();
        const QStringList before = rowLabels(panel);
        // In both rows the extra task has to finish: in the failed row through the error, in the
        // late row through the limit, as the reply is still held back.
        QTRY_VERIFY(spec.extra->isDone());
        // Only now does the held reply come through, after the menu has stopped waiting for it.
        // Releasing it earlier would test an ordinary reply.
        if (late) source->release();
        // Gives a reply that was wrongly accepted time to alter the rows before they are compared.
        QTest::qWait(20);
        QCOMPARE(rowLabels(panel), before);
        // The reply would have hidden the similar entry, so its presence shows that the rows
        // compared are ones the reply could have changed.
        QVERIFY(before.contains(AppLocalizations::of(&window.widget).menuPlaySimilar()));
    }

    void addToPlaylistListsTheEditablePlaylists_data()
    {
        QTest::addColumn<bool>("canCreate");
        QTest::newRow("with the create entry") << true;
        QTest::newRow("without") << false;
    }
    void addToPlaylistListsTheEditablePlaylists()
    {
        QFETCH(bool, canCreate);
        PlayerFixture app;
        auto source = std::make_shared<MenuSource>(
            QStringLiteral("plug"),
            ops(canCreate ? "playlists,addToPlaylist,createPlaylist" : "playlists,addToPlaylist"));
        // Only playlists that are the user's own and not fixed can take tracks. That leaves "Road
        // trip" and "Late night", in the order the source gave them; "Liked songs" is fixed and
        // "Shared with me" is not the user's.
        source->answers[QStringLiteral("playlists")] = Json::parse(R"([
            {"id": "p1", "name": "Road trip", "mine": true},
            {"id": "p2", "name": "Liked songs", "mine": true, "fixed": true},
            {"id": "p3", "name": "Shared with me", "mine": false},
            {"id": "p4", "name": "Late night", "mine": true}
        ])");
        internals(*app).sources.add(source);
        QWidget context;
        const AppLocalizations& l = AppLocalizations::of(&context);
        const MenuSpec spec = menus::trackMenu(&context, *app, trackOf(QStringLiteral("plug"), QStringLiteral("t1")));
        const MenuItem add = *find(spec.groups, QStringLiteral("addToPlaylist"));
        QCOMPARE(add.icon, QStringLiteral("plus"));
        // The create entry comes first when the source can create playlists, and only then is the
        // first child set apart from the playlists below it.
        QCOMPARE(add.splitFirst, canCreate);
        // The children are loaded on demand, since listing the playlists means asking the source.
        // The entry itself does nothing when tapped.
        QVERIFY(add.loadChildren && !add.onTap);
        const std::vector<MenuItem> children = waitTask(add.loadChildren());
        QStringList labels;
        for (const MenuItem& child : children) labels << child.icon + u':' + child.label;
        QStringList expected{"music:Road trip", "music:Late night"};
        if (canCreate) expected.prepend(QStringLiteral("plus:") + l.menuCreatePlaylist());
        QCOMPARE(labels, expected);

        // The last child is "Late night" in both rows, with or without the create entry, so the
        // add must name p4.
        children.back().onTap();
        QTRY_COMPARE(source->calls.filter(QStringLiteral("addToPlaylist")), QStringList{"addToPlaylist p4 t1"});
    }

    void createEntryAsksForANameThenCreates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        // The spaces around the typed name are trimmed before the source sees it. The track is
        // then added to "new", the id from the createPlaylist reply, so the second call cannot be
        // made before the first has answered.
        QTest::newRow("a name") << "  Summer  " << QStringList{"createPlaylist Summer", "addToPlaylist new t1"};
        QTest::newRow("cancelled") << "" << QStringList{};
    }
    void createEntryAsksForANameThenCreates()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        PlayerFixture app;
        auto source =
            std::make_shared<MenuSource>(QStringLiteral("plug"), ops("playlists,addToPlaylist,createPlaylist"));
        // With no playlists to list, the create entry is the only child, so front() below is sure
        // to be it.
        source->answers[QStringLiteral("playlists")] = Json::array();
        source->answers[QStringLiteral("createPlaylist")] =
            Json::parse(R"({"id": "new", "name": "Summer", "mine": true})");
        internals(*app).sources.add(source);
        MenusWindow window;
        const AppLocalizations& l = AppLocalizations::of(&window.widget);
        const MenuSpec spec =
            menus::trackMenu(&window.widget, *app, trackOf(QStringLiteral("plug"), QStringLiteral("t1")));
        const std::vector<MenuItem> children =
            waitTask(find(spec.groups, QStringLiteral("addToPlaylist"))->loadChildren());
        QCOMPARE(children.size(), size_t(1));
        children.front().onTap();
        // The dialog is fetched right after the tap, without waiting, so the tap has to open it
        // before returning.
        common::ActionDialog* dialog = common::openActionDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->accessibleName(), l.menuCreatePlaylist());
        QCOMPARE(dialog->submitButton()->label(), l.menuCreateAndAdd());
        auto* field = qobject_cast<NameField*>(dialog->content());
        QCOMPARE(field->input()->options().placeholder, l.menuPlaylistNamePlaceholder());
        // An empty typed value marks the cancelled row: Escape closes the dialog, and no create or
        // add call may follow.
        if (typed.isEmpty()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            QTest::keyClicks(field->editor(), typed);
            QTest::keyClick(field->editor(), Qt::Key_Return);
        }
        QTRY_VERIFY(!common::openActionDialog());
        // The pattern keeps the calls that begin with create or add, in the order they were made,
        // and leaves out the playlists call that filled the submenu.
        QTRY_COMPARE(source->calls.filter(QRegularExpression(QStringLiteral("^(create|add)"))), expected);
    }

    void removeRunsTheCallbackOnlyWhenRemoved_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("removed") << false;
        QTest::newRow("refused") << true;
    }
    void removeRunsTheCallbackOnlyWhenRemoved()
    {
        QFETCH(bool, fails);
        PlayerFixture app;
        auto source = std::make_shared<MenuSource>(QStringLiteral("plug"), ops("removeFromPlaylist"));
        if (fails) source->failing << QStringLiteral("removeFromPlaylist");
        internals(*app).sources.add(source);
        QWidget context;
        int removed = 0;
        // The last argument is the callback of the playlist view, to be run once the track is
        // really gone from the playlist.
        const MenuSpec spec = menus::trackMenu(&context, *app, trackOf(QStringLiteral("plug"), QStringLiteral("t1")),
                                               QStringLiteral("p7"), [&removed] { ++removed; });
        const MenuItem remove = *find(spec.groups, QStringLiteral("remove"));
        QVERIFY(remove.danger);
        QCOMPARE(remove.icon, QStringLiteral("close"));
        ToastRecorder toasts;
        remove.onTap();
        // The fake logs a refused call too, so this holds in both rows and shows only that the
        // source was asked, not that it agreed.
        QTRY_COMPARE(source->calls.filter(QStringLiteral("removeFromPlaylist")),
                     QStringList{"removeFromPlaylist p7 t1"});
        if (fails) QTRY_COMPARE(toasts.texts.size(), 1);  // the state tells why
        // The request being logged does not mean its result has been handled, so pending events
        // run once more before the callback is counted.
        QTest::qWait(0);
        QCOMPARE(removed, fails ? 0 : 1);
    }

    // An album key such as "@plug/al1" holds the source between "@" and "/", and a key without "@"
    // is a local album. The save entry needs a registered source with saveAlbum, and the artist
    // entry needs an artist route.
    void albumMenuEntries_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("artistRoute");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("expected");
        QTest::newRow("local album without an artist route") << "/music/x|Album"
                                                             << "" << false << "play,shuffle";
        QTest::newRow("local album with an artist route") << "/music/x|Album"
                                                          << "/artist/x" << false << "play,shuffle|npViewArtist";
        QTest::newRow("source album, not saved") << "@plug/al1"
                                                 << "/artist/@plug/a1" << false << "play,shuffle|save,npViewArtist";
        QTest::newRow("source album, saved") << "@plug/al1"
                                             << "" << true << "play,shuffle|unsave";
        QTest::newRow("source that cannot save") << "@nosave/al1"
                                                 << "" << false << "play,shuffle";
        QTest::newRow("source not registered") << "@gone/al1"
                                               << "" << false << "play,shuffle";
        // Nothing stands between "@" and "/", so the key names no source and the album gets just
        // play and shuffle.
        QTest::newRow("an @ key with the slash too early") << "@/al1"
                                                           << "" << false << "play,shuffle";
    }
    void albumMenuEntries()
    {
        QFETCH(QString, key);
        QFETCH(QString, artistRoute);
        QFETCH(bool, saved);
        QFETCH(QString, expected);
        PlayerFixture app;
        // Both sources are registered in every row, so the key alone decides which one applies.
        internals(*app).sources.add(std::make_shared<MenuSource>(QStringLiteral("plug"), ops("saveAlbum")));
        internals(*app).sources.add(std::make_shared<MenuSource>(QStringLiteral("nosave"), ops("album")));
        if (saved) internals(*app).savedAlbumKeys.insert(key);
        QWidget context;
        const AppLocalizations& l = AppLocalizations::of(&context);
        data::Album album;
        album.id = key;
        album.name = QStringLiteral("Album");
        album.artists = QStringLiteral("Artist");
        album.imageUrl = QStringLiteral("cover.png");
        album.artistRoute = artistRoute;
        const MenuSpec spec = menus::albumMenu(&context, *app, album);
        // Album entries have no id, so their labels are mapped to short names for the comparison.
        // A label missing from the table is kept as it is and so shows up in the failure text.
        const QHash<QString, QString> names{{l.actionPlay(), "play"},
                                            {l.actionShuffle(), "shuffle"},
                                            {l.actionSaveAlbum(), "save"},
                                            {l.actionUnsave(), "unsave"},
                                            {l.npViewArtist(), "npViewArtist"}};
        QStringList groups;
        for (const auto& group : spec.groups) {
            QStringList items;
            for (const MenuItem& item : group) items << names.value(item.label, item.label);
            // The spec may contain groups without entries; leaving them out keeps stray separators
            // from the text.
            if (!items.isEmpty()) groups << items.join(u',');
        }
        const QString shown = groups.join(u'|');
        QCOMPARE(shown, expected);
        QCOMPARE(spec.title, QStringLiteral("Album"));
        QCOMPARE(spec.subtitle, QStringLiteral("Artist"));
        QCOMPARE(spec.cover, QStringLiteral("cover.png"));
        QVERIFY(!spec.extra);
        for (const auto& group : spec.groups)
            for (const MenuItem& item : group) {
                QVERIFY(!item.id);
                if (item.label == l.actionSaveAlbum()) QCOMPARE(item.icon, QStringLiteral("heart"));
                if (item.label == l.actionUnsave()) QCOMPARE(item.icon, QStringLiteral("heart-filled"));
            }
        if (!artistRoute.isEmpty()) {
            // When there is a route, the artist entry is the last one of the last group. Tapping
            // it must lead to exactly the route the album carries.
            spec.groups.last().last().onTap();
            QCOMPARE(app->path(), artistRoute);
        }
    }

    void albumShuffleOnlyEverTurnsShuffleOn_data()
    {
        QTest::addColumn<bool>("shuffleBefore");
        QTest::newRow("shuffle off") << false;
        QTest::newRow("shuffle on stays on") << true;
    }
    void albumShuffleOnlyEverTurnsShuffleOn()
    {
        QFETCH(bool, shuffleBefore);
        PlayerFixture app;
        internals(*app).shuffle = shuffleBefore;
        QWidget context;
        data::Album album;
        album.id = QStringLiteral("/music/x|Album");
        // The tracks are put in place under the album's id, so the album can be played without a
        // library to read from.
        internals(*app)._albumTracks.insert(album.id, app.entries({"a", "b", "c"}));
        const MenuSpec spec = menus::albumMenu(&context, *app, album);
        // In the first group, index 0 is play and index 1 is shuffle.
        spec.groups[0][1].onTap();
        QTRY_VERIFY(app->shuffle());
        QCOMPARE(app->from(), QStringLiteral("album:") + album.id);  // played first
        QStringList ids = app.queueIds();
        // Shuffling may change the order of the queue, so only the set of tracks is compared.
        ids.sort();
        QCOMPARE(ids, (QStringList{"a", "b", "c"}));
        // A plain play afterwards must leave shuffle on; the wait lets the play run before the
        // flag is checked.
        spec.groups[0][0].onTap();
        QTest::qWait(0);
        QVERIFY(app->shuffle());
    }

    void playlistShuffleTurnsShuffleOnAfterPlaying_data()
    {
        QTest::addColumn<bool>("shuffleBefore");
        QTest::newRow("shuffle off") << false;
        QTest::newRow("shuffle on stays on") << true;
    }
    void playlistShuffleTurnsShuffleOnAfterPlaying()
    {
        QFETCH(bool, shuffleBefore);
        PlayerFixture app;
        QWidget context;
        internals(*app).shuffle = shuffleBefore;
        // Holds the play callback open until the test resolves it, so the state in the middle of a
        // play can be looked at.
        auto gate = std::make_shared<cache::SharedDone>();
        QList<bool> shuffleWhenPlayed;
        AppState* state = &*app;
        auto play = [gate, state, &shuffleWhenPlayed]() -> QCoro::Task<void> {
            // Notes the shuffle flag at the moment play starts, before anything can wait.
            shuffleWhenPlayed << state->shuffle();
            co_await cache::awaitShared(gate);
        };
        const MenuSpec spec = menus::playlistMenu(&context, *app, QStringLiteral("cover.png"),
                                                  QStringLiteral("12 songs"), play, QStringLiteral("Mix"));
        QCOMPARE(shape(spec.groups),
                 AppLocalizations::of(&context).actionPlay() + u',' + AppLocalizations::of(&context).actionShuffle());
        QCOMPARE(spec.title, QStringLiteral("Mix"));
        QCOMPARE(spec.subtitle, QStringLiteral("12 songs"));
        QCOMPARE(spec.cover, QStringLiteral("cover.png"));
        // The tap runs the callback up to its await before it returns, so one value is already
        // noted: the flag as it was before the tap.
        spec.groups[0][1].onTap();
        QCOMPARE(shuffleWhenPlayed, QList<bool>{shuffleBefore});
        QCOMPARE(app->shuffle(), shuffleBefore);  // not before the play has started
        // Lets the play finish. Only after that does the menu turn shuffle on, hence the polling
        // on the next line.
        gate->resolve({});
        QTRY_VERIFY(app->shuffle());
        // The gate is already resolved, so this second play does not wait. It only adds a second
        // noted value and leaves the flag alone.
        spec.groups[0][0].onTap();
        QCOMPARE(shuffleWhenPlayed.size(), 2);
        QVERIFY(app->shuffle());  // play never turns it off
    }

private:
    // Motion holds a pointer to this clock between init and cleanup, so it is a member that
    // outlives each test rather than a local.
    motion::ManualClock clock_;
};

// Provides main with an application object, which widgets need. As the test class is declared in
// this source file, its generated moc code has to be included below.
QTEST_MAIN(TestContextMenus)
#include "tst_context_menus.moc"
