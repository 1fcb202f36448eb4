#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QThreadPool>
#include <QWheelEvent>
#include <cmath>

#include "pages/now_playing/lyric_column.h"
#include "pages/now_playing/lyric_heights.h"
#include "pages/now_playing/lyric_text.h"
#include "pages/now_playing/lyrics.h"
#include "pages/now_playing/lyrics_state.h"
#include "pages/now_playing/scroll_input.h"
#include "pages/now_playing/theme_lyrics_tokens.h"
#include "support/app_state_test_access.h"
#include "support/engine_double.h"
#include "support/fixture_texts.h"
#include "support/view_fixture.h"
#include "ui/fonts.h"
#include "ui/motion.h"

// Named one by one: the tests of an area are compiled together, and a whole
// namespace taken in here would reach into the files after this one.
using now_playing::_heights;
using now_playing::heightKey;
using now_playing::kHeightCacheCapacity;
using now_playing::kWheelLinePixels;
using now_playing::LyricColumn;
using now_playing::LyricRow;
using now_playing::LyricsState;
using now_playing::LyricText;
using now_playing::mainStyle;
using now_playing::measure;
using now_playing::ScrollInput;
using now_playing::scrollInputOf;
using namespace std::chrono_literals;
using view_fixture::kLrcTrack;

namespace {

constexpr int kPaneWidth = 780;
constexpr int kPaneHeight = 558;
// The fixture's LRC lines start half a second in, two seconds apart.
double lineStart(int i) { return 0.5 + 2.0 * i; }

// A lyric far longer than a song's, timed as the fixture's, every other line
// translated.
constexpr int kLongLyricLines = 100000;
QList<data::LyricLine> longLyric()
{
    QList<data::LyricLine> lines;
    lines.reserve(kLongLyricLines);
    for (int i = 0; i < kLongLyricLines; ++i)
        lines << data::LyricLine{QStringLiteral("Line %1 of the tide").arg(i),
                                 i % 2 ? QString() : QStringLiteral("第%1行").arg(i), qint64(lineStart(i) * 1000)};
    return lines;
}

// Counts the paint events of a widget.
class PaintSpy : public QObject {
public:
    PaintSpy(QWidget* widget, int& count) : widget_(widget), count_(count) { widget->installEventFilter(this); }
    ~PaintSpy() override
    {
        if (widget_) widget_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++count_;
        return false;
    }

private:
    QPointer<QWidget> widget_;
    int& count_;
};

QWheelEvent wheelEvent(QPointF at, QPoint angleDelta, QPoint pixelDelta = {}, Qt::ScrollPhase phase = Qt::NoScrollPhase)
{
    return QWheelEvent(at, at, pixelDelta, angleDelta, Qt::NoButton, Qt::NoModifier, phase, false);
}

int maxLuminance(const QImage& image, const QRect& area)
{
    int best = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) best = std::max(best, qGray(image.pixel(x, y)));
    return best;
}

}  // namespace

// The lyric pane over a state with the view fixture's source and an engine
// double; animations, the resume wait and flings run on a clock the test moves.
class TestLyrics : public QObject {
    Q_OBJECT

private:
    motion::ManualClock clock_;
    EngineSlot slot_;
    std::unique_ptr<FixtureApp> f_;
    std::unique_ptr<QWidget> window_;
    now_playing::Lyrics* pane_ = nullptr;

    AppState& app() { return **f_; }

    void play(const QString& trackId)
    {
        app().playList(f_->fixture.entries({trackId}));
        QVERIFY(QTest::qWaitFor([&] { return !app().lyricsLoading(); }, 5000));
    }

    void show()
    {
        window_ = std::make_unique<QWidget>();
        window_->setAutoFillBackground(true);
        QPalette palette = window_->palette();
        palette.setColor(QPalette::Window, Qt::black);
        window_->setPalette(palette);
        window_->resize(kPaneWidth + 40, kPaneHeight + 40);
        pane_ = new now_playing::Lyrics(app(), window_.get());
        pane_->setGeometry(20, 20, kPaneWidth, kPaneHeight);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // The LRC track playing at a position, the pane shown and settled.
    void showLrcAt(double seconds)
    {
        play(kLrcTrack);
        app().setPosition(seconds);
        show();
        QTRY_COMPARE(pane_->rowCount(), 10);
        settle();
    }

    void setLines(const QList<data::LyricLine>& lines)
    {
        AppStateTestAccess(app()).loadedLyrics = lines;
        AppStateTestAccess(app()).lyricsKey = app().track().key();
        app().notifyListeners(StateArea::lyrics);
    }

    void settle()
    {
        for (int i = 0; i < 400 && pane_->ticking(); ++i) clock_.advance(motion::Ticker::kFrameMs);
        QVERIFY(!pane_->ticking());
    }

    double anchor() const { return 0.3 * kPaneHeight; }
    double top(qsizetype i) const { return pane_->rowRect(i).top(); }
    double opacity(qsizetype i) const { return pane_->row(i).opacity.at(clock_.nowMs()); }
    // Far down a long column the tops are sums of millions of pixels: equal
    // to well within a pixel's millionth.
    bool atTheAnchor(qsizetype i) const { return std::abs(top(i) - anchor()) < 1e-6; }
    double emphasis(qsizetype i) const { return pane_->row(i).emphasis.at(clock_.nowMs()); }

    void wheel(int angle)
    {
        const QPointF at(300, 300);
        QWheelEvent event = wheelEvent(at, QPoint(0, angle));
        QApplication::sendEvent(pane_, &event);
    }

    void pan(int pixels, Qt::ScrollPhase phase = Qt::ScrollUpdate)
    {
        const QPointF at(300, 300);
        QWheelEvent event = wheelEvent(at, QPoint(0, pixels), QPoint(0, pixels), phase);
        QApplication::sendEvent(pane_, &event);
    }

private slots:
    void initTestCase() { theme::loadFonts(); }

    void init()
    {
        motion::setClock(&clock_);
        AppStateOptions options;
        options.makeEngine = slot_.factory();
        options.streamDelay = 0ms;
        f_ = std::make_unique<FixtureApp>(std::move(options));
    }

    void cleanup()
    {
        window_.reset();
        pane_ = nullptr;
        f_.reset();
        motion::setClock(nullptr);
    }

    void currentLineFollowsThePosition_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("index");
        QTest::newRow("before the first line") << 0.2 << 0;
        QTest::newRow("first line") << lineStart(0) << 0;
        QTest::newRow("third line") << lineStart(2) + 0.3 << 2;
        QTest::newRow("last line") << 30.0 << 9;
    }
    void currentLineFollowsThePosition()
    {
        QFETCH(double, position);
        QFETCH(int, index);
        showLrcAt(1.0);
        app().setPosition(position);
        QCOMPARE(pane_->index(), index);
        if (index != 0) {
            // The lines glide there on the spring: moving, not yet in place.
            QVERIFY(pane_->ticking());
            clock_.advance(200);
            QVERIFY(std::abs(top(index) - anchor()) > 1);
        }
        clock_.advance(theme::lyrics::followMs);
        settle();
        QCOMPARE(top(index), anchor());
        QCOMPARE(emphasis(index), 1.0);
        QCOMPARE(pane_->rowRect(index).height(), LyricColumn(app().lyricLines()).heightOf(index, index));
        // Lines fade with their distance from the current one.
        const double fades[] = {1.0, 0.5, 0.3, 0.18, 0.18};
        for (int d = 0; d < 5; ++d) {
            const int i = index + d <= 9 ? index + d : index - d;
            if (i < 0 || i > 9) continue;
            QCOMPARE(opacity(i), fades[d]);
            if (d > 0) QCOMPARE(emphasis(i), 0.0);
        }
        // What is seen: the current line bright at the anchor, far lines dim.
        const QImage shot = window_->grab().toImage();
        const QRect current = pane_->rowRect(index).toAlignedRect().translated(pane_->pos());
        QVERIFY(maxLuminance(shot, current) > 200);
        const int far = index + 3 <= 9 ? index + 3 : index - 3;
        const QRect dim = pane_->rowRect(far).toAlignedRect();
        if (dim.top() > kPaneHeight * 0.1 && dim.top() < kPaneHeight * 0.8) {
            const int seen = maxLuminance(shot, dim.translated(pane_->pos()));
            QVERIFY2(seen > 10 && seen < 70, qPrintable(QString::number(seen)));
        }
    }

    void linesAreMeasuredOnceAndCachedWithinBounds()
    {
        const QString text = QStringLiteral("Once %1").arg(QCoreApplication::applicationPid());
        QCOMPARE(heightKey(text, 40, 900, theme::F::wide, 1.1), QStringLiteral("40.0|900|wide|1.1|") + text);
        QCOMPARE(heightKey(text, 18, 700, theme::F::body, 1.3), QStringLiteral("18.0|700|body|1.3|") + text);

        const qsizetype before = _heights().size();
        const double h = measure(text, 40, 900, theme::F::wide, 1.1);
        QCOMPARE(h, 44.0);
        QCOMPARE(measure(text, 40, 900, theme::F::wide, 1.1), h);
        QCOMPARE(_heights().size(), before + 1);
        // Wrapped at the column width, with the line height of the style.
        const QString long_ = QString(QStringLiteral("Lanterns drift across the harbour ")).repeated(3);
        QCOMPARE(measure(long_, 40, 900, theme::F::wide, 1.1), 44.0 * LyricText(long_, mainStyle()).lineCount());
        QVERIFY(LyricText(long_, mainStyle()).lineCount() > 1);

        // A full cache is emptied before the next new text is stored.
        int computed = 0;
        for (int i = 0; _heights().size() < kHeightCacheCapacity; ++i)
            _heights().putIfAbsent(QStringLiteral("filler %1").arg(i), [&] { return double(++computed); });
        QCOMPARE(_heights().size(), qsizetype(kHeightCacheCapacity));
        QVERIFY(_heights().contains(heightKey(text, 40, 900, theme::F::wide, 1.1)));
        measure(QStringLiteral("One more"), 40, 900, theme::F::wide, 1.1);
        QCOMPARE(_heights().size(), 1);
        QVERIFY(!_heights().contains(heightKey(text, 40, 900, theme::F::wide, 1.1)));
        // Every other text is measured again when next needed.
        computed = 0;
        _heights().putIfAbsent(QStringLiteral("filler 0"), [&] { return double(++computed); });
        QCOMPARE(computed, 1);
    }

    void positionTicksMeasureNothingNew()
    {
        showLrcAt(1.0);
        // A line with a translation keeps two keys.
        const LyricColumn column(app().lyricLines());
        QVERIFY(column.at(0).translation);
        const QList<QString> keys = _heights().keys();
        const int rebuilds = pane_->rebuilds();
        for (int i = 1; i < 10; ++i) app().setPosition(lineStart(i));
        QCOMPARE(pane_->rebuilds(), rebuilds + 9);
        QCOMPARE(_heights().keys(), keys);
    }

    void rowHeightsFollowTheCurrentLine()
    {
        const LyricColumn column(QList<LyricColumn::Measured>{{40, 20}, {40, std::nullopt}});
        QCOMPARE(column.heightOf(0, 0), 40.0 + 8 + 20);
        QCOMPARE(column.heightOf(0, 1), 40 * 0.55 + 8 + 20 * 0.8);
        QCOMPARE(column.heightOf(1, 1), 40.0);
        QCOMPARE(column.topsFor(0), (QList<double>{0, 40 + 8 + 20 + 34}));
        QCOMPARE(column.topsFor(-1), (QList<double>{0, 22 + 8 + 16 + 34}));
    }

    // A line's top and the lines in a band come without walking the column.
    void linesAreFoundByTheirPlace_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // Four lines of 40 px (22 at rest), the second with a 20 px
        // translation (16 at rest): flat tops 0, 56, 136, 192.
        QTest::newRow("all of it") << -1 << -100.0 << 1000.0 << 0 << 3;
        QTest::newRow("above the column") << -1 << -100.0 << -1.0 << 0 << -1;
        QTest::newRow("below the column") << -1 << 300.0 << 400.0 << 4 << 3;
        QTest::newRow("a gap between two lines") << -1 << 30.0 << 50.0 << 1 << 0;
        QTest::newRow("touching a line's bottom") << -1 << 22.0 << 50.0 << 0 << 0;
        QTest::newRow("touching a line's top") << -1 << 30.0 << 56.0 << 1 << 1;
        QTest::newRow("the middle two") << -1 << 60.0 << 150.0 << 1 << 2;
        // The second line enlarged to 68 px pushes the lines below it down by 22.
        QTest::newRow("below an enlarged line") << 1 << 140.0 << 150.0 << 2 << 1;
        QTest::newRow("the enlarged line's bottom") << 1 << 120.0 << 130.0 << 1 << 1;
    }
    void linesAreFoundByTheirPlace()
    {
        QFETCH(int, current);
        QFETCH(double, top);
        QFETCH(double, bottom);
        QFETCH(int, first);
        QFETCH(int, last);
        const LyricColumn column(
            QList<LyricColumn::Measured>{{40, std::nullopt}, {40, 20}, {40, std::nullopt}, {40, std::nullopt}});
        const QList<double> tops = column.topsFor(current);
        for (qsizetype i = 0; i < column.size(); ++i) QCOMPARE(column.topOf(i, current), tops.at(i));
        QCOMPARE(column.lastFlatTop(), 192.0);
        QCOMPARE(column.linesWithin(top, bottom, current), (std::pair<qsizetype, qsizetype>(first, last)));
    }

    // A long lyric is measured on the pool, to the heights the pane measures
    // a song's with.
    void aLongLyricIsMeasuredAsASongIs()
    {
        QList<data::LyricLine> lines = longLyric().mid(0, 40);
        lines << data::LyricLine{QString(QStringLiteral("Lanterns drift across the harbour ")).repeated(4),
                                 QStringLiteral("灯笼飘过港口").repeated(30), 0};
        const LyricColumn apart = LyricColumn::measuredApart(lines);
        const LyricColumn here(lines);
        QCOMPARE(apart.size(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QCOMPARE(apart.at(i).main, here.at(i).main);
            QCOMPARE(apart.at(i).translation, here.at(i).translation);
        }
        QVERIFY(apart.at(40).main > 44);
        QVERIFY(*apart.at(40).translation > 24);
    }

    // A long lyric replaced while it is measured is never shown, and its
    // measuring stops.
    void aLyricReplacedWhileMeasuredNeverShows()
    {
        const QList<data::LyricLine> lines = longLyric();
        const std::atomic_bool stopped = true;
        const LyricColumn dropped = LyricColumn::measuredApart(lines, &stopped);
        QCOMPARE(dropped.size(), lines.size());
        QCOMPARE(dropped.at(0).main, 0.0);
        QCOMPARE(dropped.at(lines.size() - 1).main, 0.0);

        play(kLrcTrack);
        show();
        QTRY_COMPARE(pane_->rowCount(), 10);
        setLines(lines);
        QTRY_COMPARE(pane_->rowCount(), 0);
        setLines({{QStringLiteral("Only line"), QString(), 0}});
        QTRY_COMPARE(pane_->rowCount(), 1);
        // Whatever the long lyric's measuring hands back comes too late.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        QCoreApplication::processEvents();
        QCOMPARE(pane_->rowCount(), 1);
        settle();
        QVERIFY(atTheAnchor(0));
    }

    // The pane keeps rows only for the lines near the view, however long the
    // lyric, and still follows, seeks and scrolls over all of it.
    void aLongLyricKeepsRowsOnlyNearTheView()
    {
        QList<data::LyricLine> lines = longLyric();
        QList<data::Track> entries = f_->fixture.entries({kLrcTrack});
        entries.first().seconds = qint64(lineStart(kLongLyricLines)) + 10;
        app().playList(entries);
        QVERIFY(QTest::qWaitFor([&] { return !app().lyricsLoading(); }, 5000));
        app().setPosition(lineStart(3));
        show();
        setLines(lines);
        QTRY_COMPARE_WITH_TIMEOUT(pane_->rowCount(), kLongLyricLines, 60000);
        settle();
        // No more rows than lines fit, at the least height a line can have,
        // in the band from a pane's height above the view to one below it.
        const qsizetype band = qsizetype(3 * kPaneHeight / LyricColumn::kGap) + 2;
        QVERIFY2(pane_->builtRows() <= band, qPrintable(QString::number(pane_->builtRows())));
        QVERIFY(atTheAnchor(3));

        // A hundred lines on: every line between glides through the view on
        // the way, and lets go of its row once it rests away from it.
        app().setPosition(lineStart(103));
        QVERIFY(pane_->hasRow(50));
        clock_.advance(theme::lyrics::followMs);
        settle();
        QVERIFY(!pane_->hasRow(50));
        QVERIFY(atTheAnchor(103));
        QVERIFY(pane_->builtRows() <= band);

        // Far down: the lines there glide in, those that were shown leave,
        // and the lines between, which would cross the view within a frame,
        // get no row.
        app().setPosition(lineStart(60000));
        QVERIFY(!pane_->hasRow(30000));
        QCOMPARE(pane_->index(), 60000);
        QVERIFY(pane_->builtRows() <= 2 * band);
        clock_.advance(theme::lyrics::followMs);
        settle();
        QVERIFY2(pane_->builtRows() <= band, qPrintable(QString::number(pane_->builtRows())));
        QVERIFY(atTheAnchor(60000));
        QCOMPARE(emphasis(60000), 1.0);
        QCOMPARE(opacity(60001), 0.5);
        QVERIFY(!pane_->hasRow(3));
        const QImage shot = window_->grab().toImage();
        QVERIFY(maxLuminance(shot, pane_->rowRect(60000).toAlignedRect().translated(pane_->pos())) > 200);

        // A line tapped below seeks to it.
        QTRY_VERIFY(internals(app()).player._engineOnTrack());
        const QPoint at = pane_->rowRect(60004).center().toPoint();
        QVERIFY(pane_->rect().contains(at));
        QTest::mouseClick(pane_, Qt::LeftButton, {}, at);
        QCOMPARE(app().position(), lineStart(60004));
        QCOMPARE(pane_->index(), 60004);
        clock_.advance(theme::lyrics::followMs);
        settle();
        QVERIFY(atTheAnchor(60004));
        QVERIFY(pane_->builtRows() <= band);

        // Scrolled by hand to the very end: the last line stops at the anchor.
        pane_->state().wheelStep(1e9);
        clock_.advance(theme::lyrics::manualEnterMs);
        settle();
        QVERIFY(atTheAnchor(kLongLyricLines - 1));
        QVERIFY(pane_->builtRows() <= band);
    }

    void wheelStopsFollowingAndResumesThreeSecondsLater()
    {
        showLrcAt(lineStart(2));
        const double start = pane_->bounds().anchor;
        QCOMPARE(top(2), start);
        // One notch down: three lines of 20 px, times 2.5.
        wheel(-120);
        QVERIFY(pane_->state().manual());
        QVERIFY(pane_->state().wheel());
        const double step = 2.5 * QApplication::wheelScrollLines() * kWheelLinePixels;
        clock_.advance(theme::lyrics::manualEnterMs);
        settle();
        // The playing line shrank to the rest scale where it stood, then moved up by the step.
        QCOMPARE(top(2), anchor() - step);
        QCOMPARE(emphasis(2), 0.0);
        QCOMPARE(opacity(2), 1.0);
        QCOMPARE(opacity(3), 0.45);
        QCOMPARE(opacity(6), 0.45);

        // Playback goes on without moving the column.
        app().setPosition(lineStart(3));
        settle();
        QCOMPARE(top(2), anchor() - step);
        QCOMPARE(opacity(3), 1.0);

        // A second notch glides in 90 ms.
        wheel(-120);
        clock_.advance(45);
        QVERIFY(top(2) < anchor() - step && top(2) > anchor() - 2 * step);
        clock_.advance(45);
        QCOMPARE(top(2), anchor() - 2 * step);

        clock_.advance(LyricsState::kResumeMs - 91);
        QVERIFY(pane_->state().manual());
        clock_.advance(1);
        QVERIFY(!pane_->state().manual());
        clock_.advance(theme::lyrics::followMs);
        settle();
        QCOMPARE(top(3), anchor());
        QCOMPARE(emphasis(3), 1.0);
    }

    void wheelDeltaScalesAndClampsToTheBounds_data()
    {
        QTest::addColumn<double>("dy");
        QTest::addColumn<QString>("where");
        QTest::newRow("100 scrolls 250") << 100.0 << "step";
        QTest::newRow("far up stops with the first line below the top") << -10000.0 << "lower";
        QTest::newRow("far down stops with the last line at the anchor") << 10000.0 << "upper";
    }
    void wheelDeltaScalesAndClampsToTheBounds()
    {
        QFETCH(double, dy);
        QFETCH(QString, where);
        showLrcAt(lineStart(3));
        pane_->state().wheelStep(dy);
        clock_.advance(theme::lyrics::manualEnterMs);
        settle();
        if (where == QLatin1String("step")) {
            QCOMPARE(top(3), anchor() - 250);
        } else if (where == QLatin1String("lower")) {
            QCOMPARE(top(0), 0.08 * kPaneHeight + 24);
        } else {
            QCOMPARE(top(9), anchor());
        }
    }

    void shortColumnCannotBeScrolled()
    {
        play(kLrcTrack);
        show();
        setLines({{QStringLiteral("Only line"), QString(), 0}});
        QTRY_COMPARE(pane_->rowCount(), 1);
        settle();
        QCOMPARE(pane_->bounds().upper, pane_->bounds().lower);
        pane_->state().wheelStep(100);
        clock_.advance(theme::lyrics::manualEnterMs);
        QCOMPARE(top(0), 0.08 * kPaneHeight + 24);
        pane_->state().wheelStep(-100);
        clock_.advance(theme::lyrics::manualEnterMs);
        QCOMPARE(top(0), 0.08 * kPaneHeight + 24);
    }

    void trackpadPanScrollsAndFlingDecays()
    {
        showLrcAt(lineStart(2));
        pan(0, Qt::ScrollBegin);
        QVERIFY(!pane_->state().manual());
        // Ten pixels down scrolls by -20.
        pan(10);
        QVERIFY(pane_->state().manual());
        QVERIFY(!pane_->state().wheel());
        const QList<double> flat = LyricColumn(app().lyricLines()).topsFor(-1);
        const double start = pane_->state().manualOffset();
        QCOMPARE(start, flat.at(2) - anchor() - 20);
        // Fingers moving up 5 px a frame, then let go.
        for (int i = 0; i < 6; ++i) {
            clock_.advance(16);
            pan(-5);
        }
        const double released = pane_->state().manualOffset();
        QCOMPARE(released, start + 6 * 10);
        pan(0, Qt::ScrollEnd);
        QVERIFY(pane_->state().flinging());
        QVERIFY(pane_->ticking());

        // The column coasts on, slower every frame, and stops by itself.
        double last = released;
        double lastStep = 1e9;
        int frames = 0;
        while (pane_->state().flinging() && frames < 1000) {
            clock_.advance(motion::Ticker::kFrameMs);
            const double now = pane_->state().manualOffset();
            QVERIFY(now > last);
            QVERIFY(now - last <= lastStep + 1e-9);
            lastStep = now - last;
            last = now;
            ++frames;
        }
        QVERIFY(!pane_->state().flinging());
        QVERIFY(frames > 10);
        // Velocity ~625 px/s under a drag of 0.03: about 178 px in all.
        QVERIFY2(last - released > 150 && last - released < 200, qPrintable(QString::number(last - released)));
        QVERIFY(pane_->state().resumePending());
        // Past the first 520 ms the lines jump with the offset: they stand on the flat column.
        QCOMPARE(top(2), flat.at(2) - last);
        clock_.advance(LyricsState::kResumeMs - 1);
        QVERIFY(pane_->state().manual());
        clock_.advance(1);
        QVERIFY(!pane_->state().manual());
    }

    void panEndFlingsOnlyWhenRecentAndFast_data()
    {
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<bool>("flings");
        QTest::newRow("fast, ended at once") << 0 << 300.0 << true;
        QTest::newRow("fast, ended 80 ms later") << 80 << 300.0 << true;
        QTest::newRow("fast, ended 81 ms later") << 81 << 300.0 << false;
        QTest::newRow("79 px/s") << 0 << 79.0 << false;
        QTest::newRow("81 px/s") << 0 << 81.0 << true;
    }
    void panEndFlingsOnlyWhenRecentAndFast()
    {
        QFETCH(int, gapMs);
        QFETCH(double, velocity);
        QFETCH(bool, flings);
        showLrcAt(lineStart(2));
        LyricsState& state = pane_->state();
        // The first step gives no sample; the second, 10 ms later, is smoothed to 60 % of its speed.
        state._pan(0);
        clock_.advance(10);
        state._pan(velocity / 0.6 * 0.01);
        QVERIFY(std::abs(state.velocity() - velocity) < 1e-6);
        clock_.advance(gapMs);
        state._panEnd();
        QCOMPARE(state.flinging(), flings);
    }

    void tapOnADimLineSeeksAndFollowsAtOnce()
    {
        showLrcAt(lineStart(1));
        QTRY_VERIFY(internals(app()).player._engineOnTrack());
        wheel(-120);
        clock_.advance(theme::lyrics::manualEnterMs);
        settle();
        QVERIFY(pane_->state().manual());

        // Hovering a dim line lifts it to 0.75 and shows the click cursor.
        const QPoint at = pane_->rowRect(5).center().toPoint();
        QTest::mouseMove(pane_, at);
        QTRY_VERIFY(pane_->cursor().shape() == Qt::PointingHandCursor);
        clock_.advance(theme::lyrics::opacityMs);
        QCOMPARE(opacity(5), 0.75);
        QCOMPARE(opacity(4), 0.45);

        QTest::mouseClick(pane_, Qt::LeftButton, {}, at);
        QVERIFY(!pane_->state().manual());
        QVERIFY(!pane_->state().resumePending());
        QCOMPARE(app().position(), lineStart(5));
        QTRY_VERIFY(slot_.engine->callsOf(QStringLiteral("seek")).contains(QStringLiteral("seek 10500")));
        QCOMPARE(pane_->index(), 5);
        clock_.advance(theme::lyrics::followMs);
        settle();
        QCOMPARE(top(5), anchor());
        QCOMPARE(emphasis(5), 1.0);
    }

    void clicksBesideTheLinesDoNothing()
    {
        showLrcAt(lineStart(1));
        QTRY_VERIFY(internals(app()).player._engineOnTrack());
        const QRectF line = pane_->rowRect(3);
        // In the gap under a line, and right of the column.
        QTest::mouseClick(pane_, Qt::LeftButton, {}, QPoint(100, int(line.bottom() + 10)));
        QTest::mouseClick(pane_, Qt::LeftButton, {}, QPoint(kPaneWidth - 5, int(line.center().y())));
        QCOMPARE(app().position(), lineStart(1));
        QVERIFY(slot_.engine->callsOf(QStringLiteral("seek")).isEmpty());
    }

    void emptyAndUntimedLyricsDrawNothing_data()
    {
        QTest::addColumn<QString>("trackId");
        QTest::addColumn<int>("rows");
        QTest::newRow("plain text without time stamps") << view_fixture::kPlainLyricsTrack << 0;
        QTest::newRow("no lyrics") << QStringLiteral("tr-harbour-4") << 0;
        QTest::newRow("timed words follow line by line") << view_fixture::kWordTimedTrack << 8;
    }
    void emptyAndUntimedLyricsDrawNothing()
    {
        QFETCH(QString, trackId);
        QFETCH(int, rows);
        play(trackId);
        show();
        QTRY_COMPARE(pane_->rowCount(), rows);
        const QImage shot = window_->grab().toImage();
        const QRect area = pane_->geometry();
        if (rows == 0) {
            QCOMPARE(maxLuminance(shot, area), 0);
            QVERIFY(!pane_->ticking());
            // Input does nothing either.
            wheel(-120);
            QVERIFY(!pane_->state().manual());
        } else {
            QVERIFY(maxLuminance(shot, area) > 200);
        }
    }

    void framesOnlyWhileShownAndMoving()
    {
        showLrcAt(lineStart(1));
        QVERIFY(!pane_->ticking());
        QVERIFY(!motion::Ticker::of(pane_)->active());
        app().setPosition(lineStart(1) + 0.5);
        QVERIFY(!pane_->ticking());
        app().setPosition(lineStart(2));
        QVERIFY(pane_->ticking());
        settle();

        pane_->hide();
        const int rebuilds = pane_->rebuilds();
        app().setPosition(lineStart(4));
        QCOMPARE(pane_->rebuilds(), rebuilds);
        QVERIFY(!pane_->ticking());
        pane_->show();
        QCOMPARE(pane_->index(), 4);
    }

    // A frame in which no line moves, fades or grows by a visible step is not
    // painted (the spring's last third moves by less than a pixel), and every
    // frame in which one does is.
    void framesThatChangeNothingSeenAreNotPainted()
    {
        showLrcAt(lineStart(1));
        QCoreApplication::processEvents();
        int paints = 0;
        PaintSpy spy(pane_, paints);
        const auto seen = [&] {
            QList<int> look;
            for (qsizetype i = 0; i < pane_->rowCount(); ++i) {
                const QRectF box = pane_->rowRect(i);
                if (box.bottom() < 0 || box.top() > kPaneHeight) continue;
                look << int(i) << int(std::lround(box.top())) << int(std::lround(box.height() * 4))
                     << int(std::lround(opacity(i) * 255));
            }
            return look;
        };
        app().setPosition(lineStart(2));
        QCoreApplication::processEvents();
        QList<int> before = seen();
        int frames = 0;
        int skipped = 0;
        while (pane_->ticking() && frames < 200) {
            paints = 0;
            clock_.advance(motion::Ticker::kFrameMs);
            QCoreApplication::processEvents();
            ++frames;
            const QList<int> now = seen();
            if (now != before) QVERIFY2(paints > 0, qPrintable(QStringLiteral("frame %1 not painted").arg(frames)));
            if (paints == 0) ++skipped;
            before = now;
        }
        QVERIFY(frames > 20);
        QVERIFY(skipped > 0);
        QVERIFY(skipped < frames / 2);
    }

    void hidingEndsAManualScroll()
    {
        showLrcAt(lineStart(1));
        wheel(-120);
        QVERIFY(pane_->state().manual());
        pane_->hide();
        QVERIFY(!pane_->state().manual());
        QVERIFY(!pane_->state().resumePending());
        pane_->show();
        settle();
        QCOMPARE(top(1), anchor());
    }

    void wheelAndTrackpadAreToldApart_data()
    {
        QTest::addColumn<int>("phase");
        QTest::addColumn<QPoint>("pixelDelta");
        QTest::addColumn<QPoint>("angleDelta");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("dy");
        QTest::addColumn<bool>("ends");
        const double notch = QApplication::wheelScrollLines() * kWheelLinePixels;
        const int wheel = int(ScrollInput::Kind::wheel);
        const int pan = int(ScrollInput::Kind::pan);
        const int none = int(ScrollInput::Kind::none);
        QTest::newRow("wheel notch down")
            << int(Qt::NoScrollPhase) << QPoint() << QPoint(0, -120) << wheel << notch << false;
        QTest::newRow("wheel notch up") << int(Qt::NoScrollPhase) << QPoint() << QPoint(0, 120) << wheel << -notch
                                        << false;
        QTest::newRow("half a notch") << int(Qt::NoScrollPhase) << QPoint() << QPoint(0, -60) << wheel << notch / 2
                                      << false;
        QTest::newRow("horizontal wheel")
            << int(Qt::NoScrollPhase) << QPoint() << QPoint(120, 0) << none << 0.0 << false;
        QTest::newRow("pan update") << int(Qt::ScrollUpdate) << QPoint(0, 10) << QPoint(0, 80) << pan << 10.0 << false;
        QTest::newRow("pan begin without movement")
            << int(Qt::ScrollBegin) << QPoint() << QPoint() << none << 0.0 << false;
        QTest::newRow("pan end") << int(Qt::ScrollEnd) << QPoint() << QPoint() << none << 0.0 << true;
        QTest::newRow("pan end with a last step")
            << int(Qt::ScrollEnd) << QPoint(0, -3) << QPoint(0, -24) << pan << -3.0 << true;
        QTest::newRow("pixel delta without phases")
            << int(Qt::NoScrollPhase) << QPoint(0, 7) << QPoint(0, 56) << pan << 7.0 << false;
        QTest::newRow("platform momentum")
            << int(Qt::ScrollMomentum) << QPoint(0, 7) << QPoint(0, 56) << none << 0.0 << false;
    }
    void wheelAndTrackpadAreToldApart()
    {
        QFETCH(int, phase);
        QFETCH(QPoint, pixelDelta);
        QFETCH(QPoint, angleDelta);
        QFETCH(int, kind);
        QFETCH(double, dy);
        QFETCH(bool, ends);
        const QWheelEvent event = wheelEvent(QPointF(1, 1), angleDelta, pixelDelta, Qt::ScrollPhase(phase));
        const ScrollInput input = scrollInputOf(event);
        QCOMPARE(int(input.kind), kind);
        QCOMPARE(input.dy, dy);
        QCOMPARE(input.panEnds, ends);
    }
};

QTEST_MAIN(TestLyrics)
#include "tst_lyrics.moc"
