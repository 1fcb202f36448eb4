// The chart cards, the card grid and the discover page's category views.
//
// home-sections: the fixture home page's charts (four of its five chart
// playlists, the second card hovered) and its titled mood grid cut to one
// row, then its untitled grid of round artists.
//
// home-categories: the category strip collapsed with a selection far along
// it scrolled into the middle (both ends faded), the same strip expanded,
// a row of filter chips (one selected, one open) and the open chip's panel
// with a tag on.
#include <QTimer>

#include "gallery.h"
#include "home_page_parts.h"
#include "pages/home/card_grid.h"
#include "pages/home/category_cards.h"
#include "pages/home/category_chip.h"
#include "pages/home/category_panel.h"
#include "pages/home/chart_cards.h"
#include "support/view_fixture.h"
#include "ui/buttons.h"
#include "ui/image_service.h"
#include "ui/overhang.h"

namespace {

// Builds two gallery pages by stacking home page widgets from top to bottom, each one placed from
// the bottom edge of the block before it. The first takes sections of the fixture home page and
// trims them before handing them to chart and grid widgets; the second makes up its own
// categories, chips and tag groups. Both finish their pose with timers, since hovering and
// scrolling are done after the constructor has returned, and hold the shot until 1500 ms for that.
constexpr int kCardsMargin = 40;
constexpr int kCardsTop = 12;
constexpr int kCardsSectionGap = 16;

// Positions in the fixture home page's list of sections, so they have to follow the order in which
// the fixture writes them.
enum FixtureSection { kCharts = 4, kMoods = 5, kArtists = 6 };

Section fixtureSection(const ViewFixture& fixture, FixtureSection which)
{
    return gallery::fixtureHomeSection(fixture, which);
}

using gallery::Backdrop;
using gallery::hover;

class HomeSectionsPage : public Backdrop {
public:
    HomeSectionsPage()
    {
        ImageService::instance().setLoader({});
        AppState& app = *app_;
        const QString source = app_.fixture.sourceId();
        const int width = gallery::kWidth - 2 * kCardsMargin;

        auto* charts = new ChartCards(app, source, fixtureSection(app_.fixture, kCharts), this);
        // The height is the one the widget already has after construction; only its position and
        // width are decided here.
        charts->setGeometry(kCardsMargin, kCardsTop, width, charts->height());

        // This is a local copy, so the new subtitle and the shortened list below do not reach the
        // fixture.
        Section moods = fixtureSection(app_.fixture, kMoods);
        moods.subtitle = QStringLiteral("Playlists, albums and artists");
        // Taking zero items empties the list, which leaves artists out of this grid.
        moods.artists = moods.artists.mid(0, 0);
        auto* grid = new CardGrid(app, source, moods, this);
        // QRect::bottom() is the last row inside the rectangle, hence the + 1: a block at top 12
        // with height 100 has bottom 111, and the next one starts at 128. The rectangle returned
        // by place, not the grid's own geometry, is what the next block is measured from.
        const QRect second =
            overhang::place(grid, QPoint(kCardsMargin, charts->geometry().bottom() + 1 + kCardsSectionGap), width);

        Section artists = fixtureSection(app_.fixture, kArtists);
        auto* round = new CardGrid(app, source, artists, this);
        overhang::place(round, QPoint(kCardsMargin, second.bottom() + 1 + kCardsSectionGap), width);

        QTimer::singleShot(0, this, [charts] {
            // Needs a second card; with fewer the page is shown without a hover.
            if (charts->cards().size() > 1) hover(charts->cards()[1]);
        });
        gallery::delayShot(this, 1500);
    }

private:
    FixtureApp app_;
};

// Eighteen choices, enough for the picks used below: index 4 is Electronic, 11 is Metal and 12 is
// Indie. Adding or moving a title shifts what those numbers select.
QList<Choice> categories()
{
    QList<Choice> out;
    for (const char* title : {"Pop", "Rock", "Jazz", "Classical", "Electronic", "Hip-hop", "R&B", "Folk", "K-pop",
                              "Ambient", "Soundtrack", "Metal", "Indie", "Latin", "Blues", "Country", "流行", "摇滚"}) {
        Choice choice;
        choice.title = QString::fromUtf8(title);
        choice.page = choice.title.toLower();
        out << choice;
    }
    return out;
}

QList<Choice> options(std::initializer_list<const char*> titles)
{
    QList<Choice> out;
    for (const char* title : titles) {
        Choice choice;
        choice.title = QString::fromUtf8(title);
        // The page value equals the title exactly, which the panel's check for "80s" relies on.
        choice.page = choice.title;
        out << choice;
    }
    return out;
}

class HomeCategoriesPage : public Backdrop {
public:
    HomeCategoriesPage()
    {
        const int width = gallery::kWidth - 2 * kCardsMargin;
        // Starts with the first choice selected; the timer below moves the selection to 11, so the
        // strip is seen after a real change of state.
        auto* collapsed = new CategoryCards(categories(), 0, {}, false, {}, this);
        collapsed->setGeometry(kCardsMargin, kCardsTop, width, collapsed->heightForWidth(width));
        auto* expanded = new CategoryCards(categories(), 4, {}, true, {}, this);
        const int second = collapsed->geometry().bottom() + 1 + kCardsSectionGap;
        expanded->setGeometry(kCardsMargin, second, width, expanded->heightForWidth(width));

        int x = kCardsMargin;
        const int chipsTop = expanded->geometry().bottom() + 1 + kCardsSectionGap;
        // The number is the chip's state: 0 is plain, 1 is selected and 2 is open.
        const QList<std::pair<const char*, int>> chips{{"All", 0}, {"Newest", 1}, {"Popular", 0}, {"More", 2}};
        for (const auto& [label, state] : chips) {
            auto* chip = new CategoryChip(QString::fromUtf8(label), {}, state == 1, state == 2, this);
            chip->move(x, chipsTop);
            // The width is read straight after construction, so each chip must have sized itself
            // by then for the next one to clear it by 8.
            x += chip->width() + 8;
        }

        const QList<ChoiceGroup> groups{{QStringLiteral("Era"), options({"60s", "70s", "80s", "90s", "00s", "10s"})},
                                        {QStringLiteral("Language"), options({"English", "Korean", "日本語", "中文"})}};
        auto* panel = new CategoryPanel(
            groups, [](const Choice& c) { return c.page == QLatin1String("80s"); }, {}, this);
        const int panelTop = chipsTop + CategoryChip::kHeight + 12;
        panel->setGeometry(kCardsMargin, panelTop, width, panel->heightForWidth(width));

        // A pick far along the strip scrolls it into the middle.
        QTimer::singleShot(100, this, [collapsed] { collapsed->setState(11, false); });
        // Runs 200 ms after the selection has moved, so the hover lands on the strip in its new
        // state. Card 12 is the neighbour of the selected card 11, and the size check covers a
        // strip with fewer cards.
        QTimer::singleShot(300, this, [collapsed] {
            if (collapsed->cards().size() > 12) hover(collapsed->cards()[12]);
        });
        gallery::delayShot(this, 1500);
    }
};

[[maybe_unused]] const bool sectionsRegistered = gallery::addPage(
    QStringLiteral("home-sections"),
    QStringLiteral("home chart cards with a hovered card, a titled card grid with play counts, an untitled grid of "
                   "round artists"),
    [] { return new HomeSectionsPage; });

[[maybe_unused]] const bool categoriesRegistered = gallery::addPage(
    QStringLiteral("home-categories"),
    QStringLiteral("discover category cards collapsed with the selection scrolled into the middle and expanded, "
                   "filter chips selected and open, a category panel with a tag on"),
    [] { return new HomeCategoriesPage; });

}  // namespace
