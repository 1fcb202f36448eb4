/*
 * Runs the whole now playing view against a fixture source and an engine double, and checks which
 * pane, labels and cover it shows as the state changes. A test usually plays tracks, picks a tab,
 * then shows the page and lets it settle; some write straight into the state's internals and
 * notify its listeners to reach a situation without playback. The fixture source can hold, fail or
 * replace its answers, which exposes the loading and failure states. Time in animations comes from
 * a manual clock, while image loading and requests run in real time and are polled for. The last
 * tests count paint events and compare cached pictures to keep the cover from being redrawn
 * needlessly.
 */
#include <QAccessible>
#include <QTest>

#include "covers/cover_color.h"
#include "covers/cover_tone.h"
#include "l10n/l10n.h"
#include "pages/comments/comments_panel.h"
#include "pages/now_playing/art.h"
#include "pages/now_playing/lyrics.h"
#include "pages/now_playing/now_playing_page.h"
#include "pages/now_playing/np_link.h"
#include "pages/now_playing/np_list.h"
#include "pages/now_playing/np_tabs.h"
#include "pages/now_playing/theme_now_playing_tokens.h"
#include "pages/now_playing/top_bar.h"
#include "pages/now_playing/track_info.h"
#include "support/app_state_test_access.h"
#include "support/engine_double.h"
#include "support/fixture_texts.h"
#include "support/view_fixture.h"
#include "ui/cover_pill.h"
#include "ui/fonts.h"
#include "ui/keyed_widget_switcher.h"
#include "ui/link_text.h"
#include "ui/menu.h"
#include "ui/motion.h"
#include "ui/painted_list.h"

// Lets the enum be stored in the columns of the test data tables and fetched from them.
Q_DECLARE_METATYPE(NpTab)

using namespace now_playing;
using namespace std::chrono_literals;
using view_fixture::kLrcTrack;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

// Two tracks of one album (one cover) and one of another.
const QString kSameCover = QStringLiteral("tr-harbour-2");
const QString kOtherCover = QStringLiteral("tr-natsu-1");

// Counts the paint events a widget takes.
struct PaintEvents : QObject {
    // Counting starts here, so create one only after the widget has settled. The filter ends with
    // this object, as Qt drops a destroyed filter by itself.
    explicit PaintEvents(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++count;
        // The event is only observed; returning true would keep the widget from painting.
        return false;
    }
    int count = 0;
};

}  // namespace

// The view over a state with the view fixture's source and an engine double,
// in a 1280 x 800 window; animations run on a clock the test moves.
class TestNowPlayingPage : public QObject {
    Q_OBJECT

private:
    motion::ManualClock clock_;
    // Declared before f_, so it outlives the state that was given its factory.
    EngineSlot slot_;
    std::unique_ptr<FixtureApp> f_;
    std::unique_ptr<QWidget> window_;
    // A child of window_, valid from show() until the window is reset.
    NowPlayingPage* page_ = nullptr;

    AppState& app() { return **f_; }

    // Queues the fixture tracks and starts at the given index. It also waits for the lyrics,
    // because whether a track has any decides between the lyric pane and the big names; a test
    // that went on earlier could see either.
    void play(const QStringList& ids, qint64 start = 0)
    {
        app().playList(f_->fixture.entries(ids), QString(), QString(), std::nullopt, start);
        QVERIFY(
            QTest::qWaitFor([&] { return internals(app()).player._engineOnTrack() && !app().lyricsLoading(); }, 5000));
    }

    // Builds the page at the full size of the window and lets the opening animations run out, so
    // that tests begin from a page at rest. Tabs and queue are best set before this call unless
    // the change itself is under test.
    void show()
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(kWidth, kHeight);
        page_ = new NowPlayingPage(app(), window_.get());
        page_->setGeometry(0, 0, kWidth, kHeight);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        settle();
    }

    // Pending events are handled first, so that changes already made start their animations. A
    // hundred steps of 16 ms then move the clock 1.6 s at the pace of frames, and the last call
    // delivers what those steps posted.
    void settle()
    {
        QCoreApplication::processEvents();
        for (int i = 0; i < 100; ++i) clock_.advance(16);
        QCoreApplication::processEvents();
    }

    // Puts lyrics into the state without asking the source. The key of the current track goes with
    // them, to mark them as belonging to it, and the notification makes the page look again. An
    // empty list stands for a track without lyrics.
    void setLines(const QList<data::LyricLine>& lines)
    {
        AppStateTestAccess(app()).loadedLyrics = lines;
        AppStateTestAccess(app()).lyricsKey = app().track().key();
        app().notifyListeners(StateArea::lyrics);
    }

    // Moves the current item without playing it: the engine is not asked, and the queue's
    // listeners are told by hand.
    void setIndex(qint64 index)
    {
        AppStateTestAccess(app()).index = index;
        app().notifyListeners(StateArea::queue);
    }

    // Null while the pane is of another kind, so a test that is still waiting for the list checks
    // the result first. Fetch it again after a tab or track change, as the pane may have been
    // replaced.
    NpList* list() const { return qobject_cast<NpList*>(page_->pane()); }

    // Joins the labels as shown, with a star after the active one, for example "Now Playing*
    // Comments Queue Similar". One comparison then covers the presence, the order and the
    // selection of the pills.
    QString pillLabels() const
    {
        QStringList labels;
        for (const TabPill& pill : page_->topBar()->pills())
            labels << page_->topBar()->pill(pill.tab)->label() + (pill.active ? QStringLiteral("*") : QString());
        return labels.join(u' ');
    }

private slots:
    // Loaded once ahead of the tests, since text sizes and so the layout depend on the fonts.
    void initTestCase() { theme::loadFonts(); }

    void init()
    {
        l10n::setL(l10n::l10nForTag(QStringLiteral("en")));
        motion::setClock(&clock_);
        // The engine comes from the slot, so no sound is played, and the stream delay is zero to
        // keep starting a track short.
        AppStateOptions options;
        options.makeEngine = slot_.factory();
        options.streamDelay = 0ms;
        f_ = std::make_unique<FixtureApp>(std::move(options));
    }

    void cleanup()
    {
        // A menu may still be open when a test ends, so it is closed while the widgets it was
        // opened from exist. The window then goes before the state its page was built on.
        menu::closeMenu();
        window_.reset();
        page_ = nullptr;
        f_.reset();
        motion::setClock(nullptr);
    }

    // Whatever tab is stored, a pill is left out when the source cannot serve it, and the queue
    // takes over if that was the stored one. So comments stored with no comments available gives
    // "lyrics queue* similar".
    void effectiveTabFallsBackToTheQueue_data()
    {
        QTest::addColumn<NpTab>("stored");
        QTest::addColumn<bool>("canSimilar");
        QTest::addColumn<bool>("canComments");
        QTest::addColumn<NpTab>("effective");
        QTest::addColumn<QString>("pills");
        QTest::newRow("lyrics") << NpTab::lyrics << true << true << NpTab::lyrics << "lyrics* comments queue similar";
        QTest::newRow("similar") << NpTab::similar << true << true << NpTab::similar
                                 << "lyrics comments queue similar*";
        QTest::newRow("similar, cannot") << NpTab::similar << false << true << NpTab::queue << "lyrics comments queue*";
        QTest::newRow("comments") << NpTab::comments << false << true << NpTab::comments << "lyrics comments* queue";
        QTest::newRow("comments, cannot")
            << NpTab::comments << true << false << NpTab::queue << "lyrics queue* similar";
        QTest::newRow("neither") << NpTab::comments << false << false << NpTab::queue << "lyrics queue*";
    }
    // Checks the two plain functions on their own, with no page or state involved. The names here
    // are the internal ones, not the translated labels.
    void effectiveTabFallsBackToTheQueue()
    {
        QFETCH(NpTab, stored);
        QFETCH(bool, canSimilar);
        QFETCH(bool, canComments);
        QFETCH(NpTab, effective);
        QFETCH(QString, pills);
        QCOMPARE(effectiveTab(stored, canSimilar, canComments), effective);
        QStringList shown;
        for (const TabPill& pill : tabPills(stored, canSimilar, canComments))
            shown << npTabName(pill.tab) + (pill.active ? QStringLiteral("*") : QString());
        QCOMPARE(shown.join(u' '), pills);
    }

    // The first three tops fit (height - side) / 2 - 15: for 1280 x 800 that is (800 - 432.4) / 2
    // - 15 = 168.8. In the tiny view the same sum would be -65, and 80 is expected in its place.
    // The side likewise stays between 200 and 1200 and the radius between 20 and 44 in these rows.
    void coverGeometryFollowsTheViewSize_data()
    {
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<double>("side");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("top");
        QTest::newRow("1440 x 900") << QSizeF(1440, 900) << 589.3 << 28.45 << 140.35;
        QTest::newRow("1280 x 800") << QSizeF(1280, 800) << 432.4 << 20.87 << 168.8;
        QTest::newRow("3840 x 2160, clamped") << QSizeF(3840, 2160) << 1200.0 << 44.0 << 465.0;
        QTest::newRow("tiny") << QSizeF(100, 100) << 200.0 << 20.0 << 80.0;
    }
    void coverGeometryFollowsTheViewSize()
    {
        QFETCH(QSizeF, view);
        QFETCH(double, side);
        QFETCH(double, radius);
        QFETCH(double, top);
        const ArtGeometry g = ArtGeometry::of(view);
        // The expected values are rounded to one or two decimals, so the comparison allows for
        // that much.
        QVERIFY2(std::abs(g.side - side) < 0.1, qPrintable(QString::number(g.side)));
        QVERIFY2(std::abs(g.radius - radius) < 0.05, qPrintable(QString::number(g.radius)));
        QVERIFY2(std::abs(g.rect.top() - top) < 0.1, qPrintable(QString::number(g.rect.top())));
        QCOMPARE(g.rect.width(), g.side);
        QCOMPARE(g.rect.height(), g.side);
        // Its right edge lies s x 2/29 beyond the view's.
        QVERIFY(std::abs(g.rect.right() - view.width() - g.side * 2 / 29) < 1e-6);
        // The same rule with its numbers put in: 589.3 x 2 / 29 is about 40.6.
        if (view == QSizeF(1440, 900)) QVERIFY(std::abs(g.rect.right() - view.width() - 40.6) < 0.1);
    }

    // The key is compared as a prefix, because the comments pane's key ends with that of the
    // track. The lyric pane stands 4 px lower than the others.
    void eachTabShowsItsPane_data()
    {
        QTest::addColumn<NpTab>("tab");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("top");
        QTest::newRow("now playing") << NpTab::lyrics << "lyrics" << 232;
        QTest::newRow("comments") << NpTab::comments << "comments-" << 228;
        QTest::newRow("queue") << NpTab::queue << "queue" << 228;
        QTest::newRow("similar") << NpTab::similar << "similar" << 228;
    }
    void eachTabShowsItsPane()
    {
        QFETCH(NpTab, tab);
        QFETCH(QString, key);
        QFETCH(int, top);
        play({kLrcTrack, kSameCover, kOtherCover});
        // Start on another tab, then tap the pill.
        app().setNpTab(tab == NpTab::queue ? NpTab::lyrics : NpTab::queue);
        show();
        QCOMPARE(pillLabels(), tab == NpTab::queue ? QStringLiteral("Now Playing* Comments Queue Similar")
                                                   : QStringLiteral("Now Playing Comments Queue* Similar"));
        // The pill is clicked, not set through the state, so the path from the mouse to the stored
        // tab is covered as well.
        CoverPill* pill = page_->topBar()->pill(tab);
        QTest::mouseClick(pill, Qt::LeftButton, {}, QPoint(pill->width() / 2, 20));
        QCOMPARE(app().npTab(), tab);
        settle();
        QVERIFY(page_->paneKey().startsWith(key));
        QVERIFY(page_->topBar()->pill(tab)->selected());
        // The pane stands at its inset in the content column.
        QWidget* pane = page_->pane();
        QVERIFY(pane);
        QCOMPARE(pane->mapTo(page_, QPoint(0, 0)), QPoint(NowPlayingPage::kColumnLeft, top));
        QCOMPARE(pane->width(), NowPlayingPage::kColumnWidth);
        // The point at the pane's height is the first one below it, so this checks the distance
        // left under the column.
        QCOMPARE(pane->mapTo(page_, QPoint(0, pane->height())).y(), kHeight - NowPlayingPage::kColumnBottom);
        switch (tab) {
            case NpTab::lyrics: QVERIFY(qobject_cast<now_playing::Lyrics*>(pane)); break;
            case NpTab::comments:
                QVERIFY(qobject_cast<comments::CommentsPanel*>(pane));
                QCOMPARE(page_->paneKey(), QStringLiteral("comments-") + app().track().key());
                break;
            case NpTab::queue:
                QCOMPARE(list()->title(), QStringLiteral("Up Next"));
                // Three tracks are queued and the first is playing, which leaves two to come.
                QCOMPARE(list()->items().size(), 2);
                break;
            case NpTab::similar:
                QCOMPARE(list()->title(), QStringLiteral("Similar to ") + app().track().name);
                // The similar tracks arrive from the source later than the pane does, so the list
                // is asked for afresh at each poll.
                QTRY_VERIFY(list() && !list()->items().isEmpty());
                break;
        }
        // The small track block stays over every tab of a track with lyrics.
        QCOMPARE(page_->trackInfo()->opacity(), 1.0);
    }

    // The fade takes 260 ms. The outgoing pane uses the first 60 %, up to 156 ms, and the incoming
    // one starts at 40 %, 104 ms, so they overlap only briefly. The clock is stopped at 96, 160
    // and 280 ms to see each stage.
    void panesCrossFade()
    {
        play({kLrcTrack, kSameCover});
        show();
        QCOMPARE(page_->paneKey(), QStringLiteral("lyrics"));
        app().setNpTab(NpTab::queue);
        QCoreApplication::processEvents();
        const QSizeF size = page_->panes()->size();
        // Reads the opacity of each pane on show by its key. A pane that has gone is missing from
        // the map and reads as 0, the same as one that is fully faded.
        const auto looks = [&] {
            QMap<QString, double> opacity;
            for (const auto& shown : page_->panes()->switcher().shown(size)) opacity[shown.key] = shown.look.opacity;
            return opacity;
        };
        // Until 104 ms only the outgoing pane shows, fading on an ease-in.
        clock_.advance(96);
        QCOMPARE(looks().value(QStringLiteral("queue")), 0.0);
        const double out = looks().value(QStringLiteral("lyrics"));
        // At 96 ms the remaining share is 1 - 0.369 = 0.631; taking off 0.4 and dividing by 0.6
        // gives 0.385, and its cube is about 0.057.
        const double expected = std::pow((1 - 96.0 / 260 - 0.4) / 0.6, 3);
        QVERIFY2(std::abs(out - expected) < 0.01, qPrintable(QString::number(out)));
        // By 156 ms the outgoing one has gone; the incoming one shows.
        clock_.advance(64);
        QCOMPARE(looks().value(QStringLiteral("lyrics"), 0.0), 0.0);
        QVERIFY(looks().value(QStringLiteral("queue")) > 0.2);
        // 280 ms in all, past the end, so the old pane has been removed and not merely faded.
        clock_.advance(120);
        QCOMPARE(page_->panes()->switcher().entryCount(), 1);
        QCOMPARE(looks().value(QStringLiteral("queue")), 1.0);
    }

    // A tab the current track cannot offer is replaced on screen only. The stored choice stays at
    // comments, which is why the comments come back by themselves once a track that has them is
    // current.
    void aSourceThatCannotFallsBackAndReturns()
    {
        // A file entry without a source first, then a track of the fixture's source.
        data::Track plain;
        plain.name = QStringLiteral("A file on disk");
        plain.artists = QStringLiteral("Someone");
        AppStateTestAccess state(app());
        // The queue is put together by hand because the first track has no source and so cannot
        // come from the fixture's entries.
        state.queue = QList<data::Track>{plain} + f_->fixture.entries({kLrcTrack});
        state.index = 0;
        app().setNpTab(NpTab::comments);
        app().notifyListeners(StateArea::queue);
        show();
        QCOMPARE(pillLabels(), QStringLiteral("Now Playing Queue*"));
        QCOMPARE(page_->paneKey(), QStringLiteral("queue"));
        QCOMPARE(app().npTab(), NpTab::comments);
        // Without an album route the name is plain text.
        QVERIFY(!page_->trackInfo()->name()->route());
        QCOMPARE(page_->trackInfo()->name()->cursor().shape(), Qt::ArrowCursor);

        // The page is already on show, so this exercises the update and not the first build.
        setIndex(1);
        settle();
        QCOMPARE(pillLabels(), QStringLiteral("Now Playing Comments* Queue Similar"));
        QCOMPARE(page_->paneKey(), QStringLiteral("comments-") + app().track().key());
        QVERIFY(page_->trackInfo()->name()->route());
    }

    // Begins with lyrics on show and takes them away, so the page has to change panes for the same
    // track. The key of the big pane holds the track's key, unlike that of the lyric pane, so each
    // track gets a big pane of its own.
    void trackWithoutLyricsShowsTheBigNames()
    {
        play({kLrcTrack, kSameCover});
        show();
        QCOMPARE(page_->paneKey(), QStringLiteral("lyrics"));
        setLines({});
        settle();
        QCOMPARE(page_->paneKey(), QStringLiteral("big-") + app().track().key());
        auto* big = qobject_cast<BigInfo*>(page_->pane());
        QVERIFY(big);
        // The big block fills the column; the small one has faded and lets the pointer through.
        QCOMPARE(big->mapTo(page_, QPoint(0, 0)), QPoint(NowPlayingPage::kColumnLeft, 0));
        QCOMPARE(page_->trackInfo()->opacity(), 0.0);
        QVERIFY(page_->trackInfo()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(big->name()->text(), app().track().name);
        QCOMPARE(big->name()->route(), app().albumRouteOf(app().track()));
        QVERIFY(!big->from());  // an empty queue name shows no origin line
        QVERIFY(!page_->trackInfo()->from());
        // The name is set at 80 px and lies near the middle of the column.
        const QRect name(big->name()->mapTo(page_, QPoint(0, 0)), big->name()->size());
        // The bounds run from one line at 80 px to two lines of 100 px, as the name may wrap.
        QVERIFY(name.height() >= 80 && name.height() <= 2 * 100);
        // The middle is taken at (800 - 110) / 2 = 345, so the name's centre may lie between 225
        // and 465.
        QVERIFY(std::abs(name.center().y() - (kHeight - 110) / 2) < 120);
        // Clicking the name opens its album and closes the view.
        app().openNowPlaying();
        // The click goes near the top left corner of the name, where the text begins.
        QTest::mouseClick(big->name(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!app().nowPlayingOpen());
        QCOMPARE(app().path(), *app().albumRouteOf(app().track()));
    }

    // While the next track's lyrics are on their way it is not known whether there are any, so the
    // page must not jump to the big names and back. The name in the small block changes at once
    // all the same.
    void loadingLyricsKeepThePaneAndTheSmallBlock()
    {
        play({kLrcTrack, kOtherCover});
        show();
        // Held only after play() has returned, because play() waits for lyrics and would otherwise
        // time out.
        f_->fixture.source->hold();
        app().next();
        QTRY_VERIFY(app().lyricsLoading());
        settle();
        QCOMPARE(page_->paneKey(), QStringLiteral("lyrics"));
        QCOMPARE(page_->trackInfo()->opacity(), 1.0);
        QCOMPARE(page_->trackInfo()->name()->text(), app().track().name);
        // Lets the waiting request finish before the test is torn down.
        f_->fixture.source->release();
    }

    // Calls playList() itself, since play() gives the queue no name and the link would not be
    // there. The prefix is kept apart from the linked text.
    void originLinkShowsTheQueueName()
    {
        const QList<data::Track> tracks = f_->fixture.entries({kLrcTrack, kSameCover});
        app().playList(tracks, QStringLiteral("album:x"), QStringLiteral("Harbour Lights"));
        QVERIFY(
            QTest::qWaitFor([&] { return internals(app()).player._engineOnTrack() && !app().lyricsLoading(); }, 5000));
        show();
        Link* from = page_->trackInfo()->from();
        QVERIFY(from);
        QCOMPARE(from->prefix(), QStringLiteral("From "));
        QCOMPARE(from->text(), QStringLiteral("Harbour Lights"));
        QCOMPARE(from->route(), app().queueFromRoute());
    }

    // The list holds what comes after the current item, so it shrinks as playback moves on: four
    // tracks give three rows, then one at index 2, and none at index 3.
    void queueRowsPlayAndTheListMovesOn()
    {
        play({kLrcTrack, kSameCover, QStringLiteral("tr-harbour-3"), kOtherCover});
        app().setNpTab(NpTab::queue);
        show();
        QCOMPARE(list()->items().size(), 3);
        QCOMPARE(list()->items().first().name, f_->fixture.entry(kSameCover).name);
        PaintedList* rows = list()->list();
        QVERIFY(rows);
        // Rows are 65 px; a double click anywhere on row 1 plays queue item index + 1 + 1.
        QCOMPARE(rows->rowRect(1).height(), 65.0);
        QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, rows->rowRect(1).center().toPoint());
        QTRY_COMPARE(app().index(), 2);
        QCoreApplication::processEvents();
        QCOMPARE(page_->paneKey(), QStringLiteral("queue"));
        QCOMPARE(list()->items().size(), 1);
        QCOMPARE(list()->items().first().name, f_->fixture.entry(kOtherCover).name);

        // The play plate fades in over the hovered row's cover and plays it.
        rows = list()->list();
        // The plate's rectangle is relative to its row, so the row's corner is added to get a
        // point in the viewport.
        const QPoint plate = (NpList::plateRect().center() + rows->rowRect(0).topLeft()).toPoint();
        QTest::mouseMove(rows->viewport(), plate);
        QTRY_COMPARE(rows->hoveredRow(), 0);
        // 60 ms is part of the way through the fade, and the wide bounds leave the shape of its
        // curve open.
        clock_.advance(60);
        const double half = list()->plateOpacity(0);
        QVERIFY(half > 0.3 && half < 0.7);
        clock_.advance(theme::now_playing::plateMs);
        QCOMPARE(list()->plateOpacity(0), 1.0);
        // On the plate a single click is enough, while the rest of the row needs a double click.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, plate);
        QTRY_COMPARE(app().index(), 3);
        QCoreApplication::processEvents();
        // With the current item last the list is empty.
        QVERIFY(!list()->list());
        QCOMPARE(list()->emptyText(), QStringLiteral("No more tracks in queue"));
    }

    // A track of two artists reads their names with the separator in the
    // queue and in the similar tracks alike; the plate over its cover and
    // the names are named for assistive technology.
    void rowsJoinTheArtistsOfATrack_data()
    {
        QTest::addColumn<NpTab>("tab");
        QTest::newRow("queue") << NpTab::queue;
        QTest::newRow("similar") << NpTab::similar;
    }

    void rowsJoinTheArtistsOfATrack()
    {
        QFETCH(NpTab, tab);
        const QString duet = QStringLiteral("tr-undertow-1");
        const Track record = f_->fixture.track(duet);
        QCOMPARE(record.artists.size(), 2);
        const QString joined = record.artists[0].name + QStringLiteral(", ") + record.artists[1].name;
        // Replaces the source's answer with a list of just this track, so both tabs have it in
        // their first row and can share the checks. It has to be in place before the tab is opened
        // and the request goes out.
        Json similar = Json::array();
        similar.push_back(f_->fixture.catalogue().trackById.value(duet));
        f_->fixture.source->answers[QStringLiteral("similar")] = similar;
        play({kLrcTrack, duet});
        app().setNpTab(tab);
        show();
        QTRY_VERIFY(list() && list()->list());
        QCOMPARE(list()->items().first().key(), f_->fixture.entry(duet).key());
        QCOMPARE(list()->artistsText(0), joined);

        // Child 0 of the list is its first row. Within the row the plate comes first and then one
        // child per artist, so the two names are separate although they are drawn as one joined
        // text.
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(list()->list())->child(0);
        QVERIFY(row);
        QStringList names;
        for (int i = 0; i < row->childCount(); ++i) names << row->child(i)->text(QAccessible::Name);
        QCOMPARE(names, QStringList({"Play", record.artists[0].name, record.artists[1].name}));
    }

    void rowsAndCoverOpenTheTrackMenu()
    {
        play({kLrcTrack, kSameCover});
        app().setNpTab(NpTab::queue);
        show();
        PaintedList* rows = list()->list();
        QTest::mouseClick(rows->viewport(), Qt::RightButton, {}, rows->rowRect(0).center().toPoint());
        QTRY_VERIFY(menu::openMenu());
        menu::closeMenu();
        // The first menu has to be gone, or the later checks on the cover could mistake it for a
        // new one.
        QTRY_VERIFY(!menu::openMenu());
        // A single click elsewhere on a row does nothing.
        const qint64 index = app().index();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->rowRect(0).center().toPoint());
        QCOMPARE(app().index(), index);

        // The cover: a right click opens the menu, a left click does nothing.
        Art* art = page_->art();
        // For this window the square runs from about x = 877 to 1310 and y = 169 to 601, so its
        // centre is near (1094, 385). The other point, (100, 400), is far to the left of it and
        // must not count as the cover.
        const QPoint centre = art->geometryNow().rect.center().toPoint();
        QVERIFY(art->hits(centre));
        QVERIFY(!art->hits(QPoint(100, 400)));
        QTest::mouseClick(art, Qt::LeftButton, {}, centre);
        QVERIFY(!menu::openMenu());
        QTest::mouseClick(art, Qt::RightButton, {}, centre);
        QTRY_VERIFY(menu::openMenu());
    }

    // The source is held before the tab is chosen, so the request stays open and the loading text
    // can be seen. The pane keeps its key when the answer comes, so it fills in place without a
    // fade to a new pane.
    void similarPaneLoadsThenPlays()
    {
        play({kLrcTrack});
        f_->fixture.source->hold();
        app().setNpTab(NpTab::similar);
        show();
        QCOMPARE(page_->paneKey(), QStringLiteral("similar"));
        QCOMPARE(list()->emptyText(), QStringLiteral("Loading…"));
        QVERIFY(!list()->list());
        f_->fixture.source->release();
        QTRY_VERIFY(list()->list());
        QCOMPARE(page_->paneKey(), QStringLiteral("similar"));
        // A copy is taken, because playing a track may change the list the reference would point
        // into.
        const data::Track first = list()->items().first();
        PaintedList* rows = list()->list();
        QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, rows->rowRect(0).center().toPoint());
        QTRY_COMPARE(app().track().key(), first.key());
    }

    void similarFailureSaysNoneFound()
    {
        play({kLrcTrack});
        // The failure is set up before the tab is opened; a failed request shows the same kind of
        // text as an empty pane, not an error.
        f_->fixture.source->failing << QStringLiteral("similar");
        app().setNpTab(NpTab::similar);
        show();
        QTRY_COMPARE(list()->emptyText(), QStringLiteral("No similar tracks found"));
        QVERIFY(!list()->list());
    }

    // The transition depends on the picture, not on the track: the second track shares its cover
    // with the first and must cause none, while the third has another. The pause and the resume
    // are checked last, with the turn finished, so the two movements do not mix.
    void coverTurnsInOnANewImageAndShrinksWhilePaused()
    {
        play({kLrcTrack, kSameCover, kOtherCover});
        show();
        Art* art = page_->art();
        QCOMPARE(art->covers().entryCount(), 1);
        QCOMPARE(art->scale(), 1.0);
        // The same image stays in place.
        app().next();
        QTRY_COMPARE(app().index(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(art->covers().entryCount(), 1);
        QVERIFY(!art->covers().running());
        // A new one turns and slides in while the old one leaves.
        app().next();
        QTRY_COMPARE(app().index(), 2);
        QCoreApplication::processEvents();
        clock_.advance(260);
        const auto shown = art->covers().shown(QSizeF(art->size()));
        // During the change the outgoing cover comes first and the incoming one last.
        QCOMPARE(shown.size(), 2);
        const double in = shown.last().value;
        QVERIFY(in > 0.7 && in < 1.0);  // ease-out: well past half way
        QVERIFY(Art::tiltAt(in) > 6 && Art::tiltAt(in) < 12);
        QVERIFY(Art::slideAt(in) > 0);
        QVERIFY(shown.first().value < 0.6);
        // With the 260 ms before it this is 560 ms in all, enough for the old cover to be dropped.
        // The tilt runs from 12 for a cover just entering to 6 for one at rest.
        clock_.advance(300);
        QCOMPARE(art->covers().entryCount(), 1);
        QCOMPARE(Art::tiltAt(1.0), 6.0);
        QCOMPARE(Art::tiltAt(0.0), 12.0);

        // Paused, the cover springs down to 94 %.
        app().togglePlay();
        QCoreApplication::processEvents();
        clock_.advance(theme::now_playing::pauseMs);
        QCOMPARE(art->scale(), 0.94);
        app().togglePlay();
        QCoreApplication::processEvents();
        clock_.advance(theme::now_playing::pauseMs);
        QCOMPARE(art->scale(), 1.0);
    }

    void coverIsSeenTurnedOnTheRight()
    {
        play({kLrcTrack});
        show();
        QTRY_VERIFY(page_->art()->covers().entryCount() == 1);
        const ArtGeometry g = page_->art()->geometryNow();
        // Wait for the image.
        QTRY_VERIFY(page_->art()->imageLoaded());
        const QImage shot = window_->grab().toImage();
        // The tone may still be fading in: the background is read off the same picture, left of the column.
        const QColor background = shot.pixelColor(10, 400);
        // Turned clockwise: the unturned square's top-left corner is background, a
        // point just right of it along the top edge, inside the turned cover, is not.
        const QPoint corner = g.rect.topLeft().toPoint() + QPoint(3, 3);
        // The largest difference in a single colour channel, so a change in only one of them
        // counts in full.
        const auto distance = [&](QColor c) {
            return std::max({std::abs(c.red() - background.red()), std::abs(c.green() - background.green()),
                             std::abs(c.blue() - background.blue())});
        };
        QVERIFY(distance(shot.pixelColor(corner)) < 12);  // at most a little shadow
        // About (1007, 203) here: far enough down from the top edge to stay inside the cover after
        // its turn.
        const QPoint inside(int(g.rect.left() + g.side * 0.3), int(g.rect.top() + g.side * 0.08));
        QVERIFY(distance(shot.pixelColor(inside)) > 30);
    }

    // The panes beside the cover change at every lyric line and position
    // tick; the cover, still, is painted for none of them, only where it
    // changes itself (a pause).
    void stillCoverIsNotPaintedForLyricsOrPosition()
    {
        play({kLrcTrack});
        QList<data::LyricLine> lines;
        // The lines start at 1, 3, 5 and so on up to 23 s, two seconds apart, to match the steps
        // of the loop below.
        for (int i = 0; i < 12; ++i) lines.append({QStringLiteral("Line %1 goes here").arg(i), {}, 1000 + i * 2000});
        setLines(lines);
        app().setNpTab(NpTab::lyrics);
        show();
        Art* art = page_->art();
        QTRY_VERIFY(art->imageLoaded());
        // Looks the pane up on each call, as it may be replaced while the page settles.
        const auto pane = [this] { return qobject_cast<now_playing::Lyrics*>(page_->pane()); };
        QTRY_VERIFY(pane() && pane()->rowCount() == 12);
        // The view takes on the cover's colours, all of it repainted.
        QTRY_VERIFY(CoverColors::instance().peek(app().track().imageUrl));
        // A tone still fading repaints the whole view, the cover with it, and those paints would
        // be counted against the cover.
        QTRY_VERIFY(!page_->tone().isAnimating());
        settle();

        PaintEvents paints(art);
        PaintEvents panePaints(page_->pane());
        for (int i = 0; i < 6; ++i) {
            // Ticks within a line, then the next line and its glide.
            for (int tick = 0; tick < 5; ++tick) {
                app().setPosition(1.0 + i * 2.0 + tick * 0.3);
                QCoreApplication::processEvents();
            }
            for (int frame = 0; frame < 40; ++frame) {
                clock_.advance(16);
                QCoreApplication::processEvents();
            }
        }
        QVERIFY(pane()->index() >= 5);
        // Shows that the lyrics did move and paint; without it, no paints of the cover could just
        // mean that nothing happened.
        QVERIFY(panePaints.count > 0);
        QCOMPARE(paints.count, 0);

        // A pause shrinks the cover: that is painted.
        app().togglePlay();
        QCoreApplication::processEvents();
        clock_.advance(theme::now_playing::pauseMs / 2);
        QTRY_VERIFY(paints.count > 0);
    }

    // The lyric pane beside the cover repaints on every frame of a line's
    // move, and with it what lies beneath: a still cover is drawn once and
    // copied, and drawn anew only when it changes.
    void stillCoverIsDrawnOnceAndCopied()
    {
        play({kLrcTrack});
        show();
        Art* art = page_->art();
        QTRY_VERIFY(art->imageLoaded());
        // Grabbing the window forces a full paint, after which the resting picture exists.
        window_->grab();
        // The cache key changes with the contents of a picture, so an equal key later proves that
        // the same drawing was used again.
        const qint64 drawn = art->restPicture().cacheKey();
        QVERIFY(!art->restPicture().isNull());
        const QSize full = art->restPicture().size();
        // repaint() draws at once, without waiting for the event loop, so each round is a paint of
        // its own.
        for (int i = 0; i < 3; ++i) page_->pane()->repaint();
        window_->repaint();
        QCOMPARE(art->restPicture().cacheKey(), drawn);

        // Paused, the shrunk cover is drawn once more when it has come to rest.
        app().togglePlay();
        QCoreApplication::processEvents();
        clock_.advance(theme::now_playing::pauseMs / 2);
        window_->repaint();
        // While the cover is shrinking no resting picture is kept, since each frame has another
        // size.
        QVERIFY(art->restPicture().isNull());
        clock_.advance(theme::now_playing::pauseMs);
        window_->repaint();
        QVERIFY(!art->restPicture().isNull());
        QVERIFY(art->restPicture().cacheKey() != drawn);
        // The new picture is made at the paused scale of 0.94, so it is narrower than the first.
        QVERIFY(art->restPicture().width() < full.width());
    }
};

QTEST_MAIN(TestNowPlayingPage)
#include "tst_now_playing_page.moc"
