/*
 * Checks the small parts that home sections are built from: the play count text and its pill, the
 * previous and next pager, and the heading that shares its width with actions. The locale is
 * global state, so it goes back to English before each test, and a test that needs another one
 * sets it before it formats anything. Layout is read from the widgets' own rectangles, and the
 * pager is driven with simulated clicks.
 */
#include <QTest>

#include "l10n/formatting.h"
#include "l10n/l10n.h"
#include "pages/home/section_parts.h"
#include "ui/buttons.h"

// The parts every home section shares: the play count in the current
// locale, the pill that shows it, the pager and the heading row.

class TestHomeSectionParts : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each data row as well as each test, so the zh row cannot leak into
    // the rows and button labels checked after it.
    void init()
    {
        l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    }

    void playsTextFollowsTheCurrentLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << "en" << qint64(0) << "0";
        QTest::newRow("below a thousand") << "en" << qint64(999) << "999";
        // The expected text comes from the formatter with its locale named, so the row checks that
        // playsText() takes the same locale from global state.
        QTest::newRow("thousands") << "en" << qint64(12345) << l10n::formatShortCount(12345, l10n::Locale("en"));
        QTest::newRow("millions") << "en" << qint64(3400000) << l10n::formatShortCount(3400000, l10n::Locale("en"));
        QTest::newRow("chinese ten-thousands")
            << "zh" << qint64(12345) << l10n::formatShortCount(12345, l10n::Locale("zh"));
    }

    void playsTextFollowsTheCurrentLocale()
    {
        QFETCH(QString, locale);
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(locale)}));
        QCOMPARE(home_sections::playsText(count), expected);
        QCOMPARE(PlaysPill(count).text(), expected);
    }

    void thePillIsAsWideAsItsCount()
    {
        PlaysPill small(7);
        PlaysPill wide(123456789);
        QCOMPARE(small.height(), PlaysPill::kHeight);
        QVERIFY(wide.width() > small.width());
    }

    void aPagerRunsOnlyItsEnabledButtons_data()
    {
        QTest::addColumn<bool>("prevEnabled");
        QTest::addColumn<bool>("nextEnabled");
        QTest::newRow("both off") << false << false;
        QTest::newRow("first page") << false << true;
        QTest::newRow("last page") << true << false;
        QTest::newRow("both on") << true << true;
    }

    void aPagerRunsOnlyItsEnabledButtons()
    {
        QFETCH(bool, prevEnabled);
        QFETCH(bool, nextEnabled);
        QWidget host;
        int prevs = 0;
        int nexts = 0;
        // The next button's flag and callback go in first, but the list comes back as previous,
        // gap, next.
        const QList<QWidget*> parts = home_sections::_pager(
            nextEnabled, [&] { ++nexts; }, [&] { ++prevs; }, prevEnabled, &host);
        QCOMPARE(parts.size(), 3);
        auto* prev = qobject_cast<IconBtn*>(parts[0]);
        auto* next = qobject_cast<IconBtn*>(parts[2]);
        QVERIFY(prev && next);
        QCOMPARE(prev->icon(), QStringLiteral("chevron-left"));
        QCOMPARE(next->icon(), QStringLiteral("chevron-right"));
        QCOMPARE(prev->tooltip(), std::optional<QString>(l10n::L().actionPrevPage()));
        QCOMPARE(next->tooltip(), std::optional<QString>(l10n::L().actionNextPage()));
        QCOMPARE(parts[1]->width(), 8);
        // No layout places the buttons here: 32 px, a gap of 8, then 32 px from x = 40, all inside
        // the 80 px host.
        prev->setGeometry(0, 0, 32, 32);
        next->setGeometry(40, 0, 32, 32);
        host.resize(80, 32);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTest::mouseClick(prev, Qt::LeftButton, {}, prev->rect().center());
        QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
        // Both buttons are clicked in every row; a disabled one must leave its counter at 0.
        QCOMPARE(prevs, prevEnabled ? 1 : 0);
        QCOMPARE(nexts, nextEnabled ? 1 : 0);
    }

    void aHeadingCutsItsTextsBeforeTheActions()
    {
        auto* action = new QWidget;
        action->setFixedSize(60, 32);
        Head head(QStringLiteral("A rather long section title that will not fit"), QStringLiteral("and a subtitle"),
                  {action});
        head.resize(200, Head::kHeight);
        head.show();
        QVERIFY(QTest::qWaitForWindowExposed(&head));
        // QRect::right() is left + width - 1, so 199 is flush with the end of the 200 px heading.
        // The 60 px action then starts at x = 140, where the title has to stop.
        QCOMPARE(action->geometry().right(), 199);
        QVERIFY(head.titleRect().width() > 0);
        QVERIFY(head.titleRect().right() <= action->geometry().left());
        // The title takes all the room: the subtitle is not drawn.
        QVERIFY(head.subtitleRect().isEmpty());

        Head roomy(QStringLiteral("Hits"), QStringLiteral("new this week"));
        roomy.resize(600, Head::kHeight);
        // The subtitle starts at least 12 px after the title, with half a pixel allowed for
        // rounding.
        QVERIFY(roomy.subtitleRect().left() >= roomy.titleRect().right() + 12 - 0.5);
        QVERIFY(!roomy.subtitleRect().isEmpty());
        QVERIFY(Head(QStringLiteral("Hits"), QString()).subtitleRect().isEmpty());
    }
};

QTEST_MAIN(TestHomeSectionParts)
#include "tst_home_section_parts.moc"
