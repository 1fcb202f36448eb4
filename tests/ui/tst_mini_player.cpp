/*
 * Drives the player bar through real mouse events and checks both what it draws and what it does
 * to the application state. Each test gets a fresh state with a recording engine, then usually
 * fills the queue and makes the bar, in either order. State changes reach the bar by notification,
 * so most checks after a change wait, while animations advance only with the manual clock. Direct
 * writes to the state's internals need a notification, or a bar made afterwards, to be seen. The
 * window is destroyed before the state its bar refers to.
 */
#include <QTest>

#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "support/app_state_test_access.h"
#include "support/player_fixture.h"
#include "support/pointer_recorder.h"
#include "support/widget_input.h"
#include "ui/heart_button.h"
#include "ui/lyric_seg.h"
#include "ui/menu.h"
#include "ui/mini_player.h"
#include "ui/mini_segments.h"
#include "ui/motion.h"
#include "ui/now_seg.h"
#include "ui/overlay_host.h"
#include "ui/scrubber.h"
#include "ui/smooth_mask.h"
#include "ui/theme.h"
#include "ui/theme_overlay_tokens.h"
#include "ui/theme_player_tokens.h"
#include "ui/tip.h"
#include "ui/volume_seg.h"

using namespace std::chrono_literals;

namespace {

// Passes the held buttons along, since a drag differs from a hover only in them. sendEvent()
// delivers at once and does not move the real pointer.
void moveTo(QWidget* target, QPointF at, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}

// The event carries the same point in the target's, the window's and the screen's coordinates.
void enter(QWidget* target)
{
    const QPointF at(2, 2);
    QEnterEvent event(at, target->mapTo(target->window(), at), target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
}

void leave(QWidget* target)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(target, &event);
}

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
    // Watching a widget also starts its count at zero. The counter must outlive its use as a
    // filter only by its own scope: Qt drops the filter when the counter is destroyed.
    void watch(QWidget* widget)
    {
        widget->installEventFilter(this);
        counts_[widget] = 0;
    }
    int count(QWidget* widget) const { return counts_.value(widget); }
    void reset()
    {
        for (auto it = counts_.begin(); it != counts_.end(); ++it) it.value() = 0;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The cast holds because only watch() installs this filter, and it accepts widgets only.
        if (event->type() == QEvent::Paint) ++counts_[static_cast<QWidget*>(watched)];
        // Returning false lets the event go on to the widget, so counting does not stop the
        // painting.
        return false;
    }

private:
    QHash<QWidget*, int> counts_;
};

}  // namespace

// The bar over a real application state whose engine is a recording double;
// animations run on a clock the test moves.
class TestMiniPlayer : public QObject {
    Q_OBJECT

private:
    motion::ManualClock clock_;
    std::unique_ptr<PlayerFixture> player_;
    std::unique_ptr<QWidget> window_;
    // Owned by window_ as its child. It dangles once the window is reset, so each test calls
    // make() before using it.
    MiniPlayer* bar_ = nullptr;

    AppState& app() { return **player_; }

    // The bar sits at y = 140 in the window, so tests that read window pixels add 140 to a height
    // within the bar.
    void make(bool coverForm, bool collapse)
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(1280, 400);
        bar_ = new MiniPlayer(app(), coverForm, collapse, window_.get());
        bar_->setGeometry(0, 140, 1280, MiniPlayer::kHeight);
        window_->show();
    }

    // A queue of two 200 s tracks, the first one playing in the engine.
    void playTwo()
    {
        app().playList(player_->entries({"a", "b"}));
        // The queue is set at once, but the engine takes up the track later. Waiting for it here
        // keeps later seeks and position reports on a track that is really loaded.
        QVERIFY(QTest::qWaitFor([&] { return internals(app()).player._engineOnTrack(); }, 5000));
    }

    // Stands in for a finished lyrics load. The key ties the lines to the current track, so
    // playTwo() must come first. Start times are in milliseconds, while the app's position is in
    // seconds.
    void setLyrics(const QList<std::pair<qint64, QString>>& lines)
    {
        QList<data::LyricLine> loaded;
        for (const auto& [start, text] : lines) loaded << data::LyricLine{text, QString(), start};
        internals(app()).loadedLyrics = loaded;
        internals(app()).lyricsKey = app().track().key();
        app().notifyListeners(StateArea::lyrics);
    }

private slots:
    void init()
    {
        l10n::setL(l10n::l10nForTag(QStringLiteral("en")));
        motion::setClock(&clock_);
        // Removes the real-time wait before tips, which most tests do not examine. The test that
        // does puts the normal delay back itself.
        TipAnchor::setDelay(0ms);
        player_ = std::make_unique<PlayerFixture>(playerOptions(0ms));
    }

    void cleanup()
    {
        // The bar holds a reference to the state inside player_, so the window goes first. The
        // clock is taken away only when no widget is left to use it.
        window_.reset();
        player_.reset();
        motion::setClock(nullptr);
        TipAnchor::setDelay(TipAnchor::kDelay);
    }

    // The bar's seek segment shows the position: the engine follows every
    // change of it while the bar can be seen, and only now and then while
    // its window is minimised or it is hidden.
    void theEngineFollowsThePositionWhileTheBarIsSeen()
    {
        make(false, false);
        playTwo();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        EngineDouble* engine = player_->engine();
        QTRY_VERIFY(app().positionFollowed());
        QVERIFY(engine->positionShown);

        window_->showMinimized();
        // Waits, because the window system reports the minimised state only some time after the
        // call.
        QTRY_VERIFY(!engine->positionShown);
        QVERIFY(!app().positionFollowed());
        window_->showNormal();
        QTRY_VERIFY(engine->positionShown);

        bar_->hide();
        QTRY_VERIFY(!engine->positionShown);
        bar_->show();
        QTRY_VERIFY(engine->positionShown);

        // Minimised, a position the engine tells still reaches the state.
        window_->showMinimized();
        QTRY_VERIFY(!engine->positionShown);
        // Less frequent updates must not mean ignored ones: a position that the engine does report
        // is still taken over, window minimised or not.
        engine->reportPosition(std::chrono::seconds(42));
        QCOMPARE(app().position(), 42.0);

        // With no view left that shows it, nothing holds the engine back.
        delete bar_;
        // Deleting the bar already removed it from its parent, so the window will not delete it
        // again. Only this raw pointer has to be cleared.
        bar_ = nullptr;
        QTRY_VERIFY(engine->positionShown);
    }

    void emptyQueueShowsNothingOrOnlyTheCollapseSegment_data()
    {
        QTest::addColumn<bool>("coverForm");
        QTest::addColumn<bool>("listedOnly");
        QTest::newRow("normal, no queue") << false << false;
        QTest::newRow("normal, queue without model tracks") << false << true;
        QTest::newRow("cover, no queue") << true << false;
        QTest::newRow("cover, queue without model tracks") << true << true;
    }

    void emptyQueueShowsNothingOrOnlyTheCollapseSegment()
    {
        QFETCH(bool, coverForm);
        QFETCH(bool, listedOnly);
        // A queue can hold entries and still have no track for the bar to show. The bar has to
        // treat it like an empty queue.
        if (listedOnly) internals(app()).queue = {PlayerFixture::listedOnly(QStringLiteral("gone"))};
        app().go(QStringLiteral("/library/albums"));
        // The second page gives the collapse segment a way back: clicking it below must return to
        // the first.
        app().go(QStringLiteral("/search"));
        make(coverForm, coverForm);
        QVERIFY(bar_->empty());
        QVERIFY(!bar_->nowSeg()->isVisible());
        QVERIFY(!bar_->lyricSeg()->isVisible());
        QVERIFY(!bar_->volumeSeg()->isVisible());
        if (!coverForm) {
            QCOMPARE(bar_->sizeHint(), QSize(0, 0));
            QVERIFY(bar_->testAttribute(Qt::WA_TransparentForMouseEvents));
            QCOMPARE(drawn(bar_).pixel(640, 250), qRgba(0, 0, 0, 0));
            return;
        }
        // The collapse segment alone, centred, over the band on black.
        shell::IconSeg* collapse = bar_->collapseSeg();
        QVERIFY(collapse && collapse->isVisible());
        // Centred: (1280 - 52) / 2 = 614. The top of 180 is measured within the bar, not the
        // window.
        QCOMPARE(collapse->geometry(), QRect(614, 180, 52, 64));
        // (Drawn through the window: a widget with a mask draws nothing as the root of render().)
        const QImage window = drawn(window_.get());
        QCOMPARE(window.pixel(100, 140 + 259), qRgb(0, 0, 0));
        // At row 150 the band is still almost clear, while at row 259 it is solid black, so the
        // two samples together prove a gradient.
        QVERIFY(qAlpha(window.pixel(100, 140 + 150)) < 8);  // the band fades in from its top
        QTest::mouseClick(collapse, Qt::LeftButton, {}, QPoint(26, 32));
        QCOMPARE(app().path(), QStringLiteral("/library/albums"));
    }

    void rowHoldsTheSegmentsInOrderAlongTheBottom()
    {
        playTwo();
        make(true, true);
        QTRY_VERIFY(!bar_->empty());
        const QList<QWidget*> row{bar_->collapseSeg(), bar_->nowSeg(),    bar_->lyricSeg(),  bar_->shuffleSeg(),
                                  bar_->controlsSeg(), bar_->repeatSeg(), bar_->volumeSeg(), bar_->queueSeg()};
        const QList<int> widths{52, 264, 300, 52, 156, 52, 52, 52};
        // The eight widths add up to 980 and the seven gaps to 42, so the row takes 1022 px and
        // starts at (1280 - 1022) / 2 = 129.
        const int total = 980 + 7 * 6;
        QCOMPARE(bar_->rowWidth(), total);
        int x = (1280 - total) / 2;
        for (qsizetype i = 0; i < row.size(); ++i) {
            QVERIFY(row[i]->isVisible());
            QCOMPARE(row[i]->x(), x);
            QCOMPARE(row[i]->width(), widths[i]);
            // The segments differ in height, so their lower edges are compared, not their tops.
            QCOMPARE(row[i]->geometry().bottom() + 1, MiniPlayer::kHeight - MiniPlayer::kBottom);
            x += widths[i] + 6;
        }
        // The volume box reaches up into the bar for its tall form.
        QCOMPARE(bar_->volumeSeg()->height(), 160);
        // Only the segments and the volume's tile take the pointer; the band does not.
        QVERIFY(!bar_->mask().contains(QPoint(20, 40)));
        QVERIFY(!bar_->mask().contains(QPoint(20, 200)));
        QVERIFY(bar_->mask().contains(bar_->nowSeg()->geometry().center()));
        const QRect volume = bar_->volumeSeg()->geometry();
        QVERIFY(bar_->mask().contains(QPoint(volume.center().x(), volume.bottom() - 10)));
        // The volume box is 160 px tall, but at rest its tile fills only the lower part. The room
        // above must stay outside the mask, or it would swallow clicks meant for the page.
        QVERIFY(!bar_->mask().contains(QPoint(volume.center().x(), volume.top() + 10)));
    }

    void theBandLetsThePointerThroughToThePageBeneath_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("between two segments") << "gap";
        QTest::newRow("in the band above the row") << "above";
        QTest::newRow("in the band beside the row") << "beside";
        QTest::newRow("over the resting volume tile's room") << "volume room";
        QTest::newRow("on a segment") << "segment";
    }

    void theBandLetsThePointerThroughToThePageBeneath()
    {
        QFETCH(QString, where);
        playTwo();
        make(false, false);
        QTRY_VERIFY(!bar_->empty());
        // The page under the bar, as the shell stacks them.
        auto* page = new PointerRecorder(window_.get());
        page->setGeometry(window_->rect());
        // Siblings stack in the order of their creation, so the page would cover the bar if it
        // were not lowered.
        page->lower();
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        const QRect now = bar_->nowSeg()->geometry();
        const QRect lyric = bar_->lyricSeg()->geometry();
        const QRect volume = bar_->volumeSeg()->geometry();
        const QMap<QString, QPoint> points{
            {"gap", QPoint((now.right() + lyric.left()) / 2 + 1, now.center().y())},
            {"above", QPoint(lyric.center().x(), MiniPlayer::kHeight - MiniPlayer::kBand + 4)},
            {"beside", QPoint(20, now.center().y())},
            {"volume room", QPoint(volume.center().x(), volume.top() + 20)},
            {"segment", bar_->shuffleSeg()->geometry().center()},
        };
        // The points are in the bar's coordinates and are mapped to the window, where the click is
        // sent and where the page, which fills the window, records it.
        const QPoint at = bar_->mapTo(window_.get(), points.value(where));
        const bool passes = where != "segment";
        const bool shuffle = app().shuffle();

        // Goes through the window so that Qt finds the receiver by position and mask. A click sent
        // to the bar itself would bypass the very choice under test.
        QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(page->count(QEvent::MouseButtonPress), passes ? 1 : 0);
        QCOMPARE(page->count(QEvent::MouseButtonRelease), passes ? 1 : 0);
        if (passes) QCOMPARE(page->lastPos(), at);
        // A click on the shuffle segment must toggle the state, and a click that passes through
        // must leave it alone, so each case proves both sides.
        QCOMPARE(app().shuffle(), passes ? shuffle : !shuffle);

        // The wheel takes the same route as the click: one notch down, given to the window and not
        // to a widget.
        QWheelEvent wheel(at, window_->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(window_->windowHandle(), &wheel);
        QCOMPARE(page->count(QEvent::Wheel), passes ? 1 : 0);
    }

    void aTipIsDrawnAfterThePointerRestsAndGoesWhenItLeaves()
    {
        TipAnchor::setDelay(TipAnchor::kDelay);
        playTwo();
        make(false, false);
        QTRY_VERIFY(!bar_->empty());
        auto* page = new PointerRecorder(window_.get());
        page->setGeometry(window_->rect());
        page->lower();
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QWindow* window = window_->windowHandle();
        const auto inWindow = [&](QWidget* w, QPoint at) { return w->mapTo(window_.get(), at); };
        // The pill's own fill where the window shows it, left of its text.
        const auto pillDrawn = [&](TipAnchor* anchor) {
            if (!anchor->tip()) return false;
            // The tip's widget is larger than the visible pill by room for its shadow on each
            // side. Without taking that off, the sample would hit the shadow.
            const QRect box = anchor->tip()->geometry().marginsRemoved(
                QMargins(TipPill::kShadowRoom, TipPill::kShadowRoom, TipPill::kShadowRoom, TipPill::kShadowRoom));
            const QColor seen = window_->grab().toImage().pixelColor(box.left() + 6, box.center().y());
            return seen.rgb() == theme::tip::fill.rgb();
        };
        const auto nothingAbove = [&](QWidget* w) {
            const QImage image = window_->grab().toImage();
            const QPoint top = inWindow(w, QPoint(w->width() / 2, 0));
            // Scans an 80 by 30 px patch that ends 10 px above the segment, centred on it, for the
            // exact fill colour. Any pixel of it means a pill is still drawn there.
            for (int y = top.y() - 40; y < top.y() - 10; ++y)
                for (int x = top.x() - 40; x < top.x() + 40; ++x)
                    if (image.pixelColor(x, y).rgb() == theme::tip::fill.rgb()) return false;
            return true;
        };

        // The seek segment's time tip, with no menu open.
        shell::LyricSeg* lyric = bar_->lyricSeg();
        QTest::mouseMove(window, inWindow(lyric, QPoint(150, 30)));
        QTRY_VERIFY(lyric->tip()->tipShown());
        QVERIFY(!menu::openMenu());
        QCOMPARE(OverlayHost::of(bar_)->kinds(), QList<OverlayHost::Kind>{OverlayHost::Kind::tip});
        // The fill is compared exactly, so the tip must have finished fading in before the window
        // is grabbed.
        clock_.advance(600);
        QVERIFY(pillDrawn(lyric->tip()));
        QTest::mouseMove(window, inWindow(bar_, QPoint(20, MiniPlayer::kHeight - 30)));
        QTRY_VERIFY(!lyric->tip()->tipShown());
        QVERIFY(nothingAbove(lyric));
        // The pointer left the segment for the bare band, so its moves reach the page below the
        // bar.
        QCOMPARE(page->count(QEvent::MouseMove) > 0, true);

        // A segment's tip waits 600 ms of the animation clock.
        shell::IconSeg* shuffle = bar_->shuffleSeg();
        QTest::mouseMove(window, inWindow(shuffle, QPoint(26, 32)));
        QVERIFY(shuffle->hovered());
        clock_.advance(599);
        // Lets pending events run at 599 ms, so that a tip shown too early would be noticed. One
        // more millisecond must then bring it up.
        QCoreApplication::processEvents();
        QVERIFY(!shuffle->tipAnchor()->tipShown());
        QVERIFY(nothingAbove(shuffle));
        clock_.advance(1);
        QVERIFY(shuffle->tipAnchor()->tipShown());
        clock_.advance(theme::tip::fadeMs);
        QVERIFY(pillDrawn(shuffle->tipAnchor()));
        QTest::mouseMove(window, inWindow(bar_, QPoint(20, MiniPlayer::kHeight - 30)));
        QTRY_VERIFY(!shuffle->tipAnchor()->tipShown());
        QVERIFY(nothingAbove(shuffle));
    }

    void buttonsActOnTheState_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("previous") << "previous";
        QTest::newRow("play or pause") << "play";
        QTest::newRow("next") << "next";
        QTest::newRow("shuffle") << "shuffle";
        QTest::newRow("repeat") << "repeat";
        QTest::newRow("queue") << "queue";
        QTest::newRow("current track") << "now";
    }

    void buttonsActOnTheState()
    {
        QFETCH(QString, button);
        playTwo();
        // From the second of two tracks, previous goes to the first, and next wraps round to the
        // first as well, which is why both cases expect index 0.
        app().playQueueAt(1);
        // Starts from a tab that neither button selects, so both the queue and the lyrics tab have
        // to be set by the click.
        app().setNpTab(NpTab::similar);
        make(false, false);
        QTRY_VERIFY(!bar_->empty());
        const bool wasPlaying = app().playing();
        const bool shuffle = app().shuffle();
        const bool repeat = app().repeat();
        const QMap<QString, QWidget*> targets{{"previous", bar_->controlsSeg()->prev()},
                                              {"play", bar_->controlsSeg()->play()},
                                              {"next", bar_->controlsSeg()->next()},
                                              {"shuffle", bar_->shuffleSeg()},
                                              {"repeat", bar_->repeatSeg()},
                                              {"queue", bar_->queueSeg()},
                                              {"now", bar_->nowSeg()}};
        QWidget* target = targets.value(button);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(20, 32));
        if (button == "previous") QCOMPARE(app().index(), 0);
        if (button == "next") QCOMPARE(app().index(), 0);  // repeat wraps to the first
        if (button == "play") QCOMPARE(app().playing(), !wasPlaying);
        if (button == "shuffle") QCOMPARE(app().shuffle(), !shuffle);
        if (button == "repeat") QCOMPARE(app().repeat(), !repeat);
        if (button == "queue" || button == "now") {
            QVERIFY(app().nowPlayingOpen());
            QCOMPARE(app().npTab(), button == "queue" ? NpTab::queue : NpTab::lyrics);
        } else {
            // The buttons that act on playback must not open the large player as well.
            QVERIFY(!app().nowPlayingOpen());
        }
    }

    void playButtonFollowsThePlayingFlag()
    {
        playTwo();
        make(false, false);
        shell::TransportButton* play = bar_->controlsSeg()->play();
        QTRY_COMPARE(play->icon(), QStringLiteral("pause"));
        QCOMPARE(play->tooltip(), std::optional(AppLocalizations::of().actionPause()));
        app().pause();
        QTRY_COMPARE(play->icon(), QStringLiteral("play"));
        QCOMPARE(play->tooltip(), std::optional(AppLocalizations::of().actionPlay()));
    }

    void shuffleTurnsAccentWithASpringingDot()
    {
        playTwo();
        // Gives the test a known starting state, whatever the fixture's default. The notification
        // tells listeners about the direct write.
        internals(app()).shuffle = false;
        app().notifyListeners(StateArea::playback);
        make(false, false);
        shell::IconSeg* shuffle = bar_->shuffleSeg();
        QTRY_VERIFY(!bar_->empty());
        QCOMPARE(shuffle->color(), QColor::fromRgba(0xFFA1A1AA));
        QCOMPARE(shuffle->dotScale(), 0.0);
        QCOMPARE(shuffle->tooltip(), std::optional(AppLocalizations::of().actionShuffle()));

        QTest::mouseClick(shuffle, Qt::LeftButton, {}, QPoint(26, 32));
        QVERIFY(app().shuffle());
        QTRY_COMPARE(shuffle->color(), theme::accent);
        QCOMPARE(shuffle->tooltip(), std::optional(AppLocalizations::of().miniShuffleOn()));
        QVERIFY(shuffle->on());
        // The dot springs past its size and settles.
        double highest = 0;
        // Samples the spring every 8 ms, because its overshoot would be missed by one jump to the
        // end. The steps add up to at least dotMs, so the last value is the settled one.
        for (int t = 0; t < theme::player_bar::dotMs; t += 8) {
            clock_.advance(8);
            highest = std::max(highest, shuffle->dotScale());
        }
        QVERIFY(highest > 1.0);
        QCOMPARE(shuffle->dotScale(), 1.0);
        // Drawn under the icon in the accent colour.
        QCOMPARE(drawn(shuffle).pixelColor(26, 48).rgb(), theme::accent.rgb());
    }

    void heartLikesTheCurrentTrackAndSpringsFromItsStartScale()
    {
        playTwo();
        make(false, false);
        QTRY_VERIFY(!bar_->empty());
        HeartButton* heart = bar_->nowSeg()->heart();
        QVERIFY(!heart->liked());
        QCOMPARE(heart->iconName(), QStringLiteral("heart"));
        QCOMPARE(heart->tooltip(), std::optional(AppLocalizations::of().actionLike()));

        QTest::mouseClick(heart, Qt::LeftButton, {}, QPoint(16, 16));
        QVERIFY(app().isLiked());
        QVERIFY(!app().nowPlayingOpen());  // the heart's tap stays with the heart
        QTRY_VERIFY(heart->liked());
        QCOMPARE(heart->iconName(), QStringLiteral("heart-filled"));
        QCOMPARE(heart->iconColor(), QColor::fromRgba(0xFFFF5C7A));
        QCOMPARE(heart->tooltip(), std::optional(AppLocalizations::of().actionUnlike()));
        // Read before the clock moves, so this is the spring's start: liking begins enlarged and
        // shrinks to 1, while unliking below begins at 0.8 and grows.
        QCOMPARE(heart->currentScale(), 1.45);
        clock_.advance(theme::heart::springMs);
        QCOMPARE(heart->currentScale(), 1.0);

        QTest::mouseClick(heart, Qt::LeftButton, {}, QPoint(16, 16));
        QTRY_VERIFY(!heart->liked());
        QCOMPARE(heart->currentScale(), 0.8);
    }

    void coverCrossFadesToTheNextTrack()
    {
        playTwo();
        // The covers are written into the queue before the bar exists, so the first one it sees is
        // cover-a and only next() brings a change.
        internals(app()).queue[0].imageUrl = QStringLiteral("cover-a");
        internals(app()).queue[1].imageUrl = QStringLiteral("cover-b");
        app().playQueueAt(0);
        make(false, false);
        shell::NowSeg* now = bar_->nowSeg();
        QTRY_COMPARE(now->imageUrl(), QStringLiteral("cover-a"));
        QCOMPARE(now->coverFade(), 1.0);  // the first cover shows without a fade
        QCOMPARE(now->name(), QStringLiteral("A"));
        app().next();
        QTRY_COMPARE(now->imageUrl(), QStringLiteral("cover-b"));
        QCOMPARE(now->name(), QStringLiteral("B"));
        QCOMPARE(now->coverFade(), 0.0);
        clock_.advance(150);
        // The fade takes 300 ms, so 150 ms shows the new cover at one half.
        QCOMPARE(now->coverFade(), 0.5);
        clock_.advance(150);
        QCOMPARE(now->coverFade(), 1.0);
    }

    void hoveringTheTrackSegmentShowsTheVeil()
    {
        playTwo();
        make(false, false);
        shell::NowSeg* now = bar_->nowSeg();
        QTRY_VERIFY(!bar_->empty());
        const auto whiteInCover = [now] {
            const QImage image = drawn(now);
            // Searches only the middle 24 by 24 px of the cover, where the chevron appears. The
            // same search before the hover shows that the cover itself has no white there.
            for (int x = 20; x < 44; ++x)
                for (int y = 20; y < 44; ++y)
                    if (qGray(image.pixel(x, y)) > 200) return true;
            return false;
        };
        QVERIFY(!whiteInCover());
        enter(now);
        QVERIFY(now->tile().highlighted());
        clock_.advance(theme::now_seg::chevronMs);
        QCOMPARE(now->veil(), 1.0);
        QCOMPARE(now->tile().color(), QColor::fromRgba(0xFF303036));
        // The chevron is white on the veil; outside the cover's rounded
        // corner the tile shows, unveiled.
        QVERIFY(whiteInCover());
        // (9, 9) lies within the cover's square but outside its rounding. A veil clipped to a
        // plain rectangle would tint this pixel.
        QCOMPARE(drawn(now).pixelColor(9, 9), QColor::fromRgba(0xFF303036));
        leave(now);
        clock_.advance(theme::now_seg::chevronMs);
        QCOMPARE(now->veil(), 0.0);
    }

    void secondaryClickOpensTheTrackMenuAndKeepsTheSegmentLit()
    {
        playTwo();
        make(false, false);
        shell::NowSeg* now = bar_->nowSeg();
        QTRY_VERIFY(!bar_->empty());
        QTest::mouseClick(now, Qt::RightButton, {}, QPoint(120, 32));
        QVERIFY(menu::openMenu());
        QVERIFY(!app().nowPlayingOpen());
        // While the menu is open the segment counts as lit without the pointer being tracked over
        // it. Closing the menu has to end that again.
        QVERIFY(now->tile().highlighted());
        menu::closeMenu();
        QVERIFY(!now->tile().highlighted());
    }

    void scrubberScrubsWhileDraggingAndSeeksOnceAtTheRelease()
    {
        playTwo();
        make(false, false);
        QTRY_VERIFY(!bar_->empty());
        Scrubber* scrubber = bar_->lyricSeg()->scrubber();
        // Starting playback may already have caused seeks, so the test counts from here and not
        // from zero.
        const int seeks = player_->engine()->callsOf("seek").size();
        // The scrubber is 300 px wide and the track 200 s long: 150 / 300 * 200 = 100 s, and 225
        // below gives 150 s.
        QTest::mousePress(scrubber, Qt::LeftButton, {}, QPoint(150, 30));
        QVERIFY(app().scrubbing());
        QCOMPARE(app().position(), 100.0);
        moveTo(scrubber, QPointF(225, 30), Qt::LeftButton);
        QCOMPARE(app().position(), 150.0);
        QCOMPARE(player_->engine()->callsOf("seek").size(), seeks);  // scrubbing does not seek
        QCOMPARE(bar_->lyricSeg()->elapsedText(), data::fmtTime(150));
        QTest::mouseRelease(scrubber, Qt::LeftButton, {}, QPoint(225, 30));
        QVERIFY(!app().scrubbing());
        // The seek goes out only after the release has been handled, so it is waited for. The
        // engine receives milliseconds: 150 s is 150000.
        QTRY_COMPARE(player_->engine()->callsOf("seek").size(), seeks + 1);
        QCOMPARE(player_->engine()->callsOf("seek").last(), QStringLiteral("seek 150000"));
    }

    void lyricLineSlidesInWhileHovered_data()
    {
        QTest::addColumn<bool>("withLines");
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("shows");
        QTest::newRow("lines, setting on") << true << true << true;
        QTest::newRow("lines, setting off") << true << false << false;
        QTest::newRow("no lines") << false << true << false;
    }

    void lyricLineSlidesInWhileHovered()
    {
        QFETCH(bool, withLines);
        QFETCH(bool, setting);
        QFETCH(bool, shows);
        playTwo();
        if (withLines) setLyrics({{0, "first"}, {10000, "second"}});
        // The setting is changed before the bar is made. Lines and setting are both needed for the
        // lyric to slide in, so each is switched off once.
        app().update([&](SessionFields& session) { session.miniLyric = setting; });
        make(false, false);
        shell::LyricSeg* lyric = bar_->lyricSeg();
        QTRY_COMPARE(lyric->view().miniLyric, setting);
        QCOMPARE(lyric->view().hasLyrics, withLines);

        moveTo(lyric->scrubber(), QPointF(150, 30));
        // The hover is a fraction of the width, 150 / 300 = 0.5, which stands for 100 s of the 200
        // s track in the tip below.
        QCOMPARE(lyric->scrubber()->hover(), std::optional(0.5));
        QCOMPARE(lyric->showsLyric(), shows);
        clock_.advance(theme::lyric_seg::showMs);
        QCOMPARE(lyric->lyricShown(), shows ? 1.0 : 0.0);
        // The elapsed time is dimmed while a lyric line is shown beside it and keeps its bright
        // colour when none is.
        QCOMPARE(lyric->elapsedColor(), QColor::fromRgba(shows ? 0xFFA1A1AA : 0xFFF7F7F8));
        // The time tip at the pointer, while hovering without a drag.
        QTRY_VERIFY(lyric->tip()->tipShown());
        QCOMPARE(lyric->tip()->tip()->text(), data::fmtTime(100));

        leave(lyric->scrubber());
        QCOMPARE(lyric->showsLyric(), false);
        clock_.advance(theme::lyric_seg::showMs);
        QCOMPARE(lyric->lyricShown(), 0.0);
        QCOMPARE(lyric->elapsedColor(), QColor::fromRgba(0xFFF7F7F8));
        QTRY_VERIFY(!lyric->tip()->tipShown());
    }

    void lyricSegmentFollowsThePosition()
    {
        playTwo();
        setLyrics({{0, "first"}, {10000, "second"}, {20000, "third"}});
        make(false, false);
        shell::LyricSeg* lyric = bar_->lyricSeg();
        QTRY_COMPARE(lyric->view().lyric, QStringLiteral("first"));
        // Position ticks reach the segment without a state notification.
        app().setPosition(12.5);
        // 12.5 s lies between the starts at 10000 and 20000 ms, so the second line holds until the
        // third begins.
        QCOMPARE(lyric->view().lyric, QStringLiteral("second"));
        QCOMPARE(lyric->view().position, 12.5);
        QCOMPARE(lyric->elapsedText(), data::fmtTime(12.5));
        app().setPosition(25);
        QCOMPARE(lyric->view().lyric, QStringLiteral("third"));
        QCOMPARE(lyric->view().progress, 25.0 / 200.0);
        // The played part is the lighter fill up to the progress.
        const QImage image = drawn(lyric);
        // 25 of 200 s fills 37.5 of 300 px, so x = 20 is in the played part and x = 100 outside
        // it.
        QVERIFY(qGray(image.pixel(20, 5)) > qGray(image.pixel(100, 5)));
    }

    void trackWithoutDurationShowsNoPlayedPartAndZeroTotal()
    {
        app().playList({player_->entry("z", 0)});
        make(false, false);
        shell::LyricSeg* lyric = bar_->lyricSeg();
        QTRY_VERIFY(!bar_->empty());
        app().setPosition(5);
        // With a duration of 0 there is nothing to divide by. The progress stays 0 although the
        // position is 5 s, and the tile keeps its plain fill.
        QCOMPARE(lyric->view().progress, 0.0);
        QCOMPARE(lyric->totalText(), data::fmtTime(0));
        const QImage image = drawn(lyric);
        QCOMPARE(image.pixelColor(30, 5), QColor::fromRgba(0xFF18181B));
    }

    void positionTicksRepaintOnlyTheSeekSegment()
    {
        playTwo();
        make(false, false);
        QTRY_VERIFY(!bar_->empty());
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        PaintCounter paints;
        const QList<QWidget*> others{bar_->nowSeg(),    bar_->shuffleSeg(), bar_->controlsSeg()->play(),
                                     bar_->repeatSeg(), bar_->volumeSeg(),  bar_->queueSeg()};
        for (QWidget* w : others) paints.watch(w);
        paints.watch(bar_->lyricSeg()->scrubber());
        // Showing the window causes paints of its own. They are given time to finish before the
        // counts are cleared, or they would be blamed on the ticks.
        QTest::qWait(50);
        paints.reset();
        for (int i = 1; i <= 5; ++i) {
            app().setPosition(30.0 + i);
            // Qt merges updates that are still pending into one paint, so each tick waits for its
            // own paint before the next is sent.
            QTRY_VERIFY(paints.count(bar_->lyricSeg()->scrubber()) >= i);
        }
        for (QWidget* w : others) QCOMPARE(paints.count(w), 0);

        // A tick that moves the fill by a small part of a pixel and leaves the
        // time text as it was paints nothing; the moves add up until one shows.
        const double duration = double(bar_->lyricSeg()->view().duration);
        const double width = bar_->lyricSeg()->scrubber()->width();
        QVERIFY(duration > 0 && width > 0);
        // The time in which the fill moves 0.05 px: 0.05 * 200 / 300 is about 0.033 s. Being under
        // 0.1 s, six such steps stay within the same displayed second.
        const double step = 0.05 * duration / width;
        QVERIFY(step < 0.1);
        QTest::qWait(50);
        const int before = paints.count(bar_->lyricSeg()->scrubber());
        app().setPosition(35.0 + step);
        QTest::qWait(50);
        QCOMPARE(paints.count(bar_->lyricSeg()->scrubber()), before);
        // The steps reach 6 * 0.05 = 0.3 px from the last painted fill. If each tick were compared
        // with the tick before it, none would ever be large enough to paint.
        for (int i = 2; i <= 6; ++i) app().setPosition(35.0 + i * step);
        QTRY_VERIFY(paints.count(bar_->lyricSeg()->scrubber()) > before);
    }

    void smoothMaskClipsToARoundedShapeAndIsMadeOncePerSize_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("cover at 2x") << QSizeF(48, 48) << 2.0 << QSize(96, 96);
        // A ratio of 0 is treated as 2, so the mask comes out as large as in the first case.
        QTest::newRow("unknown ratio") << QSizeF(48, 48) << 0.0 << QSize(96, 96);
        // Sizes are rounded to the nearest pixel: 15.45 becomes 15 and 6.9 becomes 7.
        QTest::newRow("fraction") << QSizeF(10.3, 4.6) << 1.5 << QSize(15, 7);
        // Each side is capped on its own at 4096, so the height of 3000 stays as it is.
        QTest::newRow("huge, capped") << QSizeF(5000, 3000) << 1.0 << QSize(4096, 3000);
        // 0.1 would round to 0, and an image without pixels cannot mask anything, so a side is at
        // least 1.
        QTest::newRow("tiny") << QSizeF(0.1, 0.1) << 1.0 << QSize(1, 1);
    }

    void smoothMaskClipsToARoundedShapeAndIsMadeOncePerSize()
    {
        QFETCH(QSizeF, size);
        QFETCH(double, ratio);
        QFETCH(QSize, pixels);
        shell::SmoothRRectMask mask(14);
        QCOMPARE(mask.maskFor(size, ratio).size(), pixels);
        mask.maskFor(size, ratio);
        QCOMPARE(mask.builds(), 1);
        // Another ratio is another mask.
        mask.maskFor(size, (ratio > 0 ? ratio : 2.0) + 1);
        QCOMPARE(mask.builds(), 2);
    }

    void smoothMaskKeepsTheInsideAndDropsTheCorners()
    {
        shell::SmoothRRectMask mask(14);
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so it is cleared before the transparent corners can
        // mean anything.
        image.fill(Qt::transparent);
        {
            // The painter lives in its own block, so it has finished with the image before the
            // pixels are read.
            QPainter p(&image);
            mask.paint(p, QRectF(0, 0, 48, 48), 1.0, [](QPainter& q) { q.fillRect(QRectF(0, 0, 48, 48), Qt::red); });
        }
        QCOMPARE(image.pixelColor(24, 24), QColor(Qt::red));
        // The middle of the upper edge is straight, so it must be solid red right up to row 1.
        QCOMPARE(image.pixelColor(24, 1), QColor(Qt::red));
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(image.pixelColor(47, 47).alpha(), 0);
        // Anti-aliased: some corner pixel is partly covered.
        bool partial = false;
        // A circular corner of radius 14 crosses row 2 at about x = 6, so the first 8 pixels
        // contain the edge.
        for (int i = 0; i < 8; ++i)
            partial = partial || (image.pixelColor(i, 2).alpha() > 0 && image.pixelColor(i, 2).alpha() < 255);
        QVERIFY(partial);
    }
};

QTEST_MAIN(TestMiniPlayer)
#include "tst_mini_player.moc"
