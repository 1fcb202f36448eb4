/*
 * Drives the transport bar with real mouse events and compares what the app state, the widgets and
 * the drawn pixels say afterwards. A test first puts tracks on the recording engine, then builds
 * the bar in a shown window, since the bar is built from the state as it stands. State changes
 * reach the widgets through the event loop, so processEvents() comes between a change and its
 * check, except for position ticks. Animations move only when the shared manual clock is advanced,
 * which lets a test stop in the middle of one. The colour checks draw a widget onto a black image
 * and read gray levels from it.
 */
#include <QTest>

#include "l10n/l10n.h"
#include "pages/now_playing/bottom_bar.h"
#include "pages/now_playing/cover_seg.h"
#include "pages/now_playing/progress.h"
#include "pages/now_playing/theme_now_playing_tokens.h"
#include "pages/now_playing/white_controls.h"
#include "support/app_state_test_access.h"
#include "support/player_fixture.h"
#include "support/pointer.h"
#include "ui/motion.h"
#include "ui/scrubber.h"
#include "ui/theme.h"
#include "ui/tip.h"
#include "ui/volume_seg.h"

using namespace now_playing;
using namespace std::chrono_literals;

namespace {

constexpr int kBarWidth = 1200;

// Delivers the move synchronously, so the widget has handled it when this returns. A drag passes
// the held button in buttons, because a move event carries no button of its own; the default is a
// plain hover.
void moveTo(QWidget* target, QPointF at, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}

// Renders only the widget and its children, leaving out the window background, so translucent
// paint blends with the black fill and a gray level tells how much white was laid on. The image
// has one pixel per logical unit, which lets the tests use widget coordinates as pixel
// coordinates.
QImage drawnOnBlack(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Rounds the point to the nearest pixel, which has to lie inside the image.
int gray(const QImage& image, QPointF at) { return qGray(image.pixel(at.toPoint())); }

// The darkest and the brightest pixel of a rectangle.
std::pair<int, int> grayRange(const QImage& image, const QRect& area)
{
    // The extremes start swapped, so the first pixel replaces both. An area wholly outside the
    // image leaves them at {255, 0}.
    int low = 255;
    int high = 0;
    const QRect r = area.intersected(image.rect());
    // QRect's right() and bottom() are the last pixels inside the rectangle, hence the inclusive
    // bounds.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            low = std::min(low, qGray(image.pixel(x, y)));
            high = std::max(high, qGray(image.pixel(x, y)));
        }
    return {low, high};
}

}  // namespace

// The transport bar over a real state whose engine is a recording double,
// on a black window; animations run on a clock the test moves.
class TestNowPlayingBar : public QObject {
    Q_OBJECT

private:
    // Installed globally in init() by address, so it has to stay alive until cleanup() takes it
    // out again.
    motion::ManualClock clock_;
    std::unique_ptr<PlayerFixture> player_;
    std::unique_ptr<QWidget> window_;
    // Owned by window_ as its child; it dangles once the window is reset, so cleanup() clears it
    // too.
    BottomBar* bar_ = nullptr;

    // The first star unwraps the pointer, the second asks the fixture for its state.
    AppState& app() { return **player_; }

    // Builds and shows the bar with 40 px of black window on each side. Call it after the queue is
    // set up when a test needs the bar's first look at a playing track. A failed exposure check
    // leaves this helper only, with the failure recorded for the running test.
    void make()
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(kBarWidth + 80, BottomBar::kHeight + 80);
        QPalette palette = window_->palette();
        palette.setColor(QPalette::Window, Qt::black);
        window_->setPalette(palette);
        window_->setAutoFillBackground(true);
        bar_ = new BottomBar(app(), window_.get());
        bar_->setGeometry(40, 40, kBarWidth, BottomBar::kHeight);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // A queue of three 200 s tracks, the first one on the engine.
    void playThree()
    {
        app().playList(player_->entries({"a", "b", "c"}));
        // Loading onto the engine is asynchronous; without this wait a click or a seek could
        // arrive before there is a track to act on.
        QVERIFY(QTest::qWaitFor([&] { return internals(app()).player._engineOnTrack(); }, 5000));
    }

    void settle()
    {
        QCoreApplication::processEvents();
        clock_.advance(1000);
        QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        // The tests compare English labels and tips, so the language is fixed and not taken from
        // the system.
        l10n::setL(l10n::l10nForTag(QStringLiteral("en")));
        motion::setClock(&clock_);
        // The tip delay is a global setting. At zero a hover test need not sit out the usual wait,
        // though the tip still needs a turn of the event loop.
        TipAnchor::setDelay(0ms);
        player_ = std::make_unique<PlayerFixture>(playerOptions(0ms));
    }

    void cleanup()
    {
        // The window goes first, because the bar inside it was built on the state that player_
        // owns. The clock and the tip delay are global and are put back last, so nothing of this
        // test leaks into the next.
        window_.reset();
        bar_ = nullptr;
        player_.reset();
        motion::setClock(nullptr);
        TipAnchor::setDelay(TipAnchor::kDelay);
    }

    // Walks the row with a running x. The fixed tiles take 58 px each and the controls 174, so the
    // position bar gets 1200 - 232 - 174 - 58 - 48 = 688 px. The tiles then start at 0, 66, 762,
    // 828, 1010, 1076 and 1142, and the last one ends at 1200.
    void controlsStandOnTheBottomEdgeInTheirOrder()
    {
        playThree();
        make();
        // Left to right, 8 px apart, the position bar taking what is left.
        const QList<QWidget*> row{bar_->collapse(), bar_->progress(), bar_->shuffle(), bar_->controls(),
                                  bar_->repeat(),   bar_->like(),     bar_->volume()};
        int x = 0;
        for (QWidget* w : row) {
            QCOMPARE(w->x(), x);
            QCOMPARE(w->geometry().bottom(), BottomBar::kHeight - 1);
            x += w->width() + BottomBar::kGap;
        }
        QCOMPARE(x - BottomBar::kGap, kBarWidth);
        QCOMPARE(bar_->collapse()->size(), QSize(58, 72));
        QCOMPARE(bar_->controls()->size(), QSize(174, 72));
        QCOMPARE(bar_->progress()->height(), 72);
        QCOMPARE(bar_->progress()->width(), kBarWidth - 4 * 58 - 174 - 58 - 6 * 8);
        // The room above the controls lets the pointer through; the controls take it.
        QVERIFY(!bar_->mask().contains(QPoint(300, 40)));
        QVERIFY(bar_->mask().contains(bar_->progress()->geometry().center()));
        // The point is 29 px in, the middle of the 58 px volume tile, and 30 px above its lower
        // edge.
        QVERIFY(bar_->mask().contains(bar_->volume()->geometry().bottomLeft() + QPoint(29, -30)));
        // The white block is white.
        const QImage shot = drawnOnBlack(window_.get());
        // Four pixels from the left edge of the block is clear of the previous icon, which is 28
        // px wide in the middle of its 58 px third.
        const QPoint block = bar_->controls()->mapTo(window_.get(), QPoint(4, 36));
        QCOMPARE(gray(shot, block), 255);
    }

    void controlsCallTheirOperations_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("collapse") << "collapse";
        QTest::newRow("shuffle") << "shuffle";
        QTest::newRow("repeat") << "repeat";
        QTest::newRow("like") << "like";
        QTest::newRow("previous") << "previous";
        QTest::newRow("play/pause") << "play";
        QTest::newRow("next") << "next";
    }
    // Starts on the middle one of three tracks, so that previous and next both have somewhere to
    // go, and with the view open, so that collapse has something to close. The values before the
    // click are kept to prove both the change and the absence of side effects.
    void controlsCallTheirOperations()
    {
        QFETCH(QString, control);
        playThree();
        app().playQueueAt(1);
        QTRY_VERIFY(internals(app()).player._engineOnTrack());
        app().openNowPlaying();
        make();
        const bool shuffle = app().shuffle();
        const bool repeat = app().repeat();
        const bool liked = app().isLiked();
        const bool playing = app().playing();
        // The casts give the branches one common pointer type, as the controls are of different
        // classes. A name that matches no branch ends at the next button.
        QWidget* target = control == u"collapse"   ? bar_->collapse()
                          : control == u"shuffle"  ? bar_->shuffle()
                          : control == u"repeat"   ? bar_->repeat()
                          : control == u"like"     ? bar_->like()
                          : control == u"previous" ? static_cast<QWidget*>(bar_->controls()->prev())
                          : control == u"play"     ? static_cast<QWidget*>(bar_->controls()->play())
                                                   : static_cast<QWidget*>(bar_->controls()->next());
        // (29, 36) is the centre of a 58 x 72 tile.
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(29, 36));
        if (control == u"collapse") QVERIFY(!app().nowPlayingOpen());
        if (control == u"shuffle") QCOMPARE(app().shuffle(), !shuffle);
        if (control == u"repeat") QCOMPARE(app().repeat(), !repeat);
        if (control == u"like") QCOMPARE(app().isLiked(), !liked);
        // A track change is polled for, while the toggles are expected to hold as soon as the
        // click returns.
        if (control == u"previous") QTRY_COMPARE(app().index(), 0);
        if (control == u"play") QCOMPARE(app().playing(), !playing);
        if (control == u"next") QTRY_COMPARE(app().index(), 2);
        // Nothing else changed.
        if (control != u"collapse") QVERIFY(app().nowPlayingOpen());
        if (control != u"shuffle") QCOMPARE(app().shuffle(), shuffle);
        if (control != u"repeat") QCOMPARE(app().repeat(), repeat);
    }

    void toggleSegmentsShowTheirState()
    {
        playThree();
        make();
        // Brings both switches to off whatever the state started with, so that the clicks below
        // turn them on.
        if (app().repeat()) app().toggleRepeat();
        if (app().shuffle()) app().toggleShuffle();
        QCoreApplication::processEvents();
        CoverSeg* repeat = bar_->repeat();
        CoverSeg* shuffle = bar_->shuffle();
        clock_.advance(1000);
        // Off: the repeat icon at half white, no dot, "Repeat Off".
        QCOMPARE(app().repeat(), false);
        QCOMPARE(repeat->view().color, theme::now_playing::segIconOff);
        QCOMPARE(repeat->view().tip, QStringLiteral("Repeat Off"));
        QCOMPARE(repeat->dotScale(), 0.0);
        QCOMPARE(shuffle->view().color, theme::now_playing::segIcon);
        // Eight pixels wide around x = 29, the middle of the tile, and below the icon. A brightest
        // value of 0 means that nothing at all was drawn there.
        const QRect dot(25, 53, 8, 6);
        QCOMPARE(grayRange(drawnOnBlack(repeat), dot).second, 0);

        // Without a position the click lands in the centre of the widget.
        QTest::mouseClick(repeat, Qt::LeftButton);
        QTest::mouseClick(shuffle, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(repeat->view().tip, QStringLiteral("Repeat All"));
        QCOMPARE(repeat->view().color, theme::now_playing::segIcon);
        QCOMPARE(shuffle->view().color, QColor(theme::accent));
        // The dots spring in under the icons.
        clock_.advance(130);
        QVERIFY(repeat->dotScale() > 0.2);
        // Counted from the click this is 130 ms more than the dot's full time, so the spring has
        // come to rest at exactly 1.
        clock_.advance(theme::now_playing::dotMs);
        QCOMPARE(repeat->dotScale(), 1.0);
        QCOMPARE(shuffle->dotScale(), 1.0);
        QVERIFY(grayRange(drawnOnBlack(repeat), dot).second > 200);

        // The tip reads the state.
        hoverWidget(repeat, true);
        // The anchor is tested before it is used, since the condition is polled again until the
        // tip is up.
        QTRY_VERIFY(repeat->tipAnchor() && repeat->tipAnchor()->tipShown());
        QCOMPARE(repeat->tipAnchor()->tip()->text(), QStringLiteral("Repeat All"));
    }

    // Follows the scale through three pops: the first showing, a like that starts large at 1.4,
    // and an unlike that starts small at 0.8. Each ends at exactly 1 after bounceMs, so the clock
    // has to be advanced before the next click for the start values to be read cleanly.
    void likePopsAndGrowsBack()
    {
        playThree();
        make();
        CoverSeg* like = bar_->like();
        // The pop runs once when the bar first shows.
        QCOMPARE(like->popScale(), CoverSeg::kPopOff);
        clock_.advance(theme::now_playing::bounceMs);
        QCOMPARE(like->popScale(), 1.0);

        QTest::mouseClick(like, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(app().isLiked());
        QCOMPARE(like->view().icon, QStringLiteral("heart-filled"));
        QCOMPARE(like->view().color, QColor::fromRgba(0xFFFF5C7A));
        QCOMPARE(like->view().tip, QStringLiteral("Unlike"));
        QCOMPARE(like->popScale(), 1.4);
        clock_.advance(theme::now_playing::bounceMs);
        QCOMPARE(like->popScale(), 1.0);
        // The rose heart is seen in the middle of the tile.
        const QImage heart = drawnOnBlack(like);
        bool rose = false;
        // Searches the 20 x 20 square around the tile's centre (29, 36) and stops at the first
        // match. The bounds admit the heart's colour, red 255, green 92, blue 122, with some room
        // for smoothing at the edges.
        for (int y = 26; y < 46 && !rose; ++y)
            for (int x = 19; x < 39 && !rose; ++x) {
                const QColor c = heart.pixelColor(x, y);
                rose = c.red() > 200 && c.green() < 120 && c.blue() > 80 && c.blue() < 160;
            }
        QVERIFY(rose);

        QTest::mouseClick(like, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!app().isLiked());
        QCOMPARE(like->view().icon, QStringLiteral("heart"));
        QCOMPARE(like->view().color, theme::now_playing::segIcon);
        QCOMPARE(like->view().tip, QStringLiteral("Like"));
        QCOMPARE(like->popScale(), 0.8);
        clock_.advance(theme::now_playing::bounceMs);
        QCOMPARE(like->popScale(), 1.0);
    }

    void playAndPauseSwapTheCentreIcon()
    {
        playThree();
        make();
        WhiteButton* play = bar_->controls()->play();
        QVERIFY(app().playing());
        QCOMPARE(play->icon(), QStringLiteral("pause"));
        QCOMPARE(play->tooltip(), std::optional<QString>(QStringLiteral("Pause")));
        QCOMPARE(play->iconSize(), 36.0);
        QCOMPARE(bar_->controls()->prev()->iconSize(), 28.0);
        app().togglePlay();
        // The button takes its new icon when the state's notification is delivered, and that is
        // also when the swap begins on the clock.
        QCoreApplication::processEvents();
        QCOMPARE(play->icon(), QStringLiteral("play"));
        QCOMPARE(play->tooltip(), std::optional<QString>(QStringLiteral("Play")));
        // Both icons show half way through the 180 ms swap, one after it.
        clock_.advance(90);
        QCOMPARE(play->icons().entryCount(), 2);
        // Another full duration brings the total to 270 ms, past the end of the swap, so the
        // outgoing icon has been dropped.
        clock_.advance(theme::now_playing::swapMs);
        QCOMPARE(play->icons().entryCount(), 1);
        QCOMPARE(play->icons().currentKey(), QStringLiteral("play"));
    }

    // On the 688 px bar the last move lands at x = 516, three quarters of the way. Three quarters
    // of 200 s is 150 s, which is shown as 2:30 and sent to the engine as 150000 ms.
    void dragScrubsAndSeeksOnceOnRelease()
    {
        playThree();
        make();
        Progress* progress = bar_->progress();
        Scrubber* scrubber = progress->scrubber();
        const double w = progress->width();
        // Starting the track may already have recorded seeks, so the checks count from here.
        const int seeks = player_->engine()->callsOf("seek").size();
        QTest::mousePress(scrubber, Qt::LeftButton, {}, QPoint(int(w * 0.2), 36));
        QVERIFY(app().scrubbing());
        moveTo(scrubber, QPointF(w * 0.5, 36), Qt::LeftButton);
        moveTo(scrubber, QPointF(w * 0.75, 36), Qt::LeftButton);
        // The fill and the position label follow the pointer without seeking.
        QCOMPARE(app().position(), 150.0);
        QCOMPARE(progress->progress(), 0.75);
        QCOMPARE(progress->positionText(), QStringLiteral("2:30"));
        QCOMPARE(player_->engine()->callsOf("seek").size(), seeks);
        QImage shot = drawnOnBlack(progress);
        // Row 4 lies above the time labels, so these samples see only the fill at 60 % and the
        // empty track at 90 %.
        QCOMPARE(gray(shot, QPointF(w * 0.6, 4)), 255);
        QVERIFY(gray(shot, QPointF(w * 0.9, 4)) < 80);
        // The accent marker stands at the position, inset from the edges.
        const QColor marker = shot.pixelColor(QPoint(int(w * 0.75), 36));
        // Hue is compared with some tolerance, as smoothing and blending shift the marker's exact
        // colour.
        QVERIFY(std::abs(marker.hue() - QColor(theme::accent).hue()) < 12);
        QVERIFY(gray(shot, QPointF(w * 0.75, 5)) < 60);
        // No time tip while dragging.
        QVERIFY(!progress->tip()->tipShown());

        QTest::mouseRelease(scrubber, Qt::LeftButton, {}, QPoint(int(w * 0.75), 36));
        QVERIFY(!app().scrubbing());
        // The seek reaches the engine after the release, so it is polled for; the count of one
        // more shows that the moves sent none.
        QTRY_COMPARE(player_->engine()->callsOf("seek").size(), seeks + 1);
        QCOMPARE(player_->engine()->callsOf("seek").last(), QStringLiteral("seek 150000"));
    }

    // With 200 s tracks, 50 s stands at a quarter of the bar and 150 s at three quarters, one on
    // each side of the pointer at a half.
    void hoverShowsBandMarkerAndTip_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("hover");
        QTest::addColumn<bool>("band");
        QTest::newRow("right of the position") << 50.0 << 0.5 << true;
        QTest::newRow("left of the position") << 150.0 << 0.5 << false;
    }
    void hoverShowsBandMarkerAndTip()
    {
        QFETCH(double, position);
        QFETCH(double, hover);
        QFETCH(bool, band);
        playThree();
        app().setPosition(position);
        make();
        Progress* progress = bar_->progress();
        const double w = progress->width();
        hoverWidget(progress->scrubber(), true);
        // The hover alone gives no useful position; this move puts the pointer where the band, the
        // marker and the tip are expected.
        moveTo(progress->scrubber(), QPointF(w * hover, 36));
        const QImage shot = drawnOnBlack(progress);
        // The band lies between the position and the pointer, and only right of the position.
        const int between = gray(shot, QPointF(w * 0.375, 4));
        if (band)
            QVERIFY2(between > 50 && between < 110, qPrintable(QString::number(between)));
        else
            QCOMPARE(between, 255);  // the fill
        // 0.875 lies to the right of both the pointer and the furthest position in the table, so
        // neither the band nor the fill reaches it.
        const int beyond = gray(shot, QPointF(w * 0.875, 4));
        QVERIFY(beyond < 20);
        // The white marker runs the full height at the pointer.
        QVERIFY(gray(shot, QPointF(w * hover, 1)) > 240);
        // Rows 1 and 70 are next to the two edges of the 72 px height.
        QVERIFY(gray(shot, QPointF(w * hover, 70)) > 240);
        QTRY_VERIFY(progress->tip()->tipShown());
        // The tip gives the time under the pointer, half of 200 s, and not the playing position.
        QCOMPARE(progress->tip()->tip()->text(), data::fmtTime(hover * 200));
        hoverWidget(progress->scrubber(), false);
        QTRY_VERIFY(!progress->tip()->tipShown());
    }

    // At 199 of 200 s the fill ends near x = 684 of 688, past the duration label, whose right edge
    // is 24 px from the end of the bar. A range is read over each label because the exact place of
    // a glyph's pixels depends on the font: the darkest pixel shows the text, the brightest what
    // lies behind it.
    void labelsTurnDarkOverTheFill()
    {
        playThree();
        app().setPosition(199);
        make();
        Progress* progress = bar_->progress();
        QCOMPARE(progress->positionText(), QStringLiteral("3:19"));
        QCOMPARE(progress->durationText(), QStringLiteral("3:20"));
        const QImage shot = drawnOnBlack(progress);
        // Both labels lie on the fill: dark text on white.
        const auto [low, high] = grayRange(shot, QRect(25, 26, 40, 20));
        QVERIFY(low < 60);
        QCOMPARE(high, 255);
        const int w = progress->width();
        const auto [durationLow, durationHigh] = grayRange(shot, QRect(w - 24 - 30, 26, 30, 20));
        QVERIFY(durationLow < 60);
        QCOMPARE(durationHigh, 255);
        // Back at the start the position label is white on the dark track.
        app().setPosition(0);
        QCoreApplication::processEvents();
        const QImage start = drawnOnBlack(progress);
        const auto [startLow, startHigh] = grayRange(start, QRect(25, 26, 40, 20));
        QVERIFY(startHigh > 200);
        QVERIFY(startLow < 20);
    }

    // A position of 12 s in a track of no length must not divide by zero: progress stays at 0, and
    // the time under the pointer is 0:00 wherever it stands.
    void zeroDurationShowsAnEmptyBar()
    {
        app().playList({player_->entry(QStringLiteral("z"), 0)});
        QVERIFY(QTest::qWaitFor([&] { return internals(app()).player._engineOnTrack(); }, 5000));
        app().setPosition(12);
        make();
        Progress* progress = bar_->progress();
        QCOMPARE(progress->progress(), 0.0);
        QCOMPARE(progress->durationText(), QStringLiteral("0:00"));
        hoverWidget(progress->scrubber(), true);
        moveTo(progress->scrubber(), QPointF(progress->width() * 0.7, 36));
        QTRY_VERIFY(progress->tip()->tipShown());
        QCOMPARE(progress->tip()->tip()->text(), QStringLiteral("0:00"));
        // No fill: only the hover band up to the pointer, dark beyond it.
        const QImage shot = drawnOnBlack(progress);
        const int band = gray(shot, QPointF(progress->width() * 0.3, 4));
        QVERIFY2(band > 40 && band < 110, qPrintable(QString::number(band)));
        QVERIFY(gray(shot, QPointF(progress->width() * 0.85, 4)) < 20);
    }

    // There is deliberately no processEvents() between the new position and the checks, since the
    // bar must follow it directly. 100 of 200 s gives exactly 0.5.
    void onlyThePositionBarFollowsTicks()
    {
        playThree();
        make();
        QCoreApplication::processEvents();
        const double before = bar_->progress()->progress();
        app().setPosition(100);
        // A tick reaches the bar without any state notification.
        QCOMPARE(bar_->progress()->progress(), 0.5);
        // Had the bar already stood at a half, the comparison above would prove nothing.
        QVERIFY(before != 0.5);
        QCOMPARE(bar_->progress()->positionText(), QStringLiteral("1:40"));
    }
};

// The test class is declared in a source file, so the moc output for its Q_OBJECT has to be
// included below it.
QTEST_MAIN(TestNowPlayingBar)
#include "tst_now_playing_bar.moc"
