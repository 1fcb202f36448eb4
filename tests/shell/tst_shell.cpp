/*
 * Drives a complete shell window offscreen-style through routes, clicks, drags and animations, and
 * checks the result by widget geometry, state and grabbed pixels. Each test first calls make(),
 * which builds the fixture app, a 1280 by 900 window and the Shell inside it. A test then changes
 * AppState or sends input, calls settle() so the widgets catch up, and calls step() to bring
 * animations to a known moment before measuring. Window-channel calls land in channel_, so a test
 * can tell a click from a window drag. init() installs the clock and the channel handler before
 * the widgets exist, and cleanup() takes everything down again after each run.
 */
#include <QTest>

#include "core/toast.h"
#include "l10n/l10n.h"
#include "pages/now_playing/bottom_bar.h"
#include "pages/now_playing/cover_seg.h"
#include "pages/now_playing/now_playing_page.h"
#include "pages/now_playing/white_controls.h"
#include "shell/drag_window.h"
#include "shell/now_playing_host.h"
#include "shell/page_host.h"
#include "shell/rail.h"
#include "shell/shell.h"
#include "shell/toast_view.h"
#include "shell/window_channel.h"
#include "support/app_state_test_access.h"
#include "support/fixture_texts.h"
#include "support/view_fixture.h"
#include "ui/mini_player.h"
#include "ui/motion.h"
#include "ui/now_seg.h"
#include "ui/theme.h"
#include "ui/theme_shell_tokens.h"

namespace {

// The expected rectangles and probe points below are written for this size, so changing it means
// checking the literal coordinates too, such as the drag points and the logo pixels.
constexpr int kWidth = 1280;
constexpr int kHeight = 900;

// Compares channel by channel and ignores alpha, so a difference of 6 in red, green and blue at
// once still passes while 7 in one channel fails. The slack absorbs rounding from blending.
bool near(QRgb a, QColor b, int tolerance = 6)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance &&
           qAbs(qBlue(a) - b.blue()) <= tolerance;
}

// The colour a translucent tile shows over the window's background.
QColor over(QColor top)
{
    // Plain source-over blending on an opaque background: a white tile with alpha 0.1 over black
    // gives 0.1 in each channel, about 26 of 255.
    const QColor bottom = QColor::fromRgba(theme::P.bg);
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a), top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}

// Counts the paint events of one widget.
class PaintsOf : public QObject {
public:
    // The filter is tied to this object's lifetime, so a scope around it bounds the counting. Both
    // the widget and the counter must outlive it, since it keeps a bare pointer and a reference.
    PaintsOf(QWidget* widget, int& count) : widget_(widget), count_(count) { widget_->installEventFilter(this); }
    ~PaintsOf() override { widget_->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++count_;
        // Returning false passes the event on, so the widget still paints as usual while being
        // counted.
        return false;
    }

private:
    QWidget* widget_;
    int& count_;
};

}  // namespace

// The whole shell over the view fixture's state (its source has a home and
// a discover page, an account with a picture); animations run on a clock the
// test moves, clicks go through the window.
class TestShell : public QObject {
    Q_OBJECT

private:
    // Shared by all tests and not rewound between them, so only the time advanced within a test
    // has meaning.
    motion::ManualClock clock_;
    // Declared before window_ so that it is destroyed after it: members go in reverse order, and
    // the Shell in the window was built on this app's state.
    std::unique_ptr<FixtureApp> app_;
    std::unique_ptr<QWidget> window_;
    // Owned by window_ as its child widget. It is valid from make() until cleanup() drops the
    // window.
    Shell* shell_ = nullptr;
    QStringList channel_;

    // The first star opens the unique_ptr, the second asks the FixtureApp for its AppState. It
    // needs make() to have run.
    AppState& app() { return **app_; }

    void make(FixtureAccount account = FixtureAccount::signedIn)
    {
        app_ = std::make_unique<FixtureApp>(AppStateOptions{}, account);
        window_ = std::make_unique<QWidget>();
        window_->resize(kWidth, kHeight);
        // The root view's background under the shell.
        QPalette palette = window_->palette();
        // Pixel tests compare bare areas with theme::P.bg, so the window has to fill itself with
        // exactly that colour. Without autoFillBackground the palette entry would not be painted
        // for this child-bearing plain widget in a dependable way.
        palette.setColor(QPalette::Window, QColor::fromRgba(theme::P.bg));
        window_->setPalette(palette);
        window_->setAutoFillBackground(true);
        shell_ = new Shell(app(), window_.get());
        // No layout is involved: the Shell takes the window's rectangle once, which is why the
        // window is resized before this.
        shell_->setGeometry(window_->rect());
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // Delivers pending events such as posted notifications, layout requests and repaints. It does
    // not move clock_, so an animation that has just started is still at its first frame
    // afterwards.
    void settle() { QCoreApplication::processEvents(); }

    void step(int ms)
    {
        // Time moves in frames of 16 ms and is rounded up to a whole frame: step(200) makes 13
        // advances, 208 ms, while step(96) makes exactly 6. Widgets therefore see a run of ticks
        // and not one jump.
        for (int done = 0; done < ms; done += 16) clock_.advance(16);
        settle();
    }

    // Input sent to the QWindow is routed by Qt to whichever widget lies at that point, so
    // overlapping strips and pages are tested too. Input sent straight to a widget skips that. The
    // handle exists once the window has been shown.
    QWindow* handle() { return window_->windowHandle(); }

    void setQueue(bool on)
    {
        // Writes the queue fields directly instead of going through a playback command, so nothing
        // is announced by itself. The notifyListeners() call below is what makes the shell read
        // the new queue.
        AppStateTestAccess state(app());
        state.queue = on ? app_->fixture.entries({view_fixture::kLrcTrack}) : QList<data::Track>{};
        state.index = 0;
        app().notifyListeners(StateArea::queue);
    }

private slots:
    void init()
    {
        // Fixed to English because the tests compare visible text, such as the "Music Source"
        // tooltip.
        l10n::setL(l10n::l10nForTag(QStringLiteral("en")));
        motion::setClock(&clock_);
        channel_.clear();
        window_channel::setHandler([this](const QString& method) { channel_ << method; });
    }

    void cleanup()
    {
        // The window goes before the app so that no widget is left holding state that has been
        // destroyed.
        window_.reset();
        app_.reset();
        window_channel::setHandler({});
        // The toast state lives outside the shell and would carry its text into the next test,
        // whose switcher is expected to start without it. Clearing it here, with the window
        // already gone, animates nothing.
        misc::toast().show(QString());
        motion::setClock(nullptr);
    }

    // Qt Test pairs a function ending in _data with the one of the same name and runs that once
    // per row, with init() and cleanup() around each run. A string literal streamed into a row is
    // stored as a QString, matching the column type.
    void railButtonsGoWhereTheirTableSays_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("route");
        QTest::newRow("home") << "home"
                              << "/home";
        QTest::newRow("discover") << "compass"
                                  << "/discover";
        QTest::newRow("library") << "library"
                                 << "/library/albums";
        QTest::newRow("search") << "search"
                                << "/search";
        QTest::newRow("settings") << "gear"
                                  << "/settings";
    }

    void railButtonsGoWhereTheirTableSays()
    {
        QFETCH(QString, icon);
        QFETCH(QString, route);
        make();
        // Starts on a route that no row expects, so the path can only match if the click really
        // navigated.
        app().go(QStringLiteral("/profile"));
        settle();
        shell::NavBtn* button = shell_->rail()->button(icon);
        QVERIFY(button && button->isVisible());
        const QPoint centre = button->mapTo(window_.get(), button->rect().center());
        QTest::mouseClick(handle(), Qt::LeftButton, {}, centre);
        // The route changes within the click itself, while the button's active state is read only
        // after settle(), once the rail has heard of the change.
        QCOMPARE(app().path(), route);
        settle();
        QVERIFY(button->active());
        QCOMPARE(button->tooltip().value_or(QString()).isEmpty(), false);
        // A click is no drag of the window.
        QVERIFY(channel_.isEmpty());
    }

    void railLightsTheButtonOfTheRoute_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("lit");
        QTest::newRow("home") << "/home"
                              << "home";
        QTest::newRow("discover") << "/discover"
                                  << "compass";
        QTest::newRow("library tab") << "/library/songs"
                                     << "library";
        QTest::newRow("stored album") << "/album/xyz"
                                      << "library";
        QTest::newRow("album of a source") << "/album/@fixture/al-1"
                                           << "library";
        QTest::newRow("playlist of a source") << "/playlist/@fixture/pl-1"
                                              << "library";
        QTest::newRow("search") << "/search"
                                << "search";
        QTest::newRow("settings") << "/settings"
                                  << "gear";
        QTest::newRow("artist of a source") << "/artist/@fixture/ar-1"
                                            << "";
        QTest::newRow("profile") << "/profile"
                                 << "";
    }

    void railLightsTheButtonOfTheRoute()
    {
        QFETCH(QString, route);
        QFETCH(QString, lit);
        make();
        app().go(route);
        settle();
        // Lets the tile's colour fade end before the grab; a pixel taken half way would match
        // neither expected colour.
        step(200);
        const QImage shot = window_->grab().toImage();
        const QColor activeTile = over(theme::nav_btn::activeTile);
        for (shell::NavBtn* button : shell_->rail()->buttons()) {
            // Checks the buttons that should be dark as well as the lit one, so a button that
            // stays lit after a route change fails the row.
            const bool on = button->icon() == lit;
            QCOMPARE(button->active(), on);
            // The tile's edge, beside the icon.
            const QPoint probe = button->mapTo(window_.get(), QPoint(6, button->height() / 2));
            QVERIFY2(near(shot.pixel(probe), on ? activeTile : QColor::fromRgba(theme::P.bg)),
                     qPrintable(button->icon() + QStringLiteral(" ") + QColor(shot.pixel(probe)).name()));
        }
    }

    void railWithoutHomeAndDiscover()
    {
        make();
        app().setSource(QStringLiteral("local"));
        settle();
        Rail* rail = shell_->rail();
        QVERIFY(!rail->button(QStringLiteral("home"))->isVisible());
        QVERIFY(!rail->button(QStringLiteral("compass"))->isVisible());
        // Library follows the logo after its 36 px.
        QCOMPARE(rail->button(QStringLiteral("library"))->y(), rail->logo()->geometry().bottom() + 1 + 36);
        QCOMPARE(rail->logo()->geometry(), QRect(16, 92, 40, 40));
        // Settings and the source button stand at the bottom.
        const QRectF face = rail->avatar()->face().translated(rail->avatar()->pos());
        // face() is in the avatar's own coordinates and was moved into the rail's above. As a
        // QRectF its bottom is the true edge, so no + 1 is needed here: 900 - 24 = 876.
        QCOMPARE(face.bottom(), double(kHeight - 24));
        QCOMPARE(rail->button(QStringLiteral("gear"))->geometry().bottom() + 1, int(face.top()) - 12);
        // The local source's icon, no badge.
        QCOMPARE(rail->avatar()->source().id, QStringLiteral("local"));
        QVERIFY(rail->avatar()->avatarUrl().isEmpty());
    }

    void railWhilePluginsLoad()
    {
        make();
        AppStateTestAccess state(app());
        state.pluginsLoaded = false;
        // Mimics startup, when the chosen source's id is known but nothing has registered it yet.
        // The rail is expected to keep both buttons meanwhile, unlike with the local source, where
        // they are hidden.
        state._sourceId = QStringLiteral("not-yet-registered");
        app().notifyListeners(StateArea::sources);
        settle();
        QVERIFY(shell_->rail()->button(QStringLiteral("home"))->isVisible());
        QVERIFY(shell_->rail()->button(QStringLiteral("compass"))->isVisible());
    }

    void sourceButtonShowsTheAccount_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in: the picture with the source as badge") << true;
        QTest::newRow("signed out: the source icon") << false;
    }

    void sourceButtonShowsTheAccount()
    {
        QFETCH(bool, signedIn);
        make(signedIn ? FixtureAccount::signedIn : FixtureAccount::signedOut);
        shell::Avatar* avatar = shell_->rail()->avatar();
        // The source is the same in both rows; only the picture depends on the account.
        QCOMPARE(avatar->source().id, app_->fixture.sourceId());
        QCOMPARE(avatar->avatarUrl().isEmpty(), !signedIn);
        QCOMPARE(avatar->tooltip().value_or(QString()), QStringLiteral("Music Source"));
    }

    void coverFlowHidesRailAndStrip()
    {
        make();
        setQueue(true);
        app().go(QStringLiteral("/coverflow/albums"));
        settle();
        QVERIFY(shell_->coverFlow());
        QVERIFY(!shell_->rail()->isVisible());
        QVERIFY(!shell_->dragStrip()->isVisible());
        // With the rail gone the content starts at x 0 and spans the full window. The second half
        // of the test goes back to a library route to show that each of these changes is undone.
        QCOMPARE(shell_->bleedLeft()->geometry(), QRect(0, 0, kWidth, kHeight));
        QCOMPARE(shell_->pageHost()->geometry(), QRect(0, 0, kWidth, kHeight));
        QVERIFY(shell_->miniPlayer()->coverForm());
        QCOMPARE(shell_->miniPlayer()->geometry(),
                 QRect(0, kHeight - MiniPlayer::kHeight, kWidth, MiniPlayer::kHeight));
        // Nothing of the rail is drawn: no logo tile.
        step(400);
        QImage shot = window_->grab().toImage();
        // The point is the centre of the logo's rectangle, x 16 to 56 and y 92 to 132, so a rail
        // still being drawn would show its tile here.
        QVERIFY(!near(shot.pixel(36, 112), theme::rail::logoTile));

        app().go(QStringLiteral("/library/albums"));
        settle();
        QVERIFY(!shell_->coverFlow());
        QVERIFY(shell_->rail()->isVisible());
        QVERIFY(shell_->dragStrip()->isVisible());
        // The strip runs from x 168 to 1184, leaving 96 px free at the right, and is 72 px high.
        QCOMPARE(shell_->dragStrip()->geometry(), QRect(168, 0, kWidth - 168 - 96, 72));
        QCOMPARE(shell_->bleedLeft()->geometry(), QRect(72, 0, kWidth - 72, kHeight));
        QVERIFY(!shell_->miniPlayer()->coverForm());
        QCOMPARE(shell_->miniPlayer()->geometry(),
                 QRect(72, kHeight - MiniPlayer::kHeight, kWidth - 72, MiniPlayer::kHeight));
        step(400);
        shot = window_->grab().toImage();
        QVERIFY(near(shot.pixel(36, 100), theme::rail::logoTile));
    }

    void toastPlacement_data()
    {
        QTest::addColumn<bool>("nowPlaying");
        QTest::addColumn<bool>("queue");
        QTest::addColumn<bool>("coverFlow");
        // The distance from the window's bottom to the pill's lower edge; left is where the
        // toast's area begins. An open now-playing view decides both, whatever the queue or the
        // cover flow says: those rows all expect 116 and 0.
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("left");
        QTest::newRow("empty queue") << false << false << false << 32 << 72;
        QTest::newRow("queue: above the mini player") << false << true << false << 92 << 72;
        QTest::newRow("now playing") << true << true << false << 116 << 0;
        QTest::newRow("now playing, empty queue") << true << false << false << 116 << 0;
        QTest::newRow("cover flow with a queue") << false << true << true << 92 << 0;
        QTest::newRow("cover flow, now playing") << true << false << true << 116 << 0;
    }

    void toastPlacement()
    {
        QFETCH(bool, nowPlaying);
        QFETCH(bool, queue);
        QFETCH(bool, coverFlow);
        QFETCH(int, bottom);
        QFETCH(int, left);
        make();
        setQueue(queue);
        if (coverFlow) app().go(QStringLiteral("/coverflow/albums"));
        if (nowPlaying) app().openNowPlaying();
        settle();
        // The now-playing slide has to finish before the toast is shown, so that only the toast is
        // still moving during the next step.
        step(700);
        misc::showToast(QStringLiteral("Saved to your library"));
        step(250);
        ToastView* toast = shell_->toast();
        QCOMPARE(toast->geometry().left(), left);
        QCOMPARE(toast->geometry().right(), kWidth - 1);
        QCOMPARE(toast->geometry().bottom() + 1, kHeight - bottom);
        // The pill stands centred in that area with its bottom edge there.
        const QImage shot = window_->grab().toImage();
        // The pill is centred in the area right of the rail, not in the window: with left 72 the
        // centre is 72 + 604 = 676, with left 0 it is 640.
        const int centre = left + (kWidth - left) / 2;
        // Brackets the pill from both sides. For bottom 92 its lower edge is at y 808, so rows 804
        // and 776 must show the fill while 811 and 768 must not. Together they pin its position
        // and bound its height.
        QVERIFY(near(shot.pixel(centre, kHeight - bottom - 4), theme::toast::fill, 3));
        QVERIFY(near(shot.pixel(centre, kHeight - bottom - 32), theme::toast::fill, 3));
        QVERIFY(!near(shot.pixel(centre, kHeight - bottom + 3), theme::toast::fill, 3));
        QVERIFY(!near(shot.pixel(centre, kHeight - bottom - 40), theme::toast::fill, 3));
    }

    void toastComesInAndIsCutWhenLong()
    {
        make();
        const QSizeF layer(kWidth - 72, 76);
        // pillRect() is static and takes the layer's size, so the width limit can be checked
        // without showing anything. Two hundred wide letters must stop at exactly kMaxWidth, while
        // a short text keeps a narrow pill.
        QCOMPARE(ToastView::pillRect(QString(200, QLatin1Char('W')), layer).width(), ToastView::kMaxWidth);
        QVERIFY(ToastView::pillRect(QStringLiteral("Hi"), layer).width() < 100);
        misc::showToast(QStringLiteral("Hi"));
        step(96);
        // Half way: the new pill rises from below and fades in.
        const QList<motion::KeyedSwitcher::Shown> shown = shell_->toast()->switcher().shown(layer);
        // Two entries are present during the change, and the incoming one is last. Its positive y
        // offset means below its resting place, as y grows downwards.
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown.last().look.offset.y() > 0 && shown.last().look.offset.y() < ToastView::kHeight / 2);
        QVERIFY(shown.last().look.opacity > 0.3 && shown.last().look.opacity < 0.7);
        step(200);
        // By now 304 ms have passed since the toast was shown, and just the new entry is left.
        QCOMPARE(shell_->toast()->switcher().entryCount(), 1);
        // The layer lets the pointer through.
        QVERIFY(shell_->toast()->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void nowPlayingSlidesUpAndBackFromWhereItStands()
    {
        make();
        NowPlayingHost* host = shell_->nowPlaying();
        QVERIFY(host->isHidden() && !host->page());
        app().openNowPlaying();
        settle();
        QVERIFY(host->isVisible() && host->page());
        // The clock has not moved since opening, so the page still stands a full window height
        // down, just out of sight.
        QCOMPARE(host->page()->y(), kHeight);
        step(208);
        const double opening = host->value();
        QVERIFY(opening > 0.3 && opening < 0.45);
        QVERIFY(host->page()->y() > 0 && host->page()->y() < kHeight);
        // Closing mid-way turns back from where it stands.
        app().closeNowPlaying();
        settle();
        QCOMPARE(host->direction(), -1);
        // An exact comparison works because no time has passed since the value was read. An
        // animation restarted from the fully open end would jump to 1 here.
        QCOMPARE(host->value(), opening);
        step(96);
        QVERIFY(host->value() < opening);
        step(400);
        QCOMPARE(host->value(), 0.0);
        QVERIFY(host->isHidden());
        // Hiding and letting go of the page are not required to coincide, so this keeps the event
        // loop running until the page is gone.
        QTRY_VERIFY(!host->page());

        // Fully open the page covers the window and takes the keys: Escape closes it.
        app().openNowPlaying();
        settle();
        step(600);
        QCOMPARE(host->value(), 1.0);
        QCOMPARE(host->page()->geometry(), QRect(0, 0, kWidth, kHeight));
        QVERIFY(host->page()->hasFocus());
        // What changes under it is not painted.
        {
            // The counter sits in its own block so the filter is removed before Escape closes the
            // view and the page beneath may paint again.
            QWidget* under = shell_->pageHost()->currentPage();
            QVERIFY(under && under->isVisible());
            int paints = 0;
            PaintsOf counter(under, paints);
            under->update();
            // Waits in real time, not on clock_, to give the requested repaint a chance to arrive;
            // checking at once would pass even if a paint were pending.
            QTest::qWait(50);
            QCOMPARE(paints, 0);
        }
        QTest::keyClick(host->page(), Qt::Key_Escape);
        QVERIFY(!app().nowPlayingOpen());
    }

    void miniPlayerOpensTheViewAndItsCollapseButtonClosesIt()
    {
        make();
        setQueue(true);
        settle();
        NowPlayingHost* host = shell_->nowPlaying();
        // The mini player may need more than one round of events to take up the queue, so the
        // click waits until it has something to show.
        QTRY_VERIFY(!shell_->miniPlayer()->empty());
        shell::NowSeg* now = shell_->miniPlayer()->nowSeg();
        QTest::mouseClick(now, Qt::LeftButton, {}, QPoint(20, now->height() / 2));
        QVERIFY(app().nowPlayingOpen());
        settle();
        step(600);
        auto* page = qobject_cast<now_playing::NowPlayingPage*>(host->page());
        QVERIFY(page);
        QCOMPARE(page->geometry(), QRect(0, 0, kWidth, kHeight));
        // The page is seen over the window: its transport block's white in the bottom bar.
        const QWidget* block = page->bottomBar()->controls();
        // Probes 4 px inside the block's left edge at half its height and demands pure white with
        // no tolerance.
        const QPoint blockAt = block->mapTo(window_.get(), QPoint(4, block->height() / 2));
        QCOMPARE(window_->grab().toImage().pixelColor(blockAt), QColor(Qt::white));
        // The drag strip runs across the top, above the cover and under the tab bar.
        QVERIFY(page->findChild<DragWindow*>());
        QCOMPARE(page->findChild<DragWindow*>()->geometry(), QRect(0, 0, kWidth, 80));

        now_playing::CoverSeg* collapse = page->bottomBar()->collapse();
        // Sent straight to the segment, in its own coordinates, so this checks its click action
        // and not what lies over it.
        QTest::mouseClick(collapse, Qt::LeftButton, {}, QPoint(29, 36));
        QVERIFY(!app().nowPlayingOpen());
        settle();
        step(500);
        QVERIFY(host->isHidden());
        QTRY_VERIFY(!host->page());
    }

    void clickUnderTheDragStripReachesThePage()
    {
        make();
        // A control of the page beneath the strip.
        auto* button = new Tap(shell_->pageHost()->currentPage());
        // The page is already visible, and Qt does not show children added afterwards by
        // themselves, hence the show() below.
        button->setGeometry(300, 20, 60, 30);
        int taps = 0;
        button->setOnTap([&] { ++taps; });
        button->show();
        const QPoint at = button->mapTo(window_.get(), QPoint(30, 15));
        // Guards the test itself: if the layout moved the point out of the strip, the tap would
        // succeed without proving anything.
        QVERIFY(shell_->dragStrip()->geometry().contains(at));
        QTest::mouseClick(handle(), Qt::LeftButton, {}, at);
        QCOMPARE(taps, 1);
        QVERIFY(channel_.isEmpty());
    }

    void dragStripsAskTheWindowChannel_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QStringList>("dragged");
        // The points rely on the layout at 1280 by 900: (700, 30) is inside the 72 px strip, (700,
        // 300) is below it, and x 36 is the middle of the 72 px rail.
        QTest::newRow("top strip") << QPoint(700, 30) << QStringList{DragWindow::kStartDrag};
        QTest::newRow("empty part of the rail") << QPoint(36, 500) << QStringList{DragWindow::kStartDrag};
        QTest::newRow("rail button") << QPoint(36, 192) << QStringList{};
        QTest::newRow("page below the strip") << QPoint(700, 300) << QStringList{};
    }

    void dragStripsAskTheWindowChannel()
    {
        QFETCH(QPoint, at);
        QFETCH(QStringList, dragged);
        make();
        QTest::mousePress(handle(), Qt::LeftButton, {}, at);
        // Two moves follow one press, yet a single kStartDrag is expected: one gesture may ask for
        // the drag only once.
        QTest::mouseMove(handle(), at + QPoint(30, 8));
        QTest::mouseMove(handle(), at + QPoint(60, 16));
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, at + QPoint(60, 16));
        QCOMPARE(channel_, dragged);
        // Forgets the drag so the double click is judged alone. It involves no movement, so a
        // strip should answer with kZoom and nothing else.
        channel_.clear();
        QTest::mouseDClick(handle(), Qt::LeftButton, {}, at);
        QCOMPARE(channel_, dragged.isEmpty() ? QStringList{} : QStringList{DragWindow::kZoom});
    }

    void unansweredChannelIsDropped()
    {
        make();
        window_channel::setHandler({});
        // Confirms first that invoking the channel really throws without a handler. The gestures
        // after it then show that the strip keeps that exception from escaping into Qt's event
        // delivery.
        QVERIFY_THROWS_EXCEPTION(window_channel::MissingHandler, window_channel::invoke(DragWindow::kStartDrag));
        QTest::mousePress(handle(), Qt::LeftButton, {}, QPoint(700, 30));
        QTest::mouseMove(handle(), QPoint(760, 40));
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, QPoint(760, 40));
        QTest::mouseDClick(handle(), Qt::LeftButton, {}, QPoint(700, 30));
        QVERIFY(window_->isVisible());
    }
};

// Supplies main() with an application object for the widgets and runs the private slots as tests.
// The include after it brings in the meta-object code, needed because a Q_OBJECT class is defined
// in a .cpp file.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
