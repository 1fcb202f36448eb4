#include <QTest>

#include "l10n/l10n.h"
#include "pages/home/card_grid.h"
#include "pages/home/category_cards.h"
#include "pages/home/category_chip.h"
#include "pages/home/category_panel.h"
#include "pages/home/chart_cards.h"
#include "pages/home/home_section.h"
#include "pages/home/modes_section.h"
#include "pages/home/shelf.h"
#include "pages/home/song_grid.h"
#include "pages/remote/loaded.h"
#include "pages/remote/page_scroll.h"
#include "pages/source/discover_bars.h"
#include "pages/source/remote_home_page.h"
#include "support/fixture_pages.h"
#include "support/view_fixture.h"
#include "ui/tag_badge.h"

namespace {

// What a section view is: "modes", "shelf", "songs", "charts", "grid" or ""
// for none.
QString kindOf(const QWidget* view)
{
    if (qobject_cast<const ModesSection*>(view)) return QStringLiteral("modes");
    if (qobject_cast<const Shelf*>(view)) return QStringLiteral("shelf");
    if (qobject_cast<const SongGrid*>(view)) return QStringLiteral("songs");
    if (qobject_cast<const ChartCards*>(view)) return QStringLiteral("charts");
    if (qobject_cast<const CardGrid*>(view)) return QStringLiteral("grid");
    return {};
}

}  // namespace

// The home sections chosen by style, and the home and discover pages of the
// fixture's source showing them.
class TestRemoteHomePage : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FixtureApp> app_;

    AppState& app() { return **app_; }
    const ViewFixture& fixture() { return app_->fixture; }

    PageRoute route(bool discover)
    {
        PageRoute r;
        r.kind = PageKind::remoteHome;
        r.sourceId = fixture().sourceId();
        r.home = !discover;
        r.discover = discover;
        return r;
    }

private slots:
    void init() { app_ = std::make_unique<FixtureApp>(); }
    void cleanup() { app_.reset(); }

    void aSectionsStyleChoosesItsView_data()
    {
        QTest::addColumn<QString>("style");
        // Which lists hold an item: m(odes), t(racks), a(lbums), r(tists), p(laylists).
        QTest::addColumn<QString>("lists");
        QTest::addColumn<QString>("kind");
        QTest::newRow("modes") << "modes"
                               << "m"
                               << "modes";
        QTest::newRow("modes without modes, with tracks") << "modes"
                                                          << "tp"
                                                          << "";
        QTest::newRow("shelf of tracks only") << "shelf"
                                              << "t"
                                              << "shelf";
        QTest::newRow("shelf of artists only") << "shelf"
                                               << "r"
                                               << "shelf";
        QTest::newRow("shelf of modes only") << "shelf"
                                             << "m"
                                             << "";
        QTest::newRow("songs") << "songs"
                               << "t"
                               << "songs";
        QTest::newRow("songs without tracks") << "songs"
                                              << "ap"
                                              << "";
        QTest::newRow("charts") << "charts"
                                << "p"
                                << "charts";
        QTest::newRow("charts without playlists") << "charts"
                                                  << "tar"
                                                  << "";
        QTest::newRow("grid of artists") << "grid"
                                         << "r"
                                         << "grid";
        QTest::newRow("grid of albums and playlists") << "grid"
                                                      << "ap"
                                                      << "grid";
        QTest::newRow("grid of tracks only") << "grid"
                                             << "t"
                                             << "";
        QTest::newRow("styles compare exactly") << "Shelf"
                                                << "a"
                                                << "";
        QTest::newRow("an unknown style") << "list"
                                          << "mtarp"
                                          << "";
    }

    void aSectionsStyleChoosesItsView()
    {
        QFETCH(QString, style);
        QFETCH(QString, lists);
        QFETCH(QString, kind);
        const Section home = Browse::fromJson(view_fixture::homePage(fixture().catalogue())).sections.value(2);
        Section section;
        section.title = QStringLiteral("A section");
        section.style = style;
        if (lists.contains(u'm'))
            section.modes = Browse::fromJson(view_fixture::homePage(fixture().catalogue())).sections.value(0).modes;
        if (lists.contains(u't')) section.tracks = home.tracks;
        if (lists.contains(u'a')) section.albums = home.albums;
        if (lists.contains(u'r')) section.artists = home.artists;
        if (lists.contains(u'p')) section.playlists = home.playlists;
        std::unique_ptr<QWidget> view(home_sections::homeSection(app(), fixture().sourceId(), section));
        QCOMPARE(kindOf(view.get()), kind);
    }

    void theHomePageShowsTheSectionsItsViewsDraw_data()
    {
        QTest::addColumn<bool>("discover");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("layout");
        // The "list" section is not drawn by these views and adds no entry;
        // the empty "Coming soon" shelf is left out.
        QTest::newRow("home")
            << false << QStringList{"modes", "shelf", "shelf", "songs", "charts", "grid", "grid"}
            << QStringList{"", "New releases", "Made for you", "Trending songs", "Charts", "Browse by mood", ""}
            << view_fixture::homeLayout();
        QTest::newRow("discover: its first tab's page")
            << true << QStringList{"shelf", "songs", "grid"}
            << QStringList{"Editor's picks", "Popular now", "Artists to follow"}
            << QStringList{"shelf:8", "songs:12", "grid+:6"};
    }

    void theHomePageShowsTheSectionsItsViewsDraw()
    {
        QFETCH(bool, discover);
        QFETCH(QStringList, kinds);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, layout);
        RemoteHomePage page(app(), route(discover));
        page.resize(1200, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_COMPARE(page.loaded()->display(), LoadedView::Display::data);

        QStringList shown;
        QStringList shownTitles;
        for (QWidget* view : page.sections()) {
            shown << kindOf(view);
            if (auto* shelf = qobject_cast<Shelf*>(view))
                shownTitles << shelf->section().title;
            else if (auto* grid = qobject_cast<SongGrid*>(view))
                shownTitles << grid->section().title;
            else if (auto* charts = qobject_cast<ChartCards*>(view))
                shownTitles << charts->section().title;
            else if (auto* cards = qobject_cast<CardGrid*>(view))
                shownTitles << cards->section().title;
            else
                shownTitles << QString();
        }
        QCOMPARE(shown, kinds);
        QCOMPARE(shownTitles, titles);

        // The page remembers what it drew for its placeholders.
        const QString key = fixture().sourceId() + (discover ? QStringLiteral("/discover") : QString());
        QCOMPARE(page.layoutKey(), key);
        QCOMPARE(app().savedHomeLayout(key).value_or(QStringList{"none"}), layout);

        // The sections take the page's width less its sides, 32 px below the
        // page's top inset (or the bars) and 48 px apart.
        QWidget* first = page.sections().first();
        QTRY_COMPARE(first->width(), 1200 - 2 * remote::Scroll::kSide);
        // On the discover page the sections follow its bars.
        const int top = page.bars() ? page.bars()->geometry().bottom() + 1 : remote::Scroll::kTop;
        QCOMPARE(page.bars() != nullptr, discover);
        QCOMPARE(first->y(), top + RemoteHomePage::kFirstGap);
        // Every section, the wrapping grids too, takes its height at that
        // width, 48 px below the one before.
        for (qsizetype i = 1; i < page.sections().size(); ++i) {
            QWidget* view = page.sections()[i];
            QWidget* above = page.sections()[i - 1];
            QCOMPARE(view->y(), above->geometry().bottom() + 1 + RemoteHomePage::kGap);
            QCOMPARE(view->width(), first->width());
            if (view->hasHeightForWidth()) QCOMPARE(view->height(), view->heightForWidth(view->width()));
        }
    }

    void theDiscoverPageBrowsesItsCategories()
    {
        RemoteHomePage page(app(), route(true));
        page.resize(1200, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_COMPARE(page.loaded()->display(), LoadedView::Display::data);
        const QString source = fixture().sourceId();

        // The tab cards with the source's selected tab, the chips of the
        // filter rows that hold any (the "All" chip of the shown page on),
        // no panel while none of its options is on.
        QTRY_VERIFY(page.bars());
        DiscoverBars* bars = page.bars();
        QCOMPARE(bars->cards()->cards().size(), 9);
        QCOMPARE(bars->cards()->selectedIndex(), 0);
        QCOMPARE(bars->chips().size(), 7 + 2 + 1);
        QVERIFY(bars->chips().first()->selected());
        QVERIFY(!bars->panelShown());
        QCOMPARE(app().savedHomeLayout(source + "/discover#bars"), std::optional(QStringList{"chips:3"}));

        // A tab opens its page, remembered under its own and its family key.
        QTest::mouseClick(bars->cards()->cards()[2], Qt::LeftButton, {}, bars->cards()->cards()[2]->rect().center());
        QCOMPARE(page.category(), QStringLiteral("rank:7"));
        // While it loads, the bars of the last result stay with the picked tab
        // on; the chips wait for the tab's own.
        // (The page's answer comes on a later turn of the loop.)
        QCOMPARE(page.loaded()->display(), LoadedView::Display::waiting);
        QVERIFY(page.bars() && page.bars() != bars);
        QCOMPARE(page.bars()->cards()->selectedIndex(), 2);
        QVERIFY(page.bars()->chips().isEmpty());
        QTRY_COMPARE(page.sections().size(), 2);
        QTRY_VERIFY(qobject_cast<ChartCards*>(page.sections().first()));
        QCOMPARE(page.layoutKey(), source + "/discover:rank:7");
        QCOMPARE(page.familyKey(), std::optional(source + "/discover:rank"));
        const QStringList charts{"charts:4", "grid+:5"};
        QCOMPARE(app().savedHomeLayout(source + "/discover:rank:7"), std::optional(charts));
        QCOMPARE(app().savedHomeLayout(source + "/discover:rank"), std::optional(charts));
        QCOMPARE(app().savedHomeLayout(source + "/discover:rank#bars"), std::optional(QStringList{"chips:3"}));
        bars = page.bars();
        QCOMPARE(bars->cards()->selectedIndex(), 2);

        // The chip with groups opens its panel; an option of it opens its page.
        CategoryChip* more = bars->chips().last();
        QVERIFY(!more->open());
        QTest::mouseClick(more, Qt::LeftButton, {}, more->rect().center());
        QTRY_VERIFY(bars->panelShown());
        QVERIFY(bars->chips().last()->open());
        UiTag* nineties = bars->panel()->tags()[0][1];
        QCOMPARE(nineties->text(), QStringLiteral("90s"));
        QTest::mouseClick(nineties, Qt::LeftButton, {}, nineties->rect().center());
        QCOMPARE(page.category(), QStringLiteral("era:90"));
        QTRY_VERIFY(page.bars() && page.bars() != bars);
        // The option is on, so the panel stays.
        QVERIFY(page.bars()->panelShown());
        QVERIFY(page.bars()->panel()->tags()[0][1]->selected());
    }
};

QTEST_MAIN(TestRemoteHomePage)
#include "tst_remote_home_page.moc"
