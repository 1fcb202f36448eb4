#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/common/loaded.h"
#include "pages/common/notice.h"
#include "pages/common/page_scroll.h"
#include "pages/playlist/playlist_filter_box.h"
#include "pages/playlist/playlist_page.h"
#include "pages/playlist/playlist_panel.h"
#include "pages/playlist/playlist_rows.h"
#include "pages/playlist/playlist_table.h"
#include "pages/playlist/theme_playlist_tokens.h"
#include "pages/remote/remote_playlist_page.h"
#include "pages/skeletons/page_skeletons.h"
#include "plugin/plugin_language.h"
#include "plugin/plugin_source.h"
#include "shell/page_host.h"
#include "state/routes.h"
#include "support/app_state_test_access.h"
#include "support/menu_pick.h"
#include "support/plugin_fixture.h"
#include "support/task_wait.h"
#include "support/toast_recorder.h"
#include "support/view_fixture.h"
#include "support/widget_input.h"
#include "ui/buttons.h"
#include "ui/dialog_card.h"
#include "ui/input_box.h"
#include "ui/menu.h"
#include "ui/menu_panel.h"
#include "ui/mini_player.h"
#include "ui/motion.h"
#include "ui/overlay_host.h"
#include "ui/painted_list.h"
#include "ui/round_btn.h"
#include "ui/text.h"
#include "ui/text_tab.h"
#include "ui/text_tabs.h"
#include "ui/theme.h"

// The playlist page over a real state: the filter and the sorts pick and
// order the rows, a row plays the playlist in its own order, rows that
// cannot play stay out of the queue, removal works only on the user's own
// playlists and undoes nothing on failure, the panel's owner line and
// description follow their rules, and the source's playlist route brings
// the page through a plug-in's worker.

namespace {

using playlist::PlaylistData;
using playlist::PlaylistRow;

QStringList namesOf(const QList<data::Track>& tracks)
{
    QStringList names;
    for (const data::Track& t : tracks) names << t.name;
    return names;
}

// A playlist of entries made from (name, artists, album) only.
PlaylistData madeList(const QList<QStringList>& rows)
{
    PlaylistData data;
    data.name = QStringLiteral("Made");
    data.origin = QStringLiteral("playlist:made/1");
    for (const QStringList& row : rows) {
        data::Track t;
        t.name = row.value(0);
        t.artists = row.value(1);
        t.album = row.value(2);
        data.rows << PlaylistRow{QString(), t};
    }
    return data;
}

// The table's rows for the filter and sort, by track name.
const QList<QStringList> kMadeRows{
    {"abd", "Mira Sol", "Harbour Lights"},        {"Ab", "Lovelace", "Zephyr"},
    {"ABC", "DJ Quiet", "café nights"},           {"夜に駆ける", "YOASOBI", "THE BOOK"},
    {"Café del Mar", "Energy 52", "Ambient One"}, {"Tokyo Love", "Kenji Mori", "深夜のシティポップ"},
};

QStringList shownNames(const PlaylistData& data, const QList<int>& shown)
{
    QStringList names;
    for (int i : shown) names << data.rows[i].track.name;
    return names;
}

// A description that takes exactly that many lines at the description's
// width and size.
QString textOfLines(int lines)
{
    const auto count = [](const QString& text) {
        return int(theme::tx(text, playlist::Description::kFontSize,
                             theme::Ts().w(500).h(playlist::Description::kLineHeight), {std::nullopt})
                       .lines(playlist::Description::kWidth)
                       .size());
    };
    QString text = QStringLiteral("Night");
    for (int i = 0; count(text + QStringLiteral(" calm")) <= lines && i < 2000; ++i) text += QStringLiteral(" calm");
    return text;
}

// A page over the fixture's state in a window with the page background.
struct Shown {
    explicit Shown(motion::ManualClock& clock) : clock(&clock)
    {
        window.resize(1400, 900);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(theme::P.bg));
        window.setPalette(palette);
    }
    ~Shown() { menu::closeMenu(); }

    // The fixture's playlist as the route hands it over.
    PlaylistData fixtureList(const QString& id) const
    {
        return RemotePlaylistPage::_playlistData(f.fixture.sourceId(), id, f.fixture.playlist(id));
    }
    bool show(PlaylistData data)
    {
        page = new playlist::PlaylistPage(*f, std::move(data), QStringLiteral("fixture/playlist/x"), nullptr, &window);
        page->setGeometry(window.rect());
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) return false;
        settle();
        return true;
    }
    // The rows' and the panel's entrances run to their end.
    void settle()
    {
        page->list()->viewport()->repaint();
        clock->advance(1000);
    }
    PaintedList* list() const { return page->list(); }
    QWidget* viewport() const { return page->list()->viewport(); }
    QRect rowOf(int row) const { return list()->rowRect(row).toAlignedRect(); }
    // A point on the row's title: no link, no button.
    QPoint titleOf(int row) const { return QPoint(rowOf(row).left() + 8 + 32 + 64 + 10, rowOf(row).top() + 16); }
    QPoint numberOf(int row) const { return QPoint(rowOf(row).left() + 8 + 10, rowOf(row).top() + 26); }
    QStringList shown() const
    {
        QStringList names;
        for (const PlaylistRow& row : page->table().rows()) names << row.track.name;
        return names;
    }
    void type(const QString& text)
    {
        QLineEdit* editor = page->filterBox()->input()->editor();
        editor->setFocus();
        editor->selectAll();
        const bool latin1 = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Backspace);
        else if (latin1)
            QTest::keyClicks(editor, text);
        else
            // Text an input method commits at once.
            editor->insert(text);
    }

    motion::ManualClock* clock;
    FixtureApp f;
    QWidget window;
    playlist::PlaylistPage* page = nullptr;
};

// A plug-in whose playlist comes from its script, with one track that
// cannot play and removal that the script refuses for one track.
const char* const kListsScript = R"js(
const track = (id, name, extra) => ({ id, name, duration: 180000,
  artists: [{ id: 'ar-sine', name: 'Sine' }], album: { id: 'al-w', name: 'Waves' }, ...extra });
export const playlist = async ({ id }) => ({
  id, name: 'Waveforms', owner: 'Osc', description: 'Tones of every shape.', trackCount: 3,
  mine: id === 'own', fixed: false,
  tracks: [track('t-1', 'Sine Hum'), track('t-2', 'Square Buzz', { unavailable: true }), track('t-3', 'Saw Drone')],
});
)js";

}  // namespace

class TestPlaylistPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    }
    void init()
    {
        motion::setClock(&clock_);
        theme::apply(0);
    }
    void cleanup()
    {
        menu::closeMenu();
        motion::setClock(nullptr);
    }

    // The shown rows: the trimmed filter in lower case against name,
    // artists and album (accents count as other letters), the two sorts by
    // code units with prefixes first, and rows removed on the page.
    void filterAndSort_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("expected");
        const QStringList none;
        QTest::newRow("no filter keeps the playlist order")
            << "" << 0 << none << QStringList{"abd", "Ab", "ABC", "夜に駆ける", "Café del Mar", "Tokyo Love"};
        QTest::newRow("spaces around a word, matched in artists and names")
            << "  Love " << 0 << none << QStringList{"Ab", "Tokyo Love"};
        QTest::newRow("only spaces show everything")
            << "   " << 0 << none << QStringList{"abd", "Ab", "ABC", "夜に駆ける", "Café del Mar", "Tokyo Love"};
        QTest::newRow("upper case finds lower case") << "HARBOUR" << 0 << none << QStringList{"abd"};
        QTest::newRow("an accented capital finds its small letter")
            << "CAFÉ" << 0 << none << QStringList{"ABC", "Café del Mar"};
        QTest::newRow("a plain letter does not find an accented one") << "cafe" << 0 << none << QStringList{};
        QTest::newRow("CJK in a name") << "駆け" << 0 << none << QStringList{"夜に駆ける"};
        QTest::newRow("CJK in an album") << "シティ" << 0 << none << QStringList{"Tokyo Love"};
        QTest::newRow("across name and artists") << "ab lovelace" << 0 << none << QStringList{"Ab"};
        QTest::newRow("title order ignores case, prefixes first")
            << "" << 1 << none << QStringList{"Ab", "ABC", "abd", "Café del Mar", "Tokyo Love", "夜に駆ける"};
        QTest::newRow("album order") << "" << 2 << none
                                     << QStringList{"Café del Mar", "ABC", "abd", "夜に駆ける", "Ab", "Tokyo Love"};
        QTest::newRow("filter, then sort")
            << "a" << 1 << none << QStringList{"Ab", "ABC", "abd", "Café del Mar", "夜に駆ける"};
        QTest::newRow("removed rows stay out")
            << "" << 1 << QStringList{"ABC", "Tokyo Love"} << QStringList{"Ab", "abd", "Café del Mar", "夜に駆ける"};
    }
    void filterAndSort()
    {
        QFETCH(QString, filter);
        QFETCH(int, sort);
        QFETCH(QStringList, removed);
        const PlaylistData data = madeList(kMadeRows);
        QSet<QString> keys;
        for (const PlaylistRow& row : data.rows)
            if (removed.contains(row.track.name)) keys.insert(row.track.key());
        QTEST(shownNames(data, playlist::_rows(data, filter, sort, keys)), "expected");
    }

    // Typing into the box and tapping the sort tabs redraw the table; with
    // no row left the line repeats the filter as typed, and the default
    // sort brings the playlist order back.
    void typingAndSortTabsRedrawTheTable()
    {
        Shown s(clock_);
        QVERIFY(s.show(madeList(kMadeRows)));
        QCOMPARE(s.shown(), QStringList({"abd", "Ab", "ABC", "夜に駆ける", "Café del Mar", "Tokyo Love"}));

        s.type(QStringLiteral("  Love "));
        QCOMPARE(s.page->state().filter, QStringLiteral("  Love "));
        QCOMPARE(s.shown(), QStringList({"Ab", "Tokyo Love"}));
        QVERIFY(s.page->filterBox()->clearButton()->isVisible());
        QVERIFY(s.page->state().filterFocused);

        s.type(QStringLiteral("  nothing "));
        QVERIFY(s.shown().isEmpty());
        QCOMPARE(s.list()->rowCount(), 1);
        QCOMPARE(s.page->table().emptyLine(), QStringLiteral("No matches for \"  nothing \""));

        click(s.page->filterBox()->clearButton());
        QCOMPARE(s.page->filterBox()->input()->text(), QString());
        QCOMPARE(s.shown().size(), 6);

        click(s.page->sortTabs()->tabs()[1]);
        QCOMPARE(s.page->state().sort, 1);
        QCOMPARE(s.shown(), QStringList({"Ab", "ABC", "abd", "Café del Mar", "Tokyo Love", "夜に駆ける"}));
        click(s.page->sortTabs()->tabs()[0]);
        QCOMPARE(s.shown(), QStringList({"abd", "Ab", "ABC", "夜に駆ける", "Café del Mar", "Tokyo Love"}));
    }

    // An empty playlist says so; a filter of spaces over it gives the
    // no-match line with the spaces.
    void emptyPlaylistLines()
    {
        Shown s(clock_);
        QVERIFY(s.show(madeList({})));
        QCOMPARE(s.list()->rowCount(), 1);
        QCOMPARE(s.page->table().emptyLine(), l10n::L().playlistEmpty());
        s.type(QStringLiteral("  "));
        QCOMPARE(s.page->table().emptyLine(), l10n::L().playlistNoMatch(QStringLiteral("  ")));
        // Nothing to play: the buttons leave the queue alone.
        const QList<data::Track> queue = s.f->queue();
        click(s.page->panel()->playButton());
        click(s.page->panel()->shuffleButton());
        QCOMPARE(s.f->queue(), queue);
    }

    // A double click on the fourth row while sorted by title, and one on a
    // filtered row, start the playlist in its own order at that track; a
    // row's play button does the same, and on the current row it pauses.
    void rowsPlayThePlaylistOrder()
    {
        Shown s(clock_);
        const PlaylistData data = s.fixtureList(QStringLiteral("pl-citypop"));
        QVERIFY(data.rows.size() >= 6);
        QVERIFY(s.show(data));
        // The queue holds the tracks that can play, in playlist order.
        const QList<data::Track> order = playlist::playPlan(data, std::nullopt)->tracks;

        click(s.page->sortTabs()->tabs()[1]);
        s.settle();
        const data::Track fourth = s.page->table().rows()[3].track;
        QVERIFY(!playlist::unavailable(fourth));
        QTest::mouseDClick(s.viewport(), Qt::LeftButton, {}, s.titleOf(3));
        QCOMPARE(namesOf(s.f->queue()), namesOf(order));
        QCOMPARE(s.f->track().key(), fourth.key());
        QCOMPARE(s.f->index(), qint64(order.indexOf(fourth)));
        QCOMPARE(s.f->queueName(), data.name);

        // Filtered down to one row, its play button starts at that track.
        const data::Track last = order.last();
        s.type(last.name);
        s.settle();
        QVERIFY(s.shown().contains(last.name));
        const int row = int(s.shown().indexOf(last.name));
        moveTo(s.viewport(), s.titleOf(row));
        QTest::mouseClick(s.viewport(), Qt::LeftButton, {}, s.numberOf(row));
        QCOMPARE(namesOf(s.f->queue()), namesOf(order));
        QCOMPARE(s.f->track().key(), last.key());
        QVERIFY(s.f->playing());
        // On the current row the double click pauses.
        QTest::mouseDClick(s.viewport(), Qt::LeftButton, {}, s.titleOf(row));
        QVERIFY(!s.f->playing());
    }

    // A track that cannot play has a grey title and no play button under
    // the pointer, ignores a double click and stays out of play and shuffle.
    void unavailableTracksDoNotPlay()
    {
        Shown s(clock_);
        const data::Track blocked = s.f.fixture.entry(QStringLiteral("tr-low-tide-7"));
        const data::Track open = s.f.fixture.entry(QStringLiteral("tr-low-tide-1"));
        QVERIFY(playlist::unavailable(blocked));
        PlaylistData data;
        data.name = QStringLiteral("Two");
        data.origin = QStringLiteral("playlist:fixture/two");
        data.rows = {PlaylistRow{QString(), blocked}, PlaylistRow{QString(), open}};
        QVERIFY(s.show(data));

        QVERIFY(s.page->table().stateOf(0).unavailable);
        QVERIFY(!s.page->table().stateOf(1).unavailable);

        const QList<data::Track> before = s.f->queue();
        QTest::mouseDClick(s.viewport(), Qt::LeftButton, {}, s.titleOf(0));
        QCOMPARE(s.f->queue(), before);
        click(s.page->panel()->shuffleButton());
        QCOMPARE(namesOf(s.f->queue()), QStringList{open.name});
        QVERIFY(s.f->shuffle());
        click(s.page->panel()->playButton());
        QCOMPARE(namesOf(s.f->queue()), QStringList{open.name});
        QVERIFY(!s.f->shuffle());

        // Only blocked tracks: nothing plays.
        data.rows = {PlaylistRow{QString(), blocked}};
        QVERIFY(!playlist::playPlan(data, std::nullopt));

        // The grey title on the screen.
        const QImage shot = s.viewport()->grab().toImage();
        const QRect title(s.titleOf(0) - QPoint(8, 8), QSize(60, 14));
        bool grey = false;
        for (int y = title.top(); y <= title.bottom() && !grey; ++y)
            for (int x = title.left(); x <= title.right() && !grey; ++x) {
                const QColor c = shot.pixelColor(x, y);
                grey = std::abs(c.red() - theme::playlist::unavailableTitle.red()) < 24 &&
                       std::abs(c.green() - theme::playlist::unavailableTitle.green()) < 24;
            }
        QVERIFY(grey);
    }

    // On the user's own playlist the track menu removes a row at once; a
    // refused removal keeps the row and shows the source's message. A
    // foreign playlist's menu has no removal.
    void removalOnlyFromOwnPlaylists()
    {
        Shown s(clock_);
        const PlaylistData own = s.fixtureList(QStringLiteral("pl-daily-mix"));
        QCOMPARE(own.editId, QStringLiteral("pl-daily-mix"));
        QVERIFY(s.show(own));
        const int before = int(s.shown().size());
        const QString first = s.shown().first();

        ToastRecorder toasts;
        s.f.fixture.source->failureMessages.insert(QStringLiteral("removeFromPlaylist"), QStringLiteral("Read only"));
        moveTo(s.viewport(), s.titleOf(0));
        QTest::mouseClick(s.viewport(), Qt::RightButton, {}, s.titleOf(0));
        // The source's own entries come in first, then the entry is picked.
        QTRY_VERIFY(openMenuLabels().contains(QStringLiteral("Copy link")));
        QVERIFY(openMenuLabels().contains(l10n::L().menuRemoveFromPlaylist()));
        // The source's entries rise in before they take the pointer.
        s.clock->advance(1000);
        QVERIFY(chooseMenuEntry(l10n::L().menuRemoveFromPlaylist()));
        QTRY_COMPARE(toasts.texts, QStringList{QStringLiteral("Read only")});
        QCOMPARE(s.shown().size(), before);
        QCOMPARE(s.shown().first(), first);
        QVERIFY(s.page->state().removed.isEmpty());

        s.f.fixture.source->failureMessages.clear();
        moveTo(s.viewport(), s.titleOf(0));
        QTest::mouseClick(s.viewport(), Qt::RightButton, {}, s.titleOf(0));
        // The source's own entries come in first, then the entry is picked.
        QTRY_VERIFY(openMenuLabels().contains(QStringLiteral("Copy link")));
        s.clock->advance(1000);
        QVERIFY(chooseMenuEntry(l10n::L().menuRemoveFromPlaylist()));
        QTRY_COMPARE(s.shown().size(), before - 1);
        QVERIFY(!s.shown().contains(first));
        // The numbers follow the shown rows.
        QCOMPARE(s.list()->rowCount(), before - 1);

        // The page play still takes every row of the playlist.
        click(s.page->panel()->playButton());
        QCOMPARE(namesOf(s.f->queue()), namesOf(playlist::playPlan(own, std::nullopt)->tracks));
        QVERIFY(namesOf(s.f->queue()).contains(first));
    }

    void foreignPlaylistOffersNoRemoval()
    {
        Shown foreign(clock_);
        const PlaylistData theirs = foreign.fixtureList(QStringLiteral("pl-citypop"));
        QCOMPARE(theirs.editId, QString());
        QVERIFY(foreign.show(theirs));
        moveTo(foreign.viewport(), foreign.titleOf(0));
        QTest::mouseClick(foreign.viewport(), Qt::RightButton, {}, foreign.titleOf(0));
        QTRY_VERIFY(openMenuLabels().contains(QStringLiteral("Copy link")));
        QVERIFY(!openMenuLabels().contains(l10n::L().menuRemoveFromPlaylist()));
    }

    // Only a playlist that is the user's and not fixed can lose tracks.
    void editableOnlyWhenMineAndNotFixed_data()
    {
        QTest::addColumn<bool>("mine");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<QString>("editId");
        QTest::newRow("own") << true << false << "a/b@c";
        QTest::newRow("own but fixed") << true << true << "";
        QTest::newRow("foreign") << false << false << "";
    }
    void editableOnlyWhenMineAndNotFixed()
    {
        QFETCH(bool, mine);
        QFETCH(bool, fixed);
        Playlist value;
        value.name = QStringLiteral("List");
        value.mine = mine;
        value.fixed = fixed;
        value.trackCount = 7;
        Track t;
        t.id = QStringLiteral("t1");
        t.name = QStringLiteral("One");
        value.tracks = {t};
        const PlaylistData data =
            RemotePlaylistPage::_playlistData(QStringLiteral("src"), QStringLiteral("a/b@c"), value);
        QTEST(data.editId, "editId");
        QCOMPARE(data.origin, QStringLiteral("playlist:src/a/b@c"));
        QCOMPARE(data.trackCount, qint64(7));
        QCOMPARE(data.rows.size(), 1);
        QCOMPARE(data.rows[0].track.track->source, QStringLiteral("src"));
    }

    // The owner line: the owner with its first character in the circle, or
    // "?" and the track count (the rows' when the source gave none).
    void ownerLine_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<int>("trackCount");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("line");
        QTest::newRow("owner") << "Kenji Mori" << 40 << 3 << "K"
                               << "Kenji Mori";
        QTest::newRow("an emoji owner's one character") << "👩‍🎤 Ava" << 0 << 1 << "👩‍🎤"
                                                        << "👩‍🎤 Ava";
        QTest::newRow("no owner, no count, twelve rows") << "" << 0 << 12 << "?"
                                                         << "12 tracks";
        QTest::newRow("no owner, the source's count") << "" << 30 << 12 << "?"
                                                      << "30 tracks";
    }
    void ownerLine()
    {
        QFETCH(QString, owner);
        QFETCH(int, trackCount);
        QFETCH(int, rows);
        Shown s(clock_);
        QList<QStringList> made;
        for (int i = 0; i < rows; ++i) made << QStringList{QStringLiteral("Song %1").arg(i), "A", "B"};
        PlaylistData data = madeList(made);
        data.owner = owner;
        data.trackCount = trackCount;
        QVERIFY(s.show(data));
        QTEST(s.page->panel()->initial(), "initial");
        QTEST(s.page->panel()->ownerLine(), "line");
    }

    // The description gets five lines under a short title and three under a
    // long one; a cut one tips "Read More" and opens the whole text.
    void descriptionLines_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("descriptionLines");
        QTest::addColumn<int>("titleLines");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<bool>("cut");
        const QString longTitle =
            QStringLiteral("The longest playlist in the whole catalogue, with a title that fits on no card");
        QTest::newRow("short title, one line") << "Mix" << 1 << 1 << 5 << false;
        QTest::newRow("short title, five lines fit") << "Mix" << 5 << 1 << 5 << false;
        QTest::newRow("short title, six lines are cut") << "Mix" << 6 << 1 << 5 << true;
        QTest::newRow("two-line title still gives five") << "Songs for a long night drive" << 5 << 2 << 5 << false;
        QTest::newRow("three-line title, three lines fit") << longTitle << 3 << 3 << 3 << false;
        QTest::newRow("three-line title, four lines are cut") << longTitle << 4 << 3 << 3 << true;
    }
    void descriptionLines()
    {
        QFETCH(QString, title);
        QFETCH(int, descriptionLines);
        Shown s(clock_);
        PlaylistData data = madeList({{"One", "A", "B"}});
        data.name = title;
        data.description = textOfLines(descriptionLines);
        QVERIFY(s.show(data));
        QTEST(playlist::PlaylistPanel::_lines(title), "titleLines");
        playlist::Description* shown = s.page->panel()->description();
        QVERIFY(shown->isVisible());
        QTEST(shown->maxLines(), "maxLines");
        QTEST(shown->cut(), "cut");
        QFETCH(bool, cut);
        if (!cut) {
            QVERIFY(!shown->tooltip());
            click(shown);
            QVERIFY(!OverlayHost::of(&s.window)->entry(OverlayHost::Kind::dialog));
            return;
        }
        QCOMPARE(shown->tooltip(), std::optional(l10n::L().actionViewFullText()));
        click(shown);
        auto* layer = qobject_cast<dialog::Layer*>(OverlayHost::of(&s.window)->entry(OverlayHost::Kind::dialog));
        QVERIFY(layer);
        QCOMPARE(layer->card()->title(), title);
    }

    // At the smallest window the panel's buttons stay clear of the mini
    // player: a long description shows fewer lines (and is cut, its whole
    // text a tap away) where a tall window gives it the Part's five.
    void panelButtonsClearTheMiniPlayer_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("fewer");
        QTest::newRow("tall window") << 900 << false;
        QTest::newRow("smallest window") << 800 << true;
    }
    void panelButtonsClearTheMiniPlayer()
    {
        QFETCH(int, height);
        Shown s(clock_);
        s.window.resize(1208, height);
        PlaylistData data = madeList({{"One", "A", "B"}});
        data.name = QStringLiteral("City Pop Essentials");
        data.description = textOfLines(5);
        QVERIFY(s.show(data));
        playlist::PlaylistPanel* panel = s.page->panel();
        QFETCH(bool, fewer);
        QCOMPARE(panel->description()->maxLines() < 5, fewer);
        QVERIFY(panel->description()->maxLines() >= 1);
        QCOMPARE(panel->description()->cut(), fewer);
        const int bottom = panel->playButton()->mapTo(&s.window, QPoint(0, panel->playButton()->height())).y();
        QVERIFY2(bottom <= height - MiniPlayer::kPageRoom, qPrintable(QString::number(bottom)));
        QCOMPARE(panel->moreButton()->geometry().top(), panel->playButton()->geometry().top());
    }

    // A page without a description shows none; its panel is tinted and
    // fades in from 20 px below.
    void noDescriptionNoBlock()
    {
        Shown s(clock_);
        QVERIFY(s.show(madeList({{"One", "A", "B"}})));
        QVERIFY(!s.page->panel()->description()->isVisible());
    }

    // The source's playlist route through a plug-in's worker: the
    // placeholder, then the page with the script's rows, the unavailable
    // track skipped by play; an unknown source's notice; the page host's
    // route to it.
    void routeThroughAPluginsWorker()
    {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        plugin::setPluginLanguage("en");
        FixtureApp f;
        QTemporaryDir plugins;
        QVERIFY(plugins.isValid());
        const QString folder = writePlugin(plugins.path() + QStringLiteral("/waves"),
                                           Json{{"id", "waves"}, {"name", "Waves"}, {"version", "1.0.0"}},
                                           {{QStringLiteral("index.js"), QByteArray(kListsScript)}});
        std::shared_ptr<plugin::PluginSource> source =
            waitTask(plugin::PluginSource::start(folder, false, f.home.supportDir() + "/plugin-data"));
        AppStateTestAccess(*f).sources.add(source);
        f->notifyListeners(StateArea::sources);

        {
            QWidget window;
            window.resize(1400, 900);
            auto* page = new RemotePlaylistPage(*f, QStringLiteral("waves"), QStringLiteral("own"), &window);
            page->setGeometry(window.rect());
            window.show();
            QCOMPARE(page->body(), RemotePlaylistPage::Body::loaded);
            QVERIFY(qobject_cast<PlaylistSkeleton*>(page->loaded()->body()));
            QTRY_COMPARE_WITH_TIMEOUT(page->loaded()->display(), LoadedView::Display::data, 20000);
            auto* shown = qobject_cast<playlist::PlaylistPage*>(page->loaded()->body());
            QVERIFY(shown);
            QCOMPARE(shown->key(), QStringLiteral("waves/playlist/own"));
            QCOMPARE(shown->data().name, QStringLiteral("Waveforms"));
            QCOMPARE(shown->data().editId, QStringLiteral("own"));
            QCOMPARE(shown->data().origin, QStringLiteral("playlist:waves/own"));
            QCOMPARE(shown->panel()->ownerLine(), QStringLiteral("Osc"));
            QStringList names;
            for (const PlaylistRow& row : shown->table().rows()) names << row.track.name;
            QCOMPARE(names, QStringList({"Sine Hum", "Square Buzz", "Saw Drone"}));
            QVERIFY(shown->table().stateOf(1).unavailable);
            QCOMPARE(shown->table().rows()[0].track.track->source, QStringLiteral("waves"));

            click(shown->panel()->playButton());
            QCOMPARE(namesOf(f->queue()), QStringList({"Sine Hum", "Saw Drone"}));
            QCOMPARE(f->from(), QStringLiteral("playlist:waves/own"));
        }
        {
            // Another id of the script's playlists is not the user's.
            RemotePlaylistPage page(*f, QStringLiteral("waves"), QStringLiteral("theirs"));
            QTRY_COMPARE_WITH_TIMEOUT(page.loaded()->display(), LoadedView::Display::data, 20000);
            auto* shown = qobject_cast<playlist::PlaylistPage*>(page.loaded()->body());
            QVERIFY(shown);
            QCOMPARE(shown->data().editId, QString());
        }
        {
            // A source that is not registered once the plug-ins loaded.
            RemotePlaylistPage page(*f, QStringLiteral("gone"), QStringLiteral("x"));
            QCOMPARE(page.body(), RemotePlaylistPage::Body::missing);
            auto* scroll = qobject_cast<remote::Scroll*>(page.shownPage());
            QVERIFY(scroll);
            auto* notice = scroll->findChild<Notice*>();
            QVERIFY(notice);
            QCOMPARE(notice->message(), l10n::L().remotePluginMissing(QStringLiteral("gone")));
            QVERIFY(scroll->findChild<BackBtn*>());
        }
        // The page host shows the route page for a playlist route, the id decoded.
        const Route route =
            PageHost::routeOf(*f, Route::parse(Route::remote(Route::Kind::remotePlaylist, "waves", "own").text()));
        QCOMPARE(route.kind(), Route::Kind::remotePlaylist);
        std::unique_ptr<QWidget> made(PageHost::makePage(*f, route));
        auto* routed = qobject_cast<RemotePlaylistPage*>(made.get());
        QVERIFY(routed);
        QCOMPARE(routed->id(), QStringLiteral("own"));
        made.reset();
        waitTask(source->close());
    }

    // A background refresh of the shown playlist keeps the filter, the sort
    // and the removed rows; the placeholder starts them afresh.
    void backgroundRefreshKeepsThePageState()
    {
        FixtureApp f;
        const QString id = QStringLiteral("pl-daily-mix");
        RemotePlaylistPage page(*f, f.fixture.sourceId(), id);
        page.resize(1400, 900);
        QTRY_COMPARE_WITH_TIMEOUT(page.loaded()->display(), LoadedView::Display::data, 20000);
        auto* first = qobject_cast<playlist::PlaylistPage*>(page.loaded()->body());
        QVERIFY(first);
        QLineEdit* editor = first->filterBox()->input()->editor();
        QTest::keyClicks(editor, QStringLiteral("a"));
        click(first->sortTabs()->tabs()[2]);
        QCOMPARE(first->state().sort, 2);

        // The source answers anew with one track fewer: the data layer's
        // value changes without the placeholder.
        Json changed = f.fixture.source->respond(QStringLiteral("playlist"), id);
        changed["tracks"].erase(changed["tracks"].size() - 1);
        const int count = int(changed["tracks"].size());
        f.fixture.source->nextAnswers[QStringLiteral("playlist")] << changed;
        waitTask(f->loadData(DataReq<>::playlist(f.fixture.sourceId(), id)));
        // The new rows go into the page shown.
        QTRY_COMPARE(first->data().rows.size(), count);
        auto* second = qobject_cast<playlist::PlaylistPage*>(page.loaded()->body());
        QCOMPARE(second, first);
        QCOMPARE(second->state().filter, QStringLiteral("a"));
        QCOMPARE(second->state().sort, 2);
        QCOMPARE(second->filterBox()->input()->text(), QStringLiteral("a"));
        QCOMPARE(second->sortTabs()->selected(), 2);
    }

    // A row removed on the source's playlist route leaves at once and in
    // place: the same page keeps its filter and its rows do not rise in
    // again; the placeholder never shows while the playlist reloads behind.
    void aRemovedRowLeavesInPlace()
    {
        FixtureApp f;
        QWidget window;
        window.resize(1400, 900);
        auto* route = new RemotePlaylistPage(*f, f.fixture.sourceId(), QStringLiteral("pl-daily-mix"), &window);
        route->setGeometry(window.rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE_WITH_TIMEOUT(route->loaded()->display(), LoadedView::Display::data, 20000);
        auto* page = qobject_cast<playlist::PlaylistPage*>(route->loaded()->body());
        QVERIFY(page);
        QLineEdit* editor = page->filterBox()->input()->editor();
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("e"));
        page->list()->viewport()->repaint();
        clock_.advance(1000);
        const QList<PlaylistRow> before = page->table().rows();
        QVERIFY(before.size() >= 2);

        // Whatever the route shows from now on, turn by turn.
        bool otherShown = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            otherShown = otherShown || route->loaded()->display() != LoadedView::Display::data ||
                         route->loaded()->body() != page;
        });
        watch.start(0);
        const int loads = route->loaded()->loadsStarted();

        QWidget* viewport = page->list()->viewport();
        const QPoint title = page->list()->rowRect(0).toAlignedRect().topLeft() + QPoint(8 + 32 + 64 + 10, 16);
        moveTo(viewport, title);
        QTest::mouseClick(viewport, Qt::RightButton, {}, title);
        QTRY_VERIFY(openMenuLabels().contains(QStringLiteral("Copy link")));
        clock_.advance(1000);
        QVERIFY(chooseMenuEntry(l10n::L().menuRemoveFromPlaylist()));
        QTRY_COMPARE(page->table().rows().size(), before.size() - 1);
        // Shown at once: the remaining rows stand where they are, drawn whole.
        QCOMPARE(page->table().rows().first().track.key(), before[1].track.key());
        page->list()->viewport()->repaint();
        QVERIFY(!page->list()->fading());
        QCOMPARE(page->list()->rowFrame(0).opacity, 1.0);

        // The playlist reloads behind the page, which stays as it is (a source
        // served from memory answers the page's next look without a load).
        if (fixtureLoads() == FixtureLoads::plugin)
            QTRY_VERIFY_WITH_TIMEOUT(route->loaded()->loadsStarted() > loads && !route->loaded()->loading(), 20000);
        else
            QTRY_VERIFY(!route->loaded()->loading());
        QTest::qWait(0);
        QVERIFY(!otherShown);
        QCOMPARE(route->loaded()->body(), page);
        QCOMPARE(page->state().filter, QStringLiteral("e"));
        QCOMPARE(editor->text(), QStringLiteral("e"));
        QCOMPARE(page->table().rows().size(), before.size() - 1);
        QCOMPARE(page->table().rows().first().track.key(), before[1].track.key());
    }

private:
    motion::ManualClock clock_;
};

QTEST_MAIN(TestPlaylistPage)
#include "tst_playlist_page.moc"
