/*
 * Drives the playlists page through real widgets on a fixture app and checks what they show and
 * what input does to them. A test waits for the fixture's library or swaps in a hand-made list,
 * builds the grid, body or tabs, sends mouse events, then reads back card ids, geometry, route or
 * player state. The tabs and the body never talk to each other directly here: the link is a global
 * filter value, which outlives the views and so has to be reset between tests. Changes to the
 * library reach an existing view only after notifyListeners, and most effects are polled for with
 * the QTRY macros.
 */
#include <QTest>

#include "covers/cover_palette.h"
#include "l10n/l10n.h"
#include "pages/library/empty_state.h"
#include "pages/library/playlist_filter.h"
#include "pages/library/playlist_tabs.h"
#include "pages/library/playlists_body.h"
#include "state/routes.h"
#include "state/source_library.h"
#include "support/view_fixture.h"
#include "ui/empty_message.h"
#include "ui/keyed_widget_switcher.h"
#include "ui/menu.h"
#include "ui/menu_panel.h"
#include "ui/text_tab.h"

// The playlists tab: its cards and their subtitles, the filter chosen in
// the header's tabs, and what a card does when tapped, when its play button
// is tapped and on a secondary click.

namespace {

// The fixture's snapshot once its parts have arrived.
std::shared_ptr<SourceLibrary> loadedLibrary(FixtureApp& f)
{
    // The lambda reads every field through the library pointer on each poll, because the playlists
    // list is replaced as a whole rather than edited in place. All four conditions have to hold at
    // once within 10 seconds; on timeout the caller gets null and must check it before use.
    const std::shared_ptr<SourceLibrary> library = f->library();
    const auto loaded = [&] {
        return !library->playlists->isEmpty() && !library->artists->isEmpty() && library->loading.isEmpty() &&
               !library->refreshing;
    };
    if (!QTest::qWaitFor(loaded, 10000)) return nullptr;
    return library;
}

// Builds a playlist with predictable values: id "own1" gets the name "List own1". The defaults of
// 3 tracks and no owner suit tests that care only about the own/saved split.
Playlist bodyPlaylist(const QString& id, bool mine, qint64 tracks = 3, const QString& owner = {})
{
    Playlist p;
    p.id = id;
    p.name = QStringLiteral("List ") + id;
    p.mine = mine;
    p.trackCount = tracks;
    p.owner = owner;
    return p;
}

// Keeps the grid's order, so comparing the result checks the sorting as well as which cards are
// present.
QStringList idsOf(const QList<library::PlaylistCardView*>& cards)
{
    QStringList ids;
    for (const auto* card : cards) ids << card->card().id;
    return ids;
}

// Finds the root panel of the open menu: the one with no parent panel. Returns null when no menu
// is open, so callers verify the result first.
MenuPanel* openPanel()
{
    QWidget* layer = menu::openMenu();
    if (!layer) return nullptr;
    for (auto* panel : layer->findChildren<MenuPanel*>())
        if (!panel->parentPanel()) return panel;
    return nullptr;
}

// The index is not range checked, so it must be a valid position in the tabs' list.
void clickTab(TextTabs& tabs, int index)
{
    QWidget* tab = tabs.tabs()[index];
    QTest::mouseClick(tab, Qt::LeftButton, {}, tab->rect().center());
}

}  // namespace

class TestPlaylistsBody : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The expected texts below are English literals, so the locale is fixed before the first
        // test runs.
        l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    }
    // Qt Test calls this after every test function and data row, failed ones included. Without it,
    // the filter left at 2 by the tabs test would hide the user's own playlists in later tests.
    void cleanup()
    {
        menu::closeMenu();
        library::_playlistFilter().setValue(library::kAllPlaylists);
    }

    void subtitles_data()
    {
        QTest::addColumn<bool>("mine");
        QTest::addColumn<qint64>("tracks");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("subtitle");
        // For own playlists the owner is ignored and the track count decides: 12 gives "12
        // tracks", while 0 falls back to "Created by Me". For saved ones the count is ignored and
        // the owner is shown, or "Saved" if there is none.
        QTest::newRow("own, empty") << true << qint64(0) << "Alex"
                                    << "Created by Me";
        QTest::newRow("own, one track") << true << qint64(1) << "Alex"
                                        << "1 tracks";
        QTest::newRow("own, 12 tracks") << true << qint64(12) << ""
                                        << "12 tracks";
        QTest::newRow("saved, with its owner") << false << qint64(5) << "Kenji Mori"
                                               << "Kenji Mori";
        QTest::newRow("saved, no owner") << false << qint64(5) << ""
                                         << "Saved";
    }
    void subtitles()
    {
        QFETCH(bool, mine);
        QFETCH(qint64, tracks);
        QFETCH(QString, owner);
        QFETCH(QString, subtitle);
        const QList<PlaylistCard> cards = library::playlistCards({bodyPlaylist("a", mine, tracks, owner)});
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards[0].subtitle, subtitle);
        QCOMPARE(cards[0].mine, mine);
    }

    void tabsChooseTheCardsAndTheChoiceStays()
    {
        FixtureApp f;
        const std::shared_ptr<SourceLibrary> library = loadedLibrary(f);
        QVERIFY(library);
        // Own and saved entries alternate, so each filter has to skip over cards and still keep
        // the order of the rest.
        library->playlists = freeze<Playlist>({bodyPlaylist("own1", true), bodyPlaylist("saved1", false, 3, "Kenji"),
                                               bodyPlaylist("own2", true, 0), bodyPlaylist("saved2", false)});
        f->notifyListeners(StateArea::library);

        QWidget window;
        window.resize(1208, 900);
        auto* tabs = new library::PlaylistTabs(*f, &window);
        tabs->move(800, 10);
        auto* body = new library::PlaylistsBody(*f, &window);
        body->setGeometry(0, 60, 1208, 840);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(tabs->labels(), (QStringList{"All", "Created by Me", "Saved"}));
        QCOMPARE(tabs->selected(), 0);
        QTRY_VERIFY(body->grid());
        QCOMPARE(idsOf(body->grid()->cards()), (QStringList{"own1", "saved1", "own2", "saved2"}));

        clickTab(*tabs, 1);
        // The filter value changes within the click itself, so it is compared at once. The body
        // follows through its switcher, whose key is the filter number as text, so that key is
        // waited for before the grid is read.
        QCOMPARE(library::_playlistFilter().value(), 1);
        QCOMPARE(tabs->selected(), 1);
        QTRY_COMPARE(body->switcher()->currentKey(), QStringLiteral("1"));
        QCOMPARE(idsOf(body->grid()->cards()), (QStringList{"own1", "own2"}));

        clickTab(*tabs, 2);
        QTRY_COMPARE(body->switcher()->currentKey(), QStringLiteral("2"));
        QCOMPARE(idsOf(body->grid()->cards()), (QStringList{"saved1", "saved2"}));

        // Leaving the tab and coming back (new views) keeps the choice.
        delete body;
        // Deleting a child widget also removes it from its parent, so the window will not delete
        // these two again. The new pair below can know the choice only from the global filter.
        delete tabs;
        library::PlaylistTabs again(*f);
        QCOMPARE(again.selected(), 2);
        library::PlaylistsBody back(*f);
        QVERIFY(back.grid());
        QCOMPARE(idsOf(back.grid()->cards()), (QStringList{"saved1", "saved2"}));
        // The full list stays at 4 cards while the grid shows 2: filtering affects the grid, not
        // the stored cards.
        QCOMPARE(back.allCards().size(), 4);
    }

    void emptyTabAndEmptyFilter()
    {
        FixtureApp f;
        const std::shared_ptr<SourceLibrary> library = loadedLibrary(f);
        QVERIFY(library);
        // Only saved playlists: "own" shows an empty grid, not the empty message.
        library->playlists = freeze<Playlist>({bodyPlaylist("saved1", false)});
        // Set before the body is built, so its very first grid is already filtered down to
        // nothing.
        library::_playlistFilter().setValue(library::kOwnPlaylists);
        library::PlaylistsBody body(*f);
        body.resize(1000, 700);
        QVERIFY(!body.emptyView());
        QVERIFY(body.grid());
        QCOMPARE(body.grid()->cards().size(), 0);

        // No playlists at all: the tab's empty message, whatever the filter.
        library->playlists = freeze<Playlist>({});
        f->notifyListeners(StateArea::library);
        QTRY_VERIFY(body.emptyView());
        // The empty view is a wrapper around the actual message, hence the two casts to reach the
        // title.
        auto* at = qobject_cast<library::EmptyAt*>(body.emptyView());
        QVERIFY(at);
        QCOMPARE(qobject_cast<EmptyMessage*>(at->view())->title(), QStringLiteral("No playlists yet"));

        // They arrive: the cards replace the message.
        library->playlists = freeze<Playlist>({bodyPlaylist("own1", true)});
        f->notifyListeners(StateArea::library);
        QTRY_VERIFY(!body.emptyView());
        // The filter is still on own playlists, so the arriving entry has to be an own one to
        // appear.
        QCOMPARE(idsOf(body.grid()->cards()), QStringList{"own1"});
    }

    void gridOfFourColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("cardWidth");
        // Card width is the total less two 40 px margins and three 16 px gaps, divided by four:
        // (1208 - 80 - 48) / 4 = 270, and for 700 it is 143. At 100 the result would be negative,
        // and the width stops at 1.
        QTest::newRow("wide") << 1208 << 270;
        QTest::newRow("narrow") << 700 << 143;
        QTest::newRow("tiny") << 100 << 1;
    }
    void gridOfFourColumns()
    {
        QFETCH(int, width);
        QFETCH(int, cardWidth);
        FixtureApp f;
        QList<PlaylistCard> cards;
        // Six cards fill one row of four and start a second, so both the wrap and the height of
        // two rows are covered.
        for (int i = 0; i < 6; ++i) cards << PlaylistCard{QString::number(i), QStringLiteral("n"), {}, {}, false};
        library::PlaylistGrid grid(*f, cards, QStringLiteral("fixture"));
        grid.layoutFor(width);
        QCOMPARE(library::PlaylistGrid::cardWidthFor(width), double(cardWidth));
        if (cardWidth < 10) return;
        // A card's box is in the card's own coordinates; adding the card's position makes it
        // comparable across the grid.
        const auto boxOf = [&](int i) {
            return grid.cards()[i]->box().translated(grid.cards()[i]->mapTo(&grid, QPoint()));
        };
        QCOMPARE(boxOf(0), QRectF(40, 8, cardWidth, 314));
        QCOMPARE(boxOf(3), QRectF(40 + 3 * (cardWidth + 16), 8, cardWidth, 314));
        QCOMPARE(boxOf(4), QRectF(40, 8 + 314 + 16, cardWidth, 314));
        // 8 above, two rows of 314 with a 16 gap between them, and 120 below: 772 in total.
        QCOMPARE(grid.height(), 8 + 2 * 314 + 16 + 120);
    }

    void cardOpensPlaysAndOffersItsMenu()
    {
        FixtureApp f;
        const std::shared_ptr<SourceLibrary> library = loadedLibrary(f);
        QVERIFY(library);
        QVERIFY(library->playlists->size() >= 3);
        library::PlaylistsBody body(*f);
        body.resize(1208, 900);
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        QVERIFY(body.grid());
        const QList<library::PlaylistCardView*> cards = body.grid()->cards();
        QTRY_VERIFY(cards[2]->isVisible());

        // The card's colour is its cover's tone (the default one while unknown).
        const QImage shot = cards[0]->grab().toImage();
        // Samples 4 px above the bottom of the 314 px high box, at mid width. The grabbed image is
        // in device pixels, so the point is scaled by the pixel ratio.
        const QPoint band =
            QPoint(int(cards[0]->width() / 2), int(cards[0]->box().top() + 310)) * shot.devicePixelRatio();
        QCOMPARE(shot.pixelColor(band).rgb(), cards[0]->palette()->tone.rgb());

        // A tap opens the playlist.
        const PlaylistCard first = cards[0]->card();
        QTest::mouseClick(cards[0], Qt::LeftButton, {}, QPoint(30, 60));
        QCOMPARE(f->path(), Route::remote(Route::Kind::remotePlaylist, f->sourceId(), first.id).text());
        // The comparison above builds its expected path with Route itself, so this literal prefix
        // also catches a change in the route's text form.
        QVERIFY(f->path().startsWith(QStringLiteral("/playlist/@fixture/")));

        // Its play button plays it and opens nothing.
        const QString opened = f->path();
        // A different card from the one just opened: had the click on the button also opened its
        // playlist, the path would change and the last comparison would notice.
        library::PlaylistPlayButton* play = cards[1]->playButton();
        QTest::mouseClick(play, Qt::LeftButton, {}, play->rect().center());
        QTRY_COMPARE(f->from(), QStringLiteral("playlist:fixture/") + cards[1]->card().id);
        QVERIFY(!f->queue().isEmpty());
        QCOMPARE(f->path(), opened);

        // A secondary click offers the playlist menu; its Play plays this card's playlist.
        QTest::mouseClick(cards[2], Qt::RightButton, {}, QPoint(30, 60));
        MenuPanel* panel = openPanel();
        QVERIFY(panel);
        QVERIFY(panel->hasHeader());
        QCOMPARE(panel->item(0).label, QStringLiteral("Play"));
        panel->item(0).onTap();
        // The third card is used because the second is already the playing source; with that one,
        // this check would pass without the menu doing anything.
        QTRY_COMPARE(f->from(), QStringLiteral("playlist:fixture/") + cards[2]->card().id);
    }

    void hoverLiftsTheCard()
    {
        // Animations read this clock, so time moves only through advance. It is declared outside
        // the inner block so that the views are destroyed first and the pointer is cleared while
        // the clock still exists.
        motion::ManualClock clock;
        motion::setClock(&clock);
        {
            FixtureApp f;
            library::PlaylistGrid grid(*f, {PlaylistCard{QStringLiteral("a"), QStringLiteral("A"), {}, {}, true}},
                                       QStringLiteral("fixture"));
            grid.layoutFor(1000);
            grid.show();
            QVERIFY(QTest::qWaitForWindowExposed(&grid));
            library::PlaylistCardView* card = grid.cards()[0];
            const QRectF rest = card->box();
            QTest::mouseMove(card, QPoint(40, 100));
            QTRY_VERIFY(card->hovered());
            // The hover must have registered before time is advanced, or there would be no
            // transition to run. One 600 ms step takes it to its end, so the final values are
            // compared without waiting.
            clock.advance(600);
            QCOMPARE(card->box(), rest.translated(0, -6));
            QCOMPARE(card->shadowAlpha(), 1.0);
            QCOMPARE(card->artScale(), 1.04);
            // The shadow shows beneath the card, on the grid.
            const QImage shot = grid.grab().toImage();
            // The box is already lifted here. With a grid 1000 wide it spans 2 to 316 vertically
            // instead of 8 to 322, so the sample lies at 328, outside the card's box.
            const QPointF below = card->mapTo(&grid, QPoint()) + QPointF(card->width() / 2, card->box().bottom() + 12);
            QVERIFY(shot.pixelColor((below * shot.devicePixelRatio()).toPoint()).alpha() > 0);
        }
        motion::setClock(nullptr);
    }
};

// The test class is declared in this source file, so its generated moc code has to be included
// here, after the class.
QTEST_MAIN(TestPlaylistsBody)
#include "tst_playlists_body.moc"
