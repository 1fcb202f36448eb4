/*
 * Checks how loading states come into view: a spinner that holds back for a delay before it fades
 * in and turns, and new content that rises into place only at the top of a list at rest. Fades and
 * turns run on one manual clock, installed before each test and removed after it, so opacities,
 * offsets and angles can be compared exactly. The spinner's own delay passes without that clock
 * being moved, hence the waiting checks. The last data test calls the frame function directly,
 * with no widget involved.
 */
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "support/widget_input.h"
#include "ui/fade_in.h"
#include "ui/motion.h"
#include "ui/no_bars.h"
#include "ui/spinner.h"
#include "ui/theme_tokens.h"

namespace {

// The widget drawn alone on a transparent image (no window background).

bool anyInk(QWidget* widget)
{
    const QImage image = drawn(widget);
    // Stops at the first pixel with any alpha at all, so even a barely faded-in widget counts as
    // drawn.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
}

// A block of colour to fade in.
class Block : public QWidget {
public:
    Block() { setFixedSize(100, 30); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
};

// A list of 40 rows in a scroll area, scrolled to an offset, to which items are added.
struct List {
    QScrollArea area;
    // The layout is built on content, and setWidget() later hands content to the scroll area,
    // which then owns it together with the rows.
    QWidget* content = new QWidget;
    QVBoxLayout* rows = new QVBoxLayout(content);

    explicit List(int offset)
    {
        area.resize(300, 200);
        area.setWidgetResizable(true);
        theme::NoBars::apply(&area);
        // Rows of 30 px make at least 1200 px of content for a 200 px tall area, so an offset of
        // 120 lies within the scroll range.
        for (int i = 0; i < 40; ++i) rows->addWidget(new Block);
        area.setWidget(content);
        area.show();
        (void)QTest::qWaitForWindowExposed(&area);
        // Set only after the area is shown: a scroll bar clamps its value to the current range,
        // and the range comes from the laid-out content.
        area.verticalScrollBar()->setValue(offset);
    }

    // Inserts above the existing rows, where new content appears in view only while the list is at
    // its top. The layout takes ownership, so the returned pointer lives as long as the list.
    FadeIn* add(int delayMs)
    {
        auto* item = new FadeIn(new Block, delayMs, 12);
        rows->insertWidget(0, item);
        return item;
    }
};

}  // namespace

class TestLoading : public QObject {
    Q_OBJECT

private slots:
    void init() { motion::setClock(&clock_); }
    void cleanup() { motion::setClock(nullptr); }

    void spinnerWaitsItsDelayThenFadesInAndTurns()
    {
        QWidget window;
        window.resize(100, 100);
        auto* spinner = new Spinner(24, 40, &window);
        spinner->resize(spinner->sizeHint());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(spinner->size(), QSize(24, 24));
        QVERIFY(!spinner->shown());
        QVERIFY(!anyInk(spinner));
        QVERIFY(!spinner->turning());

        // The manual clock has not moved since the window was shown, so this waits for the delay
        // in real time, while the fade that follows stays at its start until the clock is
        // advanced.
        QTRY_VERIFY(spinner->shown());
        QVERIFY(spinner->turning());
        clock_.advance(theme::spinner::fadeMs / 2);
        QCOMPARE(spinner->opacity(), 0.5);  // linear
        clock_.advance(theme::spinner::fadeMs);
        QCOMPARE(spinner->opacity(), 1.0);
        QVERIFY(anyInk(spinner));

        const double before = spinner->angle();
        clock_.advance(theme::spinner::turnMs / 4);
        // The angle may have wrapped past 360 since before was read. Adding 360 keeps the
        // difference positive for fmod: from 300 to 30 gives -270 + 360 = 90.
        QCOMPARE(std::fmod(spinner->angle() - before + 360.0, 360.0), 90.0);
        clock_.advance(theme::spinner::turnMs * 3 / 4);
        QCOMPARE(spinner->angle(), before);  // a full turn

        spinner->hide();
        QVERIFY(!spinner->turning());
    }

    void spinnerRemovedWithinItsDelayNeverShows()
    {
        QWidget window;
        window.resize(100, 100);
        // The kept spinner has the same delay as the removed one, so once it shows, the removed
        // one would have shown too.
        auto* kept = new Spinner(24, 30, &window);
        QPointer<Spinner> removed = new Spinner(24, 30, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!removed->shown());
        delete removed;  // the load finished first
        QTRY_VERIFY(kept->shown());
        QVERIFY(!removed);
        motion::Ticker* ticker = motion::Ticker::of(&window);
        QCOMPARE(ticker->listenerCount(), 2);  // the kept spinner's turn and fade, nothing of the removed one
    }

    void fadeInAnimatesOnlyAtTheTopOfAStillList_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("moving");
        QTest::addColumn<bool>("animates");
        QTest::newRow("at the top") << 0 << false << true;
        QTest::newRow("scrolled down") << 120 << false << false;
        QTest::newRow("scrolling") << 0 << true << false;
    }
    void fadeInAnimatesOnlyAtTheTopOfAStillList()
    {
        QFETCH(int, offset);
        QFETCH(bool, moving);
        QFETCH(bool, animates);
        List list(offset);
        QCOMPARE(list.area.verticalScrollBar()->value(), offset);
        // The scroll must already be under way when the item is added, because the item's choice
        // depends on whether the list is moving.
        if (moving) theme::NoBars::of(&list.area)->animateTo(300);
        FadeIn* item = list.add(60);
        // The choice is an optional that stays empty until it has been made, so wait for it before
        // reading its value.
        QTRY_VERIFY(item->animates().has_value());
        QCOMPARE(*item->animates(), animates);
        if (!animates) {
            QCOMPARE(item->frame().opacity, 1.0);
            QCOMPARE(item->frame().dy, 0.0);
            QVERIFY(!item->graphicsEffect());
        }
    }

    void fadeInWaitsItsDelayThenRises()
    {
        QWidget window;
        window.resize(200, 200);
        auto* item = new FadeIn(new Block, 60, 12, &window);
        item->move(10, 10);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(item->animates(), std::optional<bool>(true));
        QCOMPARE(item->size(), QSize(100, 30));
        QCOMPARE(item->frame().opacity, 0.0);
        // Moves to the exact end of the delay, where the rise has begun but made no progress:
        // still transparent and the full 12 px off.
        clock_.advance(60);
        QCOMPARE(item->frame().opacity, 0.0);  // still waiting
        QCOMPARE(item->frame().dy, 12.0);
        QVERIFY(window.grab().toImage().pixel(50, 20) != QColor(Qt::red).rgb());
        // The rise lasts 360 ms, so 180 is its half: 1 - 0.5³ = 0.875 for the opacity, and the
        // remaining 0.125 of 12 px is 1.5.
        clock_.advance(180);
        const fade_in::Frame half = item->frame();
        QCOMPARE(half.opacity, 0.875);  // ease-out cubic at one half
        QCOMPARE(half.dy, 12 * 0.125);
        clock_.advance(180);
        QCOMPARE(item->frame().opacity, 1.0);
        QVERIFY(!item->graphicsEffect());
        QCOMPARE(window.grab().toImage().pixel(50, 20), QColor(Qt::red).rgb());
    }

    void fadeInFrames_data()
    {
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<int>("delay");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("dy");
        QTest::newRow("start") << 0.0 << 100 << 0.0 << 20.0;
        QTest::newRow("end of the delay") << 100.0 << 100 << 0.0 << 20.0;
        // 460 is the 100 ms delay plus the 360 ms rise, the first moment at which the frame is
        // final.
        QTest::newRow("done") << 460.0 << 100 << 1.0 << 0.0;
        QTest::newRow("long after") << 5000.0 << 100 << 1.0 << 0.0;
        QTest::newRow("no delay, half") << 180.0 << 0 << 0.875 << 2.5;
    }
    void fadeInFrames()
    {
        QFETCH(double, elapsed);
        QFETCH(int, delay);
        QFETCH(double, opacity);
        QFETCH(double, dy);
        const fade_in::Frame frame = fade_in::frameAt(elapsed, delay, 20);
        QCOMPARE(frame.opacity, opacity);
        QCOMPARE(frame.dy, dy);
    }

private:
    motion::ManualClock clock_;
};

QTEST_MAIN(TestLoading)
#include "tst_loading.moc"
