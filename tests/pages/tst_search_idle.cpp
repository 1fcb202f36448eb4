/*
 * Runs the idle search body over a fixture app whose one added source is a fake, then reads the
 * widgets it shows and clicks them. A slot first seeds the source's answers and the app's history,
 * then calls show(), which builds the body from that state. Later changes to the history rebuild
 * the content through the event loop, so slots wait with QTRY and look widgets up again instead of
 * keeping old pointers. A tapped word lands in a list, while opened, played and forgotten results
 * are read back from the app's state.
 */
#include <QScrollArea>
#include <QTest>

#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/search/search_idle.h"
#include "pages/search/theme_search_tokens.h"
#include "state/routes.h"
#include "support/app_state_test_access.h"
#include "support/pointer.h"
#include "support/view_fixture.h"
#include "ui/motion.h"
#include "ui/tag_badge.h"
#include "ui/theme.h"

// The idle body over a real state: the hot searches come from the source
// (a numbered list without history, tags with it), the recent queries and
// results come from the history, and their taps search, open, play, forget
// or clear.

namespace {

Json hotWords(int count)
{
    Json words = Json::array();
    for (int i = 1; i <= count; ++i)
        words.push_back(Json{{"word", json::toStd(QStringLiteral("word %1").arg(i))}, {"hint", i == 1 ? "new" : ""}});
    return words;
}

// Every hit gets the source id "idle", the id under which Idle registers its fake source, and a
// title made from its id.
SearchHit hitOf(const QString& kind, const QString& id, const QString& cover = {})
{
    return SearchHit{kind, QStringLiteral("idle"), id, QStringLiteral("Title ") + id, QString(), cover, std::nullopt};
}

// The app is declared before the window, so the window and the body inside it are destroyed while
// the state they refer to is still alive. The constructor only registers the source; the body
// stays null until show().
struct Idle {
    explicit Idle(QSet<QString> ops = FakeSource::defaultOps())
        : source(std::make_shared<FakeSource>(QStringLiteral("idle"), std::move(ops)))
    {
        internals(*f).sources.add(source);
        window.resize(1208, 800);
    }
    void show()
    {
        body = new SearchIdle(
            *f, QStringLiteral("idle"), [this](const QString& word) { words << word; }, &window);
        body->setGeometry(window.rect());
        window.show();
    }
    // Searches the content as it is at the moment of the call and gives an empty list when there
    // is none. The pointers are good until the next rebuild, so callers ask again after changing
    // the history.
    template <typename T>
    QList<T*> shown() const
    {
        return body->content() ? body->content()->findChildren<T*>() : QList<T*>();
    }
    QStringList titles() const
    {
        QStringList texts;
        for (const search_idle::Title* title : shown<search_idle::Title>()) texts << title->title();
        return texts;
    }
    QStringList tags() const
    {
        QStringList texts;
        for (const UiTag* tag : shown<UiTag>()) texts << tag->text();
        return texts;
    }

    FixtureApp f;
    std::shared_ptr<FakeSource> source;
    QWidget window;
    SearchIdle* body = nullptr;
    QStringList words;
};

}  // namespace

class TestSearchIdle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Fixes the language to English whatever the machine's locale is.
        l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    }
    void init()
    {
        motion::setClock(&clock_);
        theme::apply(0);
    }
    void cleanup() { motion::setClock(nullptr); }

    void hotSearchesComeFromTheSource()
    {
        Idle idle;
        // Twelve words are offered but ten rows expected, so the cut-off is exercised too.
        idle.source->answers[QStringLiteral("hotSearches")] = hotWords(12);
        idle.show();
        QTRY_COMPARE(idle.shown<search_idle::HotRow>().size(), 10);
        // The log entry is the operation's name, a blank and its arguments; with no arguments the
        // blank remains.
        QVERIFY(idle.source->calls.contains(QStringLiteral("hotSearches ")));
        QCOMPARE(idle.titles(), QStringList{l10n::L().searchHot()});
        // Ranks 1 to 10, the first three bright.
        QList<int> ranks;
        for (const search_idle::HotRow* row : idle.shown<search_idle::HotRow>()) {
            ranks << row->rank();
            QCOMPARE(row->rankColor(), row->rank() <= 3 ? theme::search::rankTop : theme::search::rank);
        }
        // The rows arrive in widget-tree order, so the ranks are sorted first; the comparison then
        // catches a missing or doubled rank.
        std::sort(ranks.begin(), ranks.end());
        QCOMPARE(ranks, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        // Two columns: ranks 1 to 5 on the left.
        auto* left = idle.body->content()->findChild<QWidget*>(QStringLiteral("left_column"));
        QVERIFY(left);
        QCOMPARE(left->findChildren<search_idle::HotRow*>().size(), 5);

        // A tap on a word searches it.
        search_idle::HotRow* third = nullptr;
        for (search_idle::HotRow* row : idle.shown<search_idle::HotRow>())
            if (row->rank() == 3) third = row;
        QTest::mouseClick(third, Qt::LeftButton);
        QCOMPARE(idle.words, QStringList{QStringLiteral("word 3")});

        // With history the hot words become tags, at most ten.
        idle.f->rememberQuery(QStringLiteral("earlier"));
        QTRY_VERIFY(idle.shown<search_idle::HotRow>().isEmpty());
        // Eleven tags are one remembered query and ten hot words. The query comes first, and "word
        // 11" is the first word cut off.
        QTRY_COMPARE(idle.tags().size(), 11);
        QCOMPARE(idle.tags().first(), QStringLiteral("earlier"));
        QVERIFY(!idle.tags().contains(QStringLiteral("word 11")));
        QCOMPARE(idle.titles(), QStringList({l10n::L().searchRecent(), l10n::L().searchHot()}));
    }

    void nothingToShow_data()
    {
        QTest::addColumn<bool>("offersHot");
        QTest::newRow("a source without hot searches") << false;
        QTest::newRow("hot searches that fail") << true;
    }
    void nothingToShow()
    {
        QFETCH(bool, offersHot);
        QSet<QString> ops = FakeSource::defaultOps();
        if (!offersHot) ops.remove(QStringLiteral("hotSearches"));
        Idle idle(ops);
        // Set for both rows: the first source does not offer the operation at all, the second
        // offers it and fails. Both must end in the same empty body.
        idle.source->failing << QStringLiteral("hotSearches");
        idle.show();
        QTRY_VERIFY(idle.body->hotRequests() > 0);
        // The request has been counted but its failure may still be on the way, so the body gets
        // 50 ms in which a wrong heading or row could appear.
        QTest::qWait(50);
        QVERIFY(idle.titles().isEmpty());
        QVERIFY(idle.shown<Tap>().isEmpty());
    }

    void recentResultsStandInTwoColumns_data()
    {
        QTest::addColumn<int>("hits");
        QTest::addColumn<int>("left");
        // The left column takes the larger half: 5 hits split 3 and 2, 8 split 4 and 4, and a
        // single hit leaves the right column empty.
        QTest::newRow("five") << 5 << 3;
        QTest::newRow("eight") << 8 << 4;
        QTest::newRow("one") << 1 << 1;
    }
    void recentResultsStandInTwoColumns()
    {
        QFETCH(int, hits);
        QFETCH(int, left);
        Idle idle;
        // The newest hit is listed first, so they are remembered from the highest id down to put
        // id 1 on top.
        for (int i = hits; i >= 1; --i) idle.f->rememberHit(hitOf(QStringLiteral("album"), QString::number(i)));
        idle.show();
        QCOMPARE(idle.titles(), QStringList{l10n::L().searchRecentResults()});
        QWidget* content = idle.body->content();
        const auto leftRows =
            content->findChild<QWidget*>(QStringLiteral("left_column"))->findChildren<search_idle::HitRow*>();
        const auto rightRows =
            content->findChild<QWidget*>(QStringLiteral("right_column"))->findChildren<search_idle::HitRow*>();
        QCOMPARE(leftRows.size(), left);
        QCOMPARE(rightRows.size(), hits - left);
        QCOMPARE(leftRows.first()->hit().id, QStringLiteral("1"));
        // With one hit the right column has no row, and first() on an empty list is not allowed.
        if (hits < 2) return;
        // The hover fills of the two columns stand 20 px apart.
        const QRect leftFace(leftRows.first()->mapTo(content, QPoint(0, 0)), leftRows.first()->size());
        const QRect rightFace(rightRows.first()->mapTo(content, QPoint(0, 0)), rightRows.first()->size());
        // QRect::right() is the last pixel inside the face, so 1 is added before measuring the
        // gap.
        QCOMPARE(rightFace.left() - (leftFace.right() + 1), 20);
        QCOMPARE(leftFace.width(), rightFace.width());
    }

    // A tap on a recent result moves it first and opens its page, or plays
    // its track; the remove button forgets it without opening it.
    void recentResultTaps()
    {
        Idle idle;
        FixtureApp* app = &idle.f;
        Track track;
        track.id = QStringLiteral("t9");
        track.name = QStringLiteral("Nine");
        track.source = QStringLiteral("idle");
        SearchHit played = SearchHit::ofTrack(track);
        const SearchHit odd = hitOf(QStringLiteral("show"), QStringLiteral("s1"));
        (*app)->rememberHit(played);
        (*app)->rememberHit(odd);
        (*app)->rememberHit(hitOf(QStringLiteral("artist"), QStringLiteral("a1")));
        idle.show();
        // Finds the row afresh by hit id, or gives null while it is absent. Taps reorder the
        // history and rebuild the rows, so a row found before a tap must not be used after it.
        const auto rowOf = [&idle](const QString& id) -> search_idle::HitRow* {
            for (search_idle::HitRow* row : idle.shown<search_idle::HitRow>())
                if (row->hit().id == id) return row;
            return nullptr;
        };
        QVERIFY(rowOf(QStringLiteral("a1"))->badge());
        QCOMPARE(rowOf(QStringLiteral("a1"))->badge()->text(), l10n::L().tabArtistSearch());
        QCOMPARE(rowOf(QStringLiteral("t9"))->badge()->text(), l10n::L().tabSongs());
        // A kind that is none of the four has no badge but opens its route.
        QVERIFY(!rowOf(QStringLiteral("s1"))->badge());
        QTest::mouseClick(rowOf(QStringLiteral("s1")), Qt::LeftButton, {}, QPoint(200, 20));
        QCOMPARE((*app)->path(),
                 Route::remoteNamed(QStringLiteral("show"), QStringLiteral("idle"), QStringLiteral("s1")).text());
        // The artist was remembered last and stood first; opening the show moves it ahead. Playing
        // the track below then gives the order track, show, artist.
        QCOMPARE((*app)->searchHits().first(), odd);

        // A track plays.
        QTRY_VERIFY(rowOf(QStringLiteral("t9")));
        QTest::mouseClick(rowOf(QStringLiteral("t9")), Qt::LeftButton, {}, QPoint(200, 20));
        QCOMPARE((*app)->track().key(), QStringLiteral("idle:t9"));
        QCOMPARE((*app)->searchHits().first(), played);

        // The remove button shows while the row is hovered and forgets the hit.
        QTRY_VERIFY(rowOf(QStringLiteral("a1")));
        search_idle::HitRow* artist = rowOf(QStringLiteral("a1"));
        QVERIFY(!artist->removeButton()->isVisible());
        hoverWidget(artist, true);
        QVERIFY(artist->removeButton()->isVisible());
        const QString path = (*app)->path();
        QTest::mouseClick(artist->removeButton(), Qt::LeftButton);
        // Three hits less the artist leave two. The unchanged path shows that the click on the
        // button did not also reach the row and open the artist's page.
        QCOMPARE((*app)->searchHits().size(), 2);
        QCOMPARE((*app)->path(), path);
        QTRY_VERIFY(!rowOf(QStringLiteral("a1")));

        // Removing the last hits removes their heading too.
        (*app)->forgetHit(played);
        (*app)->forgetHit(odd);
        QTRY_VERIFY(idle.titles().isEmpty());
    }

    void recentQueriesSearchAndClear()
    {
        Idle idle;
        idle.source->answers[QStringLiteral("hotSearches")] = hotWords(2);
        idle.f->rememberQuery(QStringLiteral("first"));
        idle.f->rememberQuery(QStringLiteral("second"));
        idle.show();
        // Recent queries come before the hot words, newest first, so index 1 below is "first", the
        // older query.
        QTRY_COMPARE(idle.tags(), QStringList({"second", "first", "word 1", "word 2"}));
        QTest::mouseClick(idle.shown<UiTag>()[1], Qt::LeftButton);
        QCOMPARE(idle.words, QStringList{QStringLiteral("first")});

        // The heading's link clears the queries, and the heading goes.
        search_idle::Title* recent = idle.shown<search_idle::Title>().first();
        QCOMPARE(recent->title(), l10n::L().searchRecent());
        QVERIFY(recent->link());
        QTest::mouseClick(recent->link(), Qt::LeftButton);
        QVERIFY(idle.f->searchQueries().isEmpty());
        QTRY_COMPARE(idle.titles(), QStringList{l10n::L().searchHot()});
        // Without history the hot words are the numbered list again.
        QTRY_COMPARE(idle.shown<search_idle::HotRow>().size(), 2);
    }

    // What a person sees: the hovered row's fill on the body's pixels.
    void aHoveredRowIsRaised()
    {
        Idle idle;
        idle.f->rememberHit(hitOf(QStringLiteral("album"), QStringLiteral("1")));
        idle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&idle.window));
        search_idle::HitRow* row = idle.shown<search_idle::HitRow>().first();
        hoverWidget(row, true);
        // Long enough for the hover fade to finish, so the fill can be compared exactly.
        clock_.advance(500);
        QCOMPARE(row->fill(), theme::search::rowFill);
        const QImage image = row->grab().toImage();
        // A point near the top edge, halfway across, samples the fill itself. The row widget is
        // taller than kHeight, and a point 2 px below that height lies in its margin.
        QCOMPARE(QColor(image.pixel(row->width() / 2, 4)), theme::search::rowFill);
        // The margin below the face stays unfilled.
        QVERIFY(QColor(image.pixel(row->width() / 2, search_idle::HitRow::kHeight + 2)) != theme::search::rowFill);
    }

private:
    motion::ManualClock clock_;
};

QTEST_MAIN(TestSearchIdle)
#include "tst_search_idle.moc"
