/*
 * Checks the compact text form in which a page's sections are remembered for its loading
 * placeholders, together with the hash that gives a category its dot colour. A section becomes an
 * entry such as "shelf:9", the entries of a page form a list stored under a key, and on loading
 * the list is looked up by page, then by family, then from the state's defaults. Parsing accepts
 * malformed text and leaves it to draws() to reject it. No widgets are shown; most tests are
 * tables over plain functions, and the lookup test alone needs an app state.
 */
#include <QTest>

#include "pages/home/category_dot.h"
#include "pages/home/layout_spec.h"
#include "pages/home/theme_home_tokens.h"
#include "support/view_fixture.h"

namespace {

// Works for the item types that have an id member; the other fields keep their defaults, since
// entries depend on how many items there are and not on their content.
template <typename T>
T withId(const QString& id)
{
    T value;
    value.id = id;
    return value;
}

// A section of the style holding that many items of each list.
Section sectionOf(const QString& style, int modes, int playlists, int albums, int tracks, int artists,
                  const QString& title = {})
{
    // The ids are the prefix and the position, for example p0 and p1, so items within a list stay
    // distinct.
    Section s;
    s.style = style;
    s.title = title;
    for (int i = 0; i < modes; ++i) s.modes << Mode();
    for (int i = 0; i < playlists; ++i) s.playlists << withId<Playlist>(QStringLiteral("p%1").arg(i));
    for (int i = 0; i < albums; ++i) s.albums << withId<Album>(QStringLiteral("a%1").arg(i));
    for (int i = 0; i < tracks; ++i) s.tracks << withId<Track>(QStringLiteral("t%1").arg(i));
    for (int i = 0; i < artists; ++i) s.artists << withId<Artist>(QStringLiteral("r%1").arg(i));
    return s;
}

}  // namespace

// The colour of a category's dot and the layout spec the home and discover
// pages remember for their loading placeholders.
class TestHomeLayout : public QObject {
    Q_OBJECT

private slots:
    void categoryDotHashesUtf16Units_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint32>("hash");
        QTest::addColumn<int>("index");
        // In these rows the index is the hash modulo 12: 2166136261 leaves 1, and 440920331 = 12 x
        // 36743360 + 11 leaves 11. An empty name therefore still has a colour.
        QTest::newRow("empty") << "" << 2166136261u << 1;
        QTest::newRow("abc") << "abc" << 440920331u << 11;
        QTest::newRow("Latin-1 beyond ASCII") << QStringLiteral("é") << 1812687940u << 4;
        QTest::newRow("CJK") << QStringLiteral("流行") << 3954114176u << 8;
        // A character beyond the basic plane counts as its two code units.
        QTest::newRow("surrogate pair") << QStringLiteral("𝄞") << 3672115655u << 11;
    }

    void categoryDotHashesUtf16Units()
    {
        QFETCH(QString, name);
        QFETCH(quint32, hash);
        QFETCH(int, index);
        QCOMPARE(home_sections::categoryHash(name), hash);
        // The same index is used in both palettes, so a category keeps its place when its selected
        // state changes.
        QCOMPARE(home_sections::categoryDot(name, true), QColor::fromRgba(theme::category::darkDots[index]));
        QCOMPARE(home_sections::categoryDot(name, false), QColor::fromRgba(theme::category::lightDots[index]));
    }

    void theLightDotsBeginWithTheAccentSwatches()
    {
        // Order counts as well as content: changing or reordering the accent swatches requires the
        // same change at the start of lightDots, or existing categories would no longer match
        // them.
        for (std::size_t i = 0; i < theme::kSwatches.size(); ++i)
            QCOMPARE(theme::category::lightDots[i], theme::kSwatches[i]);
    }

    void anEntryIsReadBackWithoutThrowing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("draws");
        QTest::newRow("shelf") << "shelf:10"
                               << "shelf" << 10 << true;
        QTest::newRow("titled grid") << "grid+:3"
                                     << "grid+" << 3 << true;
        QTest::newRow("chips") << "chips:2"
                               << "chips" << 2 << true;
        // The kind ends at the first colon and the rest, "4:5", is not a number, so the count
        // falls back to 0 and nothing is drawn.
        QTest::newRow("split at the first colon") << "songs:4:5"
                                                  << "songs" << 0 << false;
        QTest::newRow("nothing after the colon") << "shelf:"
                                                 << "shelf" << 0 << false;
        QTest::newRow("letters after the colon") << "shelf:ten"
                                                 << "shelf" << 0 << false;
        QTest::newRow("zero") << "shelf:0"
                              << "shelf" << 0 << false;
        // The parser keeps a negative count as it is; draws() is what turns it down.
        QTest::newRow("negative") << "shelf:-3"
                                  << "shelf" << -3 << false;
        QTest::newRow("bare word") << "shelf"
                                   << "shelf" << 0 << false;
        // An unknown kind is parsed normally, count included, and is refused afterwards by
        // draws().
        QTest::newRow("unknown kind") << "list:4"
                                      << "list" << 4 << false;
        QTest::newRow("kinds compare exactly") << "Shelf:4"
                                               << "Shelf" << 4 << false;
        QTest::newRow("empty") << ""
                               << "" << 0 << false;
        // The number does not fit an int, so the conversion fails and gives 0, just as letters do.
        QTest::newRow("beyond an int") << "songs:99999999999"
                                       << "songs" << 0 << false;
    }

    void anEntryIsReadBackWithoutThrowing()
    {
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QFETCH(int, count);
        QFETCH(bool, draws);
        const home_layout::Entry entry = home_layout::parse(text);
        QCOMPARE(entry.kind, kind);
        QCOMPARE(entry.count, count);
        QCOMPARE(home_layout::draws(entry), draws);
        // What draws reads back to the same text.
        if (draws) QCOMPARE(home_layout::format(entry), text);
    }

    void aDrawnSectionGivesItsEntry_data()
    {
        QTest::addColumn<Section>("section");
        QTest::addColumn<QString>("entry");
        QTest::newRow("modes") << sectionOf("modes", 5, 0, 0, 0, 0) << "modes:5";
        QTest::newRow("modes without modes") << sectionOf("modes", 0, 2, 0, 3, 0) << "";
        // Artists are shown on the shelf but not counted.
        QTest::newRow("shelf") << sectionOf("shelf", 0, 3, 2, 4, 5) << "shelf:9";
        // The section still yields an entry, but one with a count of 0, which draws() refuses, so
        // no placeholder comes of it.
        QTest::newRow("shelf of artists only") << sectionOf("shelf", 0, 0, 0, 0, 5) << "shelf:0";
        QTest::newRow("songs") << sectionOf("songs", 0, 0, 0, 12, 0) << "songs:12";
        // Every playlist counts, though four are shown.
        QTest::newRow("charts") << sectionOf("charts", 0, 10, 0, 0, 0) << "charts:10";
        // A grid counts differently from a shelf: 2 playlists + 1 artist = 3, without the 4
        // tracks. The title adds the "+" to the kind.
        QTest::newRow("untitled grid") << sectionOf("grid", 0, 2, 0, 4, 1) << "grid:3";
        QTest::newRow("titled grid") << sectionOf("grid", 0, 2, 0, 0, 1, "Moods") << "grid+:3";
        QTest::newRow("grid of tracks only") << sectionOf("grid", 0, 0, 0, 4, 0, "Moods") << "";
        QTest::newRow("another style") << sectionOf("list", 1, 1, 1, 1, 1) << "";
    }

    void aDrawnSectionGivesItsEntry()
    {
        QFETCH(Section, section);
        QFETCH(QString, entry);
        // A section without an entry gives an empty optional, written as an empty string in the
        // table.
        QCOMPARE(home_layout::entryOf(section).value_or(QString()), entry);
    }

    void aPageOfOtherStylesGivesAnEmptySpec()
    {
        // Sections without an entry are dropped from the spec and leave no empty strings in it.
        QCOMPARE(home_layout::specOf({sectionOf("list", 0, 2, 0, 0, 0), sectionOf("hero", 0, 0, 1, 0, 0)}),
                 QStringList());
    }

    void theKeysOfThePages()
    {
        QCOMPARE(home_layout::homeKey("demo"), QStringLiteral("demo"));
        QCOMPARE(home_layout::discoverKey("demo"), QStringLiteral("demo/discover"));
        QCOMPARE(home_layout::discoverKey("demo", "rank:7"), QStringLiteral("demo/discover:rank:7"));
        // The family is the part of the page id before its colon, so "rank:7" and "rank:8" share
        // "demo/discover:rank". An id without a colon belongs to no family.
        QCOMPARE(home_layout::familyKey("demo", "rank:7"), std::optional<QString>("demo/discover:rank"));
        QCOMPARE(home_layout::familyKey("demo", "rank"), std::nullopt);
        QCOMPARE(home_layout::barsKey("demo/discover:rank"), QStringLiteral("demo/discover:rank#bars"));
    }

    void theDiscoverPageLooksUpItsKeyThenItsFamily()
    {
        FixtureApp fixture;
        AppState& app = *fixture;
        const QString key = home_layout::discoverKey("demo", "rank:7");
        const auto family = home_layout::familyKey("demo", "rank:7");
        // Nothing remembered: the state's default for the key (not a
        // "/discover" key, so the home default).
        QCOMPARE(home_layout::layoutOf(app, key, family), app.homeLayout(key));
        QCOMPARE(home_layout::layoutOf(app, "demo/discover"), (QStringList{"shelf:14", "songs:12"}));

        // A page remembered with its family key serves a sibling page.
        home_layout::remember(app, key, family, {"charts:4", "grid+:5"});
        const QString sibling = home_layout::discoverKey("demo", "rank:8");
        QCOMPARE(home_layout::layoutOf(app, sibling, home_layout::familyKey("demo", "rank:8")),
                 (QStringList{"charts:4", "grid+:5"}));
        // Without a family key that step is skipped.
        QCOMPARE(home_layout::layoutOf(app, sibling), app.homeLayout(sibling));
        // The page's own list comes first.
        home_layout::remember(app, sibling, std::nullopt, {"songs:2"});
        // The family passed in still holds "charts:4" and "grid+:5", so the result shows that the
        // page's own key is tried before it.
        QCOMPARE(home_layout::layoutOf(app, sibling, family), QStringList{"songs:2"});
    }

    void theChipBarsReadTheFirstChipsEntry_data()
    {
        QTest::addColumn<QStringList>("layout");
        QTest::addColumn<int>("chips");
        QTest::newRow("none: the defaults hold no chips") << QStringList{"shelf:14", "songs:12"} << 0;
        QTest::newRow("chips") << QStringList{"chips:3"} << 3;
        // The first chips entry decides, even after other kinds: the result is 2, neither the
        // later 5 nor the sum 7.
        QTest::newRow("the first one") << QStringList{"shelf:2", "chips:2", "chips:5"} << 2;
        // The count goes through the same tolerant reading as other entries, so a bad number means
        // no chips.
        QTest::newRow("not a number") << QStringList{"chips:x"} << 0;
    }

    void theChipBarsReadTheFirstChipsEntry()
    {
        QFETCH(QStringList, layout);
        QFETCH(int, chips);
        QCOMPARE(home_layout::chipsOf(layout), chips);
    }
};

QTEST_MAIN(TestHomeLayout)
#include "tst_home_layout.moc"
