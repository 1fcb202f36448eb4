/*
 * Builds the cards and category views of the home and discover pages from fixture data, puts them
 * in a real window and checks their geometry, colours and the routes that taps lead to. A test
 * makes a view on a fresh host widget and usually passes it to show(), which sizes and exposes it
 * and hands the host to the shared window_. Motion runs on a test clock, so step() decides how far
 * a fade or scroll has got, while hover and layout arrive through the event loop and are polled
 * for. A new FixtureApp is made for each test and goes away after the window that uses it.
 */
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "l10n/l10n.h"
#include "pages/home/card_grid.h"
#include "pages/home/category_cards.h"
#include "pages/home/category_chip.h"
#include "pages/home/category_dot.h"
#include "pages/home/category_panel.h"
#include "pages/home/chart_card_rows.h"
#include "pages/home/chart_cards.h"
#include "pages/home/section_parts.h"
#include "pages/home/shelf.h"
#include "pages/home/theme_home_tokens.h"
#include "state/app_state.h"
#include "state/routes.h"
#include "support/fixture_pages.h"
#include "support/fixture_view_test.h"
#include "support/view_fixture.h"
#include "support/widget_input.h"
#include "ui/buttons.h"
#include "ui/motion.h"
#include "ui/overhang.h"
#include "ui/painted_list.h"
#include "ui/tag_badge.h"
#include "ui/theme.h"
#include "ui/track_row_view.h"

using home_sections::ChartCard;
using home_sections::ChartRowLook;
using home_sections::GroupCard;
using home_sections::ShelfCard;

namespace {

// The values are positions in the fixture home page's list of sections, so inserting or reordering
// sections there means changing these numbers too.
enum FixtureSection { kCharts = 4, kMoods = 5, kArtists = 6 };

Section fixtureSection(const ViewFixture& fixture, FixtureSection which)
{
    // The page goes through the same JSON reading as a served one. QList::value gives a default
    // Section for an index past the end, so a shortened fixture shows up as failed comparisons and
    // not as a crash here.
    return Browse::fromJson(view_fixture::homePage(fixture.catalogue())).sections.value(which);
}

// The page id is the title in lower case, which lets a test tell the two apart: "80s" stays "80s"
// while "Korean" becomes "korean".
QList<Choice> choicesNamed(const QStringList& titles)
{
    QList<Choice> out;
    for (const QString& t : titles) {
        Choice choice;
        choice.title = t;
        choice.page = t.toLower();
        out << choice;
    }
    return out;
}

// Twenty categories: far wider than the strip.
QList<Choice> manyChoices()
{
    // Titles run from "Category 0" to "Category 19", so 19 is the last index that matches a card;
    // the tests use -1 and 40 as selections without one.
    QStringList titles;
    for (int i = 0; i < 20; ++i) titles << QStringLiteral("Category %1").arg(i);
    return choicesNamed(titles);
}

}  // namespace

// The chart cards, the card grid and the discover page's category views
// over the fixture's state.
class TestHomeCards : public FixtureViewTest {
    Q_OBJECT

private:
    // A shown window holding the view at the width (and its own height),
    // with the view's room around its place.
    template <typename View>
    View* show(View* view, int width)
    {
        // The view's parent becomes the window and the previous window is destroyed with its
        // children. A second show() in one test therefore invalidates the view pointers got from
        // the first.
        window_.reset(view->parentWidget());
        const int room = overhang::of(view);
        // The offset leaves space above and to the left for what the view paints outside its
        // nominal place. Child positions inside the view are not affected by it.
        overhang::place(view, QPoint(room, room), width);
        // Low views such as a chip still get a window 100 px high; taller ones set the height
        // themselves.
        window_->resize(view->width(), std::max(view->height(), 100));
        window_->show();
        // QVERIFY contains a plain return, which would not compile in a function that returns a
        // pointer, so it sits in a lambda. A failure is recorded, but show() still carries on and
        // returns the view.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(window_.get())); }();
        return view;
    }

    // The widget has no parent, so it stays unowned until show() puts it into window_.
    QWidget* host() { return new QWidget; }

    static void click(QWidget* target) { QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center()); }

    // The i-th ranked row of a chart card as its rows lay it out.
    static const TrackRowLayout* rankedRow(const ChartCard* card, int i)
    {
        // The cast is unchecked and relies on the chart card's rows being laid out as
        // TrackRowLayout. A card without ranked tracks has no row list, hence the null result that
        // callers verify before reading.
        return card->rows() ? static_cast<const TrackRowLayout*>(card->rows()->layoutForRow(i)) : nullptr;
    }

private slots:
    // One clock serves the whole run, since motion holds a plain pointer to it. Animations move on
    // when a test calls step(), which makes the durations below exact.
    void initTestCase() { motion::setClock(&clock_); }
    // Takes the pointer out again so that motion is not left with the address of a clock that ends
    // with the test object.
    void cleanupTestCase() { motion::setClock(nullptr); }
    void init() { app_ = std::make_unique<FixtureApp>(); }
    void cleanup()
    {
        // The window goes first because its views were built with a reference to the app; the
        // other order would leave them holding a dead one while they are destroyed.
        window_.reset();
        app_.reset();
    }

    void chartCardsShowUpToFourPlaylists_data()
    {
        QTest::addColumn<int>("playlists");
        QTest::addColumn<int>("cards");
        QTest::newRow("two: the left half") << 2 << 2;
        QTest::newRow("five: the first four") << 5 << 4;
    }

    void chartCardsShowUpToFourPlaylists()
    {
        QFETCH(int, playlists);
        QFETCH(int, cards);
        Section section = fixtureSection(fixture(), kCharts);
        // mid() clamps to the list's length, so the row asking for five needs at least five
        // playlists in the fixture to exercise the limit of four.
        section.playlists = section.playlists.mid(0, playlists);
        auto* charts = show(new ChartCards(app(), fixture().sourceId(), section, host()), 1000);
        QCOMPARE(charts->cards().size(), cards);
        // The height is the same for two cards and for four: heading, gap and a single row.
        QCOMPARE(charts->height(), Head::kHeight + ChartCards::kHeadGap + ChartCards::kRowHeight);
        QCOMPARE(charts->head()->title(), section.title);
        QCOMPARE(charts->head()->subtitle(), section.subtitle);
        // Four cells of (1000 - 3 x 16) / 4 = 238 px, 16 px apart.
        for (int k = 0; k < cards; ++k) {
            // The step of 254 is a 238 px cell plus the 16 px gap. The fourth card starts at 762
            // and ends at 1000, the full width.
            QCOMPARE(charts->cards()[k]->playlist().id, section.playlists[k].id);
            QCOMPARE(charts->cards()[k]->geometry(),
                     QRect(k * 254, Head::kHeight + ChartCards::kHeadGap, 238, ChartCards::kRowHeight));
        }
        // Two cards keep the quarter width instead of stretching. The second covers 254 to 491, as
        // QRect::right() is left + width - 1, and so stays in the left half.
        if (cards == 2) QVERIFY(charts->cards().last()->geometry().right() < 500);

        // A tap opens the playlist.
        click(charts->cards()[1]);
        // The second card is used so that a tap wired to the first playlist by mistake would give
        // a different path.
        QCOMPARE(app().path(),
                 Route::remote(Route::Kind::remotePlaylist, fixture().sourceId(), section.playlists[1].id).text());
    }

    void aChartCardRanksItsFirstThreeTracks_data()
    {
        QTest::addColumn<int>("tracks");
        QTest::addColumn<int>("ranked");
        QTest::newRow("none: only the head row") << 0 << 0;
        QTest::newRow("two") << 2 << 2;
        QTest::newRow("many: three") << 9 << 3;
    }

    void aChartCardRanksItsFirstThreeTracks()
    {
        QFETCH(int, tracks);
        QFETCH(int, ranked);
        Playlist playlist = fixtureSection(fixture(), kCharts).playlists.first();
        // Guards the "many" row: with fewer than nine tracks in the fixture, mid() would quietly
        // return a shorter list.
        QVERIFY(playlist.tracks.size() >= 9);
        playlist.tracks = playlist.tracks.mid(0, tracks);
        // Both texts are set here so the fallback from description to subtitle does not depend on
        // what the fixture holds.
        playlist.description.clear();
        playlist.subtitle = QStringLiteral("Every Friday");
        auto* card = show(new ChartCard(app(), playlist, fixture().sourceId(), {}, host()), 260);
        QCOMPARE(card->rankedCount(), ranked);
        // Without a description the subtitle is shown.
        QCOMPARE(card->description(), QStringLiteral("Every Friday"));
        // With nothing to rank the card makes no row list at all, so rows() is null and the test
        // has to stop before the checks that use it.
        QCOMPARE(card->rows() != nullptr, ranked > 0);
        if (ranked == 0) return;
        // Rows of 52, 52 and 44 px below the head row, the name and the
        // artists' links inside their row past the rank.
        QCOMPARE(card->rankRow(0).top(), ChartCard::kInset + ChartCard::kArt + ChartCard::kTracksGap);
        QCOMPARE(card->rankRow(0).height(), 52.0);
        if (ranked == 3) QCOMPARE(card->rankRow(2).height(), 44.0);
        QCOMPARE(card->rows()->rowCount(), ranked);
        for (int i = 0; i < ranked; ++i) {
            // rowRect() counts from the list's viewport and rankRow() from the card, so the
            // viewport's origin is mapped into the card before the two are compared.
            const QRectF row = card->rows()->rowRect(i).translated(card->rows()->viewport()->mapTo(card, QPoint()));
            QCOMPARE(row, card->rankRow(i));
            const TrackRowLayout* layout = rankedRow(card, i);
            QVERIFY(layout);
            QCOMPARE(layout->title, playlist.tracks[i].name);
            // The artists' line starts exactly where the rank column ends; the check after it
            // keeps its lower edge inside the row.
            QCOMPARE(layout->artistsAt.x(), ChartRowLook::kRankWidth);
            QVERIFY(layout->artistsAt.y() + layout->artists.height() <= card->rankRow(i).height());
            QVERIFY(!layout->artists.segments().isEmpty());
        }
        // The last ranked row must leave the card's inset free at the bottom, however many rows
        // there are.
        QVERIFY(card->rankRow(ranked - 1).bottom() <= card->height() - ChartCard::kInset);
    }

    // The first rank is in the primary text colour, the others muted; the
    // rows lie on the card's own fill, under the pointer too.
    void aChartCardDrawsItsRanks()
    {
        const Playlist playlist = fixtureSection(fixture(), kCharts).playlists.first();
        auto* card = show(new ChartCard(app(), playlist, fixture().sourceId(), {}, host()), 260);
        QCOMPARE(card->rankedCount(), 3);
        const QPoint rows = card->rows()->viewport()->mapTo(card, QPoint());
        const QRectF second = card->rows()->rowRect(1).translated(rows);
        // The pointer goes to the viewport, which receives the list's mouse events. The second row
        // is chosen so that a muted rank is also tested under the pointer.
        QTest::mouseMove(card->rows()->viewport(), card->rows()->rowRect(1).center().toPoint());
        QTRY_COMPARE(card->rows()->hoveredRow(), 1);
        QTRY_VERIFY(card->hovered());
        // The hover fade has to be over before the grab, or the sampled pixels would show a colour
        // between rest and hover.
        step(200);
        // On the page's dark ground.
        QPalette dark = window_->palette();
        dark.setColor(QPalette::Window, QColor::fromRgba(theme::P.bg));
        window_->setPalette(dark);
        window_->setAutoFillBackground(true);
        // Grabbing the window over the card's rectangle includes the ground behind the card, so a
        // translucent fill is blended as on the page. The image then starts at the card's top left
        // corner, and card coordinates can be used as pixel positions.
        const QImage shot = window_->grab(card->geometry()).toImage();
        // Counts the pixels of a box close to a colour. A channel may differ by 12 either way, so
        // 100 accepts 88 to 112; exact matching would miss glyph pixels altered by antialiasing.
        const auto inks = [&shot](const QRectF& box, const QColor& colour) {
            int near = 0;
            for (int y = int(box.top()); y < int(box.bottom()); ++y)
                for (int x = int(box.left()); x < int(box.right()); ++x) {
                    const QColor at = shot.pixelColor(x, y);
                    // The three comparisons form one bool, which adds 1 for a matching pixel and 0
                    // otherwise.
                    near += std::abs(at.red() - colour.red()) <= 12 && std::abs(at.green() - colour.green()) <= 12 &&
                            std::abs(at.blue() - colour.blue()) <= 12;
                }
            return near;
        };
        for (int i = 0; i < 3; ++i) {
            // Moves the right edge so that the box is exactly kRankWidth wide, which keeps the
            // title and the artists out of the count.
            const QRectF rank = card->rankRow(i).adjusted(0, 0, ChartRowLook::kRankWidth - card->rankRow(i).width(), 0);
            const QColor shown = i == 0 ? theme::chart_card::firstRank : theme::chart_card::rank;
            // More than ten matching pixels means a digit was really drawn and not just a stray
            // edge pixel; the message names the failing row.
            QVERIFY2(inks(rank, shown) > 10, qPrintable(QString::number(i)));
            // The muted ranks come nowhere near the first's colour (its soft edges may pass the muted one).
            if (i > 0) QCOMPARE(inks(rank, theme::chart_card::firstRank), 0);
        }
        // The hovered row's far right shows the card's hovered fill, as the card's own corner does.
        const QColor corner = shot.pixelColor(int(ChartCard::kInset) + 40, int(ChartCard::kInset) + 70);
        // Two pixels in from the row's lower right corner there is no text, so a separate hover
        // background on the row would show up here as a difference.
        QCOMPARE(shot.pixelColor(int(second.right()) - 2, int(second.bottom()) - 2), corner);
    }

    // A tap on a ranked row opens the chart; a tap on an artist's name opens the artist.
    void aChartRowOpensTheChartOrTheArtist()
    {
        const Playlist playlist = fixtureSection(fixture(), kCharts).playlists.first();
        int opened = 0;
        // The callback replaces the card's own navigation with a counter, so a tap on the row can
        // be told from a tap on a link, which changes the app's path.
        auto* card = show(new ChartCard(
                              app(), playlist, fixture().sourceId(), [&opened] { ++opened; }, host()),
                          260);
        PaintedList* rows = card->rows();
        const QRectF row = rows->rowRect(0);
        // Four pixels in from the top right corner lies clear of the artists' links, so this press
        // counts as one on the row.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, QPoint(int(row.right()) - 4, int(row.top()) + 4));
        QCOMPARE(opened, 1);
        QCOMPARE(rows->viewport()->cursor().shape(), Qt::PointingHandCursor);

        const TrackRowLayout* layout = rankedRow(card, 0);
        QVERIFY(layout);
        const LinkSpan* artist = nullptr;
        // The links of a row lie in one list, with the artists' spans from artistSpans up to
        // albumSpans. The loop keeps the last real link it finds and skips plain text such as
        // separators.
        for (int i = layout->artistSpans; i < layout->albumSpans; ++i)
            if (layout->links[i].segment.isLink()) artist = &layout->links[i];
        QVERIFY(artist);
        // Link rectangles are relative to their row, so the row's own position is added to get a
        // point in the viewport.
        const QPoint at = artist->rect.center().toPoint() + row.topLeft().toPoint();
        moveTo(rows->viewport(), at);
        // The list must have noticed the link under the pointer before the press is sent, and that
        // happens through the event loop.
        QTRY_VERIFY(rows->hoveredLink() >= 0);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
        // Still one: the link takes the press and the row's callback is not run a second time.
        QCOMPARE(opened, 1);
        QCOMPARE(app().path(), *artist->segment.route);
    }

    // A track of two artists lists both names with the separator.
    void aChartCardJoinsTheArtistsOfATrack()
    {
        Playlist playlist = fixtureSection(fixture(), kCharts).playlists.first();
        const Track duet = fixture().track(QStringLiteral("tr-undertow-1"));
        QCOMPARE(duet.artists.size(), 2);
        // The same track twice also shows that duplicates are ranked as separate rows and not
        // merged.
        playlist.tracks = {duet, duet};
        auto* card = show(new ChartCard(app(), playlist, fixture().sourceId(), {}, host()), 260);
        QCOMPARE(card->rankedCount(), 2);
        for (int i = 0; i < 2; ++i) {
            const TrackRowLayout* layout = rankedRow(card, i);
            QVERIFY(layout);
            // The line is made of segments, links and plain text alike; joining their texts gives
            // what the reader sees, separator included.
            QString shown;
            for (const LinkSegment& segment : layout->artists.segments()) shown += segment.text;
            QCOMPARE(shown, duet.artists[0].name + QStringLiteral(", ") + duet.artists[1].name);
        }
    }

    void aChartCardBrightensUnderThePointer()
    {
        const Playlist playlist = fixtureSection(fixture(), kCharts).playlists.first();
        auto* card = show(new ChartCard(app(), playlist, fixture().sourceId(), {}, host()), 260);
        QCOMPARE(card->currentFill(), theme::home_card::rest);
        QTest::mouseMove(card, card->rect().center());
        QTRY_VERIFY(card->hovered());
        // The fill fades on the test clock, so hovered() being true does not yet mean the hover
        // colour is reached; 200 ms is enough to finish.
        step(200);
        QCOMPARE(card->currentFill(), theme::home_card::hover);
    }

    void theGridFillsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("card");
        // The widths follow from a 24 px gap and rounding down: (1000 - 4 x 24) / 5 = 180.8 gives
        // 180, (400 - 2 x 24) / 3 gives 117 and (3000 - 9 x 24) / 10 gives 278. At width 0 the sum
        // is negative and the card is held at 1.
        QTest::newRow("1000") << 1000 << 5 << 180.0;
        QTest::newRow("400: at least three") << 400 << 3 << 117.0;
        QTest::newRow("3000: at most ten") << 3000 << 10 << 278.0;
        QTest::newRow("tiny") << 0 << 3 << 1.0;
    }

    void theGridFillsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(double, card);
        QCOMPARE(grid_layout::columns(width), columns);
        // cardWidth() gets the expected column count and not the computed one, so an error in
        // columns() does not hide or cause one here.
        QCOMPARE(grid_layout::cardWidth(width, columns), card);
    }

    void theGridWrapsItsCards()
    {
        // Four playlists, two albums and two artists: two rows of five.
        const Section section = fixtureSection(fixture(), kMoods);
        auto* grid = show(new CardGrid(app(), fixture().sourceId(), section, host()), 1000);
        QVERIFY(grid->head());
        QCOMPARE(grid->cards().size(), 8);
        // The fifth card closes the first row: 204 is the 180 px card plus the 24 px gap, and 4 x
        // 204 + 180 = 996 fits into 1000.
        QCOMPARE(grid->cards()[4]->pos(), QPoint(4 * 204, Head::kHeight + CardGrid::kHeadGap + CardGrid::kInset));
        const ShelfCard* below = grid->cards()[5];
        QCOMPARE(below->x(), 0);
        // The next row starts below the first row's tallest card.
        int tallest = 0;
        // A card widget includes kRoom above and below its visible part. Both are taken off here,
        // because neighbouring rows may overlap by that room and the row gap is measured between
        // the visible parts.
        for (int i = 0; i < 5; ++i) tallest = std::max(tallest, grid->cards()[i]->height() - 2 * ShelfCard::kRoom);
        QCOMPARE(below->y(), grid->cards()[0]->y() + tallest + int(grid_layout::kRowGap));
        // QRect::bottom() is the last pixel inside the rectangle, so 1 is added to get the edge
        // below it.
        QCOMPARE(grid->height(), below->geometry().bottom() + 1 + CardGrid::kInset);
        // Playlists, then albums, then round artists.
        QCOMPARE(grid->cards()[3]->data().title, section.playlists[3].name);
        QCOMPARE(grid->cards()[4]->data().title, section.albums[0].name);
        // Index 5 is the second album and 6 the first artist, so these two lines check the border
        // between square and round cards.
        QVERIFY(!grid->cards()[5]->data().circular);
        QVERIFY(grid->cards()[6]->data().circular);

        click(grid->cards()[6]);
        QCOMPARE(app().path(),
                 Route::remote(Route::Kind::remoteArtist, fixture().sourceId(), section.artists[0].id).text());
    }

    void anUntitledGridHasNoHeading()
    {
        Section section = fixtureSection(fixture(), kArtists);
        QVERIFY(section.title.isEmpty());
        // A subtitle alone must not bring up a heading; the missing title decides.
        section.subtitle = QStringLiteral("not shown");
        // Tracks are added on purpose so that the card count below can show they are left out.
        section.tracks = fixtureSection(fixture(), kCharts).playlists.first().tracks;
        auto* grid = show(new CardGrid(app(), fixture().sourceId(), section, host()), 1000);
        QVERIFY(!grid->head());
        // Tracks are not shown.
        QCOMPARE(grid->cards().size(), section.artists.size());
        QCOMPARE(grid->cards().first()->y(), CardGrid::kInset);
    }

    void aGridPlaylistFallsBackToItsOwnerBeforeTheCount()
    {
        Section section;
        section.style = QStringLiteral("grid");
        section.title = QStringLiteral("Mixed");
        // One playlist for each step of the fallback: owner and count, count without owner, and
        // neither.
        Playlist owned;
        owned.id = QStringLiteral("p1");
        owned.name = QStringLiteral("Owned");
        owned.owner = QStringLiteral("Alex");
        owned.trackCount = 12;
        Playlist counted;
        counted.id = QStringLiteral("p2");
        counted.name = QStringLiteral("Counted");
        counted.trackCount = 7;
        Playlist bare;
        bare.id = QStringLiteral("p3");
        bare.name = QStringLiteral("Bare");
        section.playlists = {owned, counted, bare};
        // The card data depends on the width passed in, not on a shown widget, so a temporary grid
        // without a window is enough.
        const auto cards = CardGrid(app(), fixture().sourceId(), section)._cards(180);
        QCOMPARE(cards[0].subtitle, QStringLiteral("Alex"));
        QCOMPARE(cards[1].subtitle, l10n::L().countTracks(7));
        QCOMPARE(cards[2].subtitle, QString());
        QVERIFY(!cards[0].onSecondaryTap);
        // The shelf puts the count first.
        QCOMPARE(Shelf(app(), fixture().sourceId(), section)._cards(180)[0].subtitle, l10n::L().countTracks(12));
    }

    void theCategoryCardsShowTheSelection()
    {
        // Both start at values no tap can produce: -1 is not a card's index, and an empty optional
        // tells "not called" from "called with false".
        int picked = -1;
        std::optional<bool> expand;
        auto* strip = show(new CategoryCards(
                               choicesNamed({"Pop", "Rock", "Jazz"}), 1, [&](int i) { picked = i; }, false,
                               [&](bool on) { expand = on; }, host()),
                           800);
        QCOMPARE(strip->height(), CategoryCards::kHeight);
        QCOMPARE(strip->cards().size(), 3);
        GroupCard* rock = strip->selectedCard();
        QCOMPARE(rock, strip->cards()[1]);
        QCOMPARE(rock->fill(), theme::category::selectedFill);
        QCOMPARE(rock->titleColor(), theme::category::selectedInk);
        // The second argument picks the dark dots for the light selected fill and the light dots
        // otherwise.
        QCOMPARE(rock->dotColor(), home_sections::categoryDot(QStringLiteral("Rock"), true));
        QCOMPARE(strip->cards()[0]->fill(), theme::category::cardRest);
        QCOMPARE(strip->cards()[0]->dotColor(), home_sections::categoryDot(QStringLiteral("Pop"), false));
        // The dot is painted in its colour.
        const QImage image = strip->cards()[0]->grab().toImage();
        const QPointF dot = strip->cards()[0]->dotRect().center();
        // rgb() leaves the alpha out of the comparison, since the grabbed pixel is already
        // blended.
        QCOMPARE(image.pixelColor(dot.toPoint()).rgb(), strip->cards()[0]->dotColor().rgb());

        click(strip->cards()[2]);
        QCOMPARE(picked, 2);
        QCOMPARE(strip->toggle()->icon(), QStringLiteral("chevron-down"));
        QCOMPARE(strip->toggle()->tooltip().value_or(QString()), l10n::L().actionExpandAllCategories());
        click(strip->toggle());
        // The callback receives the state being asked for, which is true here because the strip
        // was built collapsed.
        QCOMPARE(expand, std::optional<bool>(true));
    }

    void aNewSelectionIsScrolledIntoTheMiddle()
    {
        auto* strip = show(new CategoryCards(manyChoices(), 0, {}, false, {}, host()), 600);
        // The scroll range is known only after the strip has been laid out, so this is polled and
        // the offset is read afterwards.
        QTRY_VERIFY(strip->canScrollRight());
        QCOMPARE(strip->offset(), 0);
        QVERIFY(!strip->canScrollLeft());

        strip->setState(12, false);
        QTRY_VERIFY(strip->scrolling());
        // The two steps bracket the scroll's length: still running after 180 ms, finished after
        // 380 ms in total.
        step(180);
        QVERIFY(strip->scrolling());
        step(200);
        QVERIFY(!strip->scrolling());
        const QRect card = strip->selectedCard()->geometry();
        const int middle = strip->strip()->viewport()->width() / 2;
        // Card positions count from the start of the scrolled content, so taking off the offset
        // gives the place in the viewport. One pixel of slack covers the halving of odd widths.
        QVERIFY(qAbs(card.center().x() - strip->offset() - middle) <= 1);
        QVERIFY(strip->canScrollLeft());

        // Expanded, the cards wrap and nothing scrolls.
        strip->setState(3, true);
        QCOMPARE(strip->expanded(), true);
        QVERIFY(strip->height() > CategoryCards::kHeight);
        QCOMPARE(strip->height(), strip->heightForWidth(600));
        QCOMPARE(strip->toggle()->icon(), QStringLiteral("chevron-up"));
        QCOMPARE(strip->toggle()->tooltip().value_or(QString()), l10n::L().actionCollapse());
        // A scroll to the new selection would start from the event loop, so it is given time to
        // begin before its absence is checked.
        QTest::qWait(20);
        QVERIFY(!strip->scrolling());
        QVERIFY(strip->cards()[3]->isVisibleTo(strip));
        QVERIFY(strip->cards().last()->geometry().bottom() < strip->height());
    }

    void aStripReplacingAnotherSlidesOnFromItsOffset()
    {
        // Card 15 lies far to the right of offset 120, so there is a real distance to slide over.
        auto* strip = new CategoryCards(manyChoices(), 15, {}, false, {}, host());
        // The offset must be set before the strip is shown, as the slide to the selected card
        // begins from it once the layout is done.
        strip->startAt(120);
        show(strip, 600);
        QTRY_VERIFY(strip->scrolling());
        // The test clock has not moved yet, so the strip must still stand at its starting offset;
        // a jump to 0 first would be seen here.
        QVERIFY(qAbs(strip->offset() - 120) <= 1);
        step(400);
        QVERIFY(!strip->scrolling());
        const int middle = strip->strip()->viewport()->width() / 2;
        QVERIFY(qAbs(strip->selectedCard()->geometry().center().x() - strip->offset() - middle) <= 1);
    }

    void aSelectionMatchingNoCardScrollsNothing()
    {
        auto* strip = show(new CategoryCards(manyChoices(), -1, {}, false, {}, host()), 600);
        QVERIFY(!strip->selectedCard());
        // Index 40 is past the 20 cards, the other way besides -1 to select nothing; both must
        // leave the strip where it is.
        strip->setState(40, false);
        QTest::qWait(20);
        QVERIFY(!strip->scrolling());
        QCOMPARE(strip->offset(), 0);
        for (GroupCard* card : strip->cards()) QVERIFY(!card->selected());
    }

    void aChipShowsItsStates_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("label");
        // The tokens are wrapped in QColor because Qt Test checks the type of the data against the
        // column when a row is filled.
        QTest::newRow("rest") << false << false << QColor(theme::category::chipRest) << QColor(theme::colors::text);
        QTest::newRow("open") << false << true << QColor(theme::category::chipHover) << QColor(theme::colors::text);
        QTest::newRow("selected") << true << false << QColor(theme::category::selectedFill)
                                  << QColor(theme::category::selectedInk);
    }

    void aChipShowsItsStates()
    {
        QFETCH(bool, selected);
        QFETCH(bool, open);
        QFETCH(QColor, fill);
        QFETCH(QColor, label);
        int taps = 0;
        auto* chip = show(new CategoryChip(
                              QStringLiteral("Jazz"), [&] { ++taps; }, selected, open, host()),
                          100);
        QCOMPARE(chip->height(), CategoryChip::kHeight);
        QCOMPARE(chip->fill(), fill);
        QCOMPARE(chip->labelColor(), label);
        click(chip);
        QCOMPARE(taps, 1);
    }

    void thePanelPicksItsTags()
    {
        ChoiceGroup era{QStringLiteral("Era"), choicesNamed({"60s", "70s", "80s", "90s"})};
        ChoiceGroup language{QStringLiteral("Language"), choicesNamed({"English", "Korean"})};
        QList<Choice> picked;
        // The panel keeps no selection of its own here: the predicate is asked about a choice and
        // compares the page id, so tag 2, "80s", is the selected one.
        auto* panel = show(new CategoryPanel(
                               {era, language}, [](const Choice& c) { return c.page == QLatin1String("80s"); },
                               [&](const Choice& c) { picked << c; }, host()),
                           700);
        QCOMPARE(panel->tags().size(), 2);
        QCOMPARE(panel->tags()[0].size(), 4);
        QVERIFY(panel->tags()[0][2]->selected());
        QVERIFY(!panel->tags()[0][1]->selected());
        // Tags start past the title box, the second group 20 px below the first.
        UiTag* first = panel->tags()[0][0];
        QCOMPARE(first->pos(), QPoint(CategoryPanel::kInset + CategoryPanel::kTitleWidth, CategoryPanel::kInset));
        // The first group's tags fit on one line at 700 px, so its height is that of the title box
        // and the second group follows after one row gap.
        QCOMPARE(panel->tags()[1][0]->y(),
                 CategoryPanel::kInset + CategoryPanel::kTitleHeight + CategoryPanel::kRowGap);
        QCOMPARE(panel->height(), panel->tags()[1][0]->y() + CategoryPanel::kTitleHeight + CategoryPanel::kRowGap +
                                      CategoryPanel::kBottomInset);
        // Second group, second tag. The callback gets the whole choice, so the test can read its
        // title.
        click(panel->tags()[1][1]);
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.first().title, QStringLiteral("Korean"));

        // A narrow panel wraps the tags onto more lines.
        auto* narrow = show(new CategoryPanel({era}, {}, {}, host()), 200);
        QVERIFY(narrow->tags()[0][1]->y() > narrow->tags()[0][0]->y());
        // A wrapped tag starts at the column of the first tag, not under the group's title.
        QCOMPARE(narrow->tags()[0][1]->x(), CategoryPanel::kInset + CategoryPanel::kTitleWidth);
    }
};

// Makes a main() with a widget application. The moc file is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestHomeCards)
#include "tst_home_cards.moc"
