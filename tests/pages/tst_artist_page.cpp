#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/artist/artist_actions.h"
#include "pages/artist/artist_page.h"
#include "pages/artist/artist_top.h"
#include "pages/artist/compact_bar.h"
#include "pages/artist/disc_card.h"
#include "pages/artist/discography.h"
#include "pages/artist/hot_row_look.h"
#include "pages/artist/latest_card.h"
#include "pages/artist/play_disc.h"
#include "pages/artist/similar_artists.h"
#include "pages/artist/theme_artist_tokens.h"
#include "pages/common/loaded.h"
#include "pages/common/notice.h"
#include "pages/common/source_helpers.h"
#include "pages/remote/remote_artist_page.h"
#include "pages/skeletons/page_skeletons.h"
#include "plugin/plugin_language.h"
#include "plugin/plugin_source.h"
#include "shell/page_host.h"
#include "state/routes.h"
#include "support/app_state_test_access.h"
#include "support/gate.h"
#include "support/plugin_fixture.h"
#include "support/pointer.h"
#include "support/task_wait.h"
#include "support/toast_recorder.h"
#include "support/view_fixture.h"
#include "support/widget_input.h"
#include "ui/buttons.h"
#include "ui/motion.h"
#include "ui/painted_list.h"
#include "ui/section_title.h"
#include "ui/theme.h"
#include "ui/track_row_host.h"
#include "ui/track_row_view.h"

// The artist page over a real state: the compact bar past 200 px of
// scrolling, the top tracks and what their rows play, the discography's
// tabs and pages, the follow toggle and its failure, the similar artists,
// an artist without anything to show; and the source's artist route
// through the page host and through a plug-in's worker.

namespace {

void clickAt(QWidget* widget, QPoint at = {})
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
}

artist::ArtistDisc disc(const QString& name, QStringList* played = nullptr)
{
    artist::ArtistDisc d;
    d.name = name;
    d.year = QStringLiteral("2020");
    d.route = QStringLiteral("/album/@fixture/") + name;
    d.onPlay = [played, name](AppState&) {
        if (played) *played << name;
    };
    return d;
}

QList<artist::ArtistDisc> discs(const QString& prefix, int count)
{
    QList<artist::ArtistDisc> list;
    for (int i = 0; i < count; ++i) list << disc(prefix + QString::number(i + 1));
    return list;
}

QList<artist::ArtistRelated> related(int count)
{
    QList<artist::ArtistRelated> list;
    for (int i = 0; i < count; ++i)
        list << artist::ArtistRelated{QString(), QStringLiteral("Similar %1").arg(i + 1),
                                      QStringLiteral("/artist/@fixture/sim-%1").arg(i + 1)};
    return list;
}

QStringList namesOf(const QList<data::Track>& tracks)
{
    QStringList names;
    for (const data::Track& t : tracks) names << t.name;
    return names;
}

// A failing follow: the source's answer waits at the gate.
std::function<QCoro::Task<void>(bool)> followAction(Gate* gate, bool fails, QList<bool>* asked)
{
    return [gate, fails, asked](bool on) -> QCoro::Task<void> {
        *asked << on;
        co_await gate->pass();
        if (fails) throw SourceError(SourceErrorKind::failed, QStringLiteral("no"));
    };
}

}  // namespace

class TestArtistPage : public QObject {
    Q_OBJECT

    std::unique_ptr<FixtureApp> app_;
    std::unique_ptr<QWidget> window_;
    motion::ManualClock clock_;

    AppState& app() { return **app_; }
    const ViewFixture& fixture() { return app_->fixture; }

    void step(int ms)
    {
        for (int done = 0; done < ms; done += 16) clock_.advance(16);
    }

    // The view tracks of a fixture album's tracks.
    QList<data::Track> tracksOf(const QString& albumId)
    {
        const ::AlbumPage page = waitTask(fixture().source->album(albumId));
        return remote::_tracks(page.tracks, fixture().sourceId());
    }

    artist::ArtistData rich()
    {
        artist::ArtistData data;
        data.name = QStringLiteral("Mira Holm");
        data.hotTracks = tracksOf(QStringLiteral("al-low-tide"));
        data.latest = disc(QStringLiteral("Newest"));
        data.groups = {{l10n::L().tabAlbums(), discs(QStringLiteral("Album "), 9)},
                       {l10n::L().artistSinglesAndEps(), discs(QStringLiteral("Single "), 2)}};
        data.related = related(12);
        return data;
    }

    artist::ArtistPage* show(artist::ArtistData data, std::shared_ptr<artist::ArtistPageState> state = {})
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(1240, 820);
        auto* page = new artist::ArtistPage(app(), std::move(data), QStringLiteral("fixture/artist/ar-mira"),
                                            std::move(state), window_.get());
        page->setGeometry(window_->rect());
        window_->show();
        if (!QTest::qWaitForWindowExposed(window_.get())) return nullptr;
        step(1000);
        return page;
    }

private slots:
    void initTestCase()
    {
        l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    }
    void init()
    {
        motion::setClock(&clock_);
        theme::apply(0);
        app_ = std::make_unique<FixtureApp>();
    }
    void cleanup()
    {
        window_.reset();
        app_.reset();
        motion::setClock(nullptr);
    }

    // The compact bar shows only past 200 px, fading and sliding in over
    // 180 ms, and lets the pointer through while hidden.
    void compactBarFollowsTheScrollOffset_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("compact");
        QTest::newRow("at the top") << 0 << false;
        QTest::newRow("at 200 px") << 200 << false;
        QTest::newRow("at 201 px") << 201 << true;
    }
    void compactBarFollowsTheScrollOffset()
    {
        QFETCH(int, offset);
        QFETCH(bool, compact);
        artist::ArtistPage* page = show(rich());
        QVERIFY(page);
        artist::CompactBar* bar = page->compactBar();
        QVERIFY(!bar->isVisible());
        QVERIFY(page->scrollArea()->verticalScrollBar()->maximum() > 400);

        page->scrollArea()->verticalScrollBar()->setValue(offset);
        QCOMPARE(page->state().compact, compact);
        step(90);
        if (compact) {
            // Halfway through its entrance it is half there and still higher up.
            QVERIFY(bar->presence() > 0.3 && bar->presence() < 0.7);
            QVERIFY(bar->geometry().top() < 0);
        }
        step(200);
        QCOMPARE(bar->isVisible(), compact);
        QCOMPARE(bar->presence(), compact ? 1.0 : 0.0);
        QCOMPARE(bar->testAttribute(Qt::WA_TransparentForMouseEvents), !compact);
        if (!compact) return;
        QCOMPARE(bar->geometry(), QRect(0, 0, page->width(), artist::CompactBar::kHeight));
        // The bar is drawn over the page: its ground and its name.
        const QImage shot = window_->grab(QRect(0, 0, page->width(), 80)).toImage();
        QCOMPARE(shot.pixelColor(page->width() / 2, 40), theme::artist::barFill);

        // Back up to 200 px it leaves the same way.
        page->scrollArea()->verticalScrollBar()->setValue(200);
        QVERIFY(!page->state().compact);
        QVERIFY(bar->testAttribute(Qt::WA_TransparentForMouseEvents));
        step(300);
        QVERIFY(!bar->isVisible());
    }

    // Five tracks show collapsed; "All" shows them all and becomes
    // "Collapse"; a row plays the whole list from itself; the current row
    // pauses and resumes; the heart likes the track.
    void topTracksShowAndPlay_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("collapsedRows");
        QTest::addColumn<bool>("toggles");
        QTest::newRow("five") << 5 << 5 << false;
        QTest::newRow("six") << 6 << 5 << true;
        QTest::newRow("nine") << 9 << 5 << true;
    }
    void topTracksShowAndPlay()
    {
        QFETCH(int, count);
        QFETCH(int, collapsedRows);
        QFETCH(bool, toggles);
        artist::ArtistData data = rich();
        data.hotTracks = data.hotTracks.mid(0, count);
        QCOMPARE(data.hotTracks.size(), count);
        artist::ArtistPage* page = show(data);
        QVERIFY(page && page->top());
        artist::Top* top = page->top();
        TrackRowHost* rows = top->rows();
        QVERIFY(rows);
        QCOMPARE(rows->count(), collapsedRows);
        QCOMPARE(bool(top->hotTitle()->link()), toggles);
        PaintedList* list = rows->list();
        // A point of a row, and a box of its layout where the row lies.
        const auto at = [&](int row, QPointF inRow) { return (list->rowRect(row).topLeft() + inRow).toPoint(); };
        const auto layoutOf = [&](int row) { return static_cast<const TrackRowLayout*>(list->layoutForRow(row)); };

        // The third row plays the whole list (hidden rows too) from the third.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at(2, QPointF(200, 26)));
        QCOMPARE(namesOf(app().queue()), namesOf(data.hotTracks));
        QCOMPARE(app().track().name, data.hotTracks[2].name);
        QCOMPARE(app().queueName(), l10n::L().artistHotTracksOf(QStringLiteral("Mira Holm")));
        QTRY_VERIFY(rows->stateOf(2).current);

        // The current row's play button shows under the pointer and pauses.
        const bool playing = app().playing();
        QVERIFY(!layoutOf(2)->playBox.isEmpty());
        moveTo(list->viewport(), at(2, QPointF(200, 26)));
        QTRY_VERIFY(rows->stateOf(2).hovered);
        clickAt(list->viewport(), at(2, layoutOf(2)->playBox.center()));
        QCOMPARE(app().playing(), !playing);
        QCOMPARE(app().track().name, data.hotTracks[2].name);

        // The heart shows under the pointer and flips the like.
        const bool liked = app().liked().contains(data.hotTracks[0].key());
        moveTo(list->viewport(), at(0, QPointF(200, 26)));
        QTRY_VERIFY(rows->stateOf(0).hovered);
        QVERIFY(!layoutOf(0)->heartBox.isEmpty());
        clickAt(list->viewport(), at(0, layoutOf(0)->heartBox.center()));
        QCOMPARE(app().liked().contains(data.hotTracks[0].key()), !liked);
        QTRY_COMPARE(rows->stateOf(0).liked, !liked);

        if (!toggles) return;
        clickAt(top->hotTitle()->link());
        QTRY_COMPARE(top->rows()->count(), count);
        QCOMPARE(top->hotTitle()->link()->text(), l10n::L().actionCollapse());
        QVERIFY(page->state().expanded);
        clickAt(top->hotTitle()->link());
        QTRY_COMPARE(top->rows()->count(), collapsedRows);
        QCOMPARE(top->hotTitle()->link()->text(), l10n::L().actionAll());
    }

    // The heart of a top track shows only while the row is hovered or the
    // track liked, and the title takes the heart's room while it is hidden.
    void aHiddenHeartLeavesItsRoomToTheTitle()
    {
        artist::ArtistData data = rich();
        data.hotTracks = data.hotTracks.mid(0, 2);
        data.hotTracks[0].name = QString(300, u'W');
        data.hotTracks[1].name = data.hotTracks[0].name;
        app().setLiked(data.hotTracks[1].key(), true);
        artist::ArtistPage* page = show(data);
        QVERIFY(page && page->top() && page->top()->rows());
        PaintedList* list = page->top()->rows()->list();
        const auto layoutOf = [&](int row) { return static_cast<const TrackRowLayout*>(list->layoutForRow(row)); };
        const auto titleEnd = [&](int row) {
            const TrackRowLayout* layout = layoutOf(row);
            return layout->titleAt.x() +
                   QFontMetricsF(artist::HotRowLook::look().title.font).horizontalAdvance(layout->title);
        };
        // At rest: the liked row's heart stands where the other row's title runs on.
        QVERIFY(layoutOf(0)->heartBox.isEmpty());
        QVERIFY(!layoutOf(1)->heartBox.isEmpty());
        QVERIFY(titleEnd(0) > layoutOf(1)->heartBox.right());
        QVERIFY(titleEnd(1) < layoutOf(1)->heartBox.left());

        // Under the pointer the first row's heart shows and its title ends before it.
        moveTo(list->viewport(), (list->rowRect(0).topLeft() + QPointF(200, 26)).toPoint());
        QTRY_VERIFY(!layoutOf(0)->heartBox.isEmpty());
        QVERIFY(titleEnd(0) < layoutOf(0)->heartBox.left());
        QCOMPARE(layoutOf(0)->heartBox, layoutOf(1)->heartBox);

        // Away from it, the heart goes and the title has its room again.
        moveTo(list->viewport(), (list->rowRect(1).topLeft() + QPointF(200, 26)).toPoint());
        QTRY_VERIFY(layoutOf(0)->heartBox.isEmpty());
        QVERIFY(titleEnd(0) > layoutOf(1)->heartBox.right());
    }

    // Only tabs with releases show; the pager of a tab of more than six
    // pages by six cards; each tab keeps its own position.
    void discographyTabsPage()
    {
        artist::ArtistPage* page = show(rich());
        QVERIFY(page && page->discography());
        artist::Discography* d = page->discography();
        QCOMPARE(d->tabs().size(), 2);
        QCOMPARE(d->tabs()[0]->title(), l10n::L().tabAlbums());
        QVERIFY(d->tabs()[0]->selected());
        QVERIFY(d->pager());
        artist::DiscRow* row = d->row();
        QCOMPARE(row->cards().size(), 9);
        // Six cards and five gaps fill the width.
        const double side = artist::DiscRow::cardSide(row->viewport()->width());
        QCOMPARE(row->cards()[0]->width(), int(std::round(side)));
        QVERIFY(!d->pager()->previousButton()->isEnabled());
        QVERIFY(d->pager()->nextButton()->isEnabled());

        clickAt(d->pager()->nextButton());
        step(500);
        const int page1 = std::min(row->viewport()->width() + artist::DiscRow::kGap, row->maxOffset());
        QCOMPARE(row->offset(), page1);
        QCOMPARE(row->offset(), row->maxOffset());
        QVERIFY(d->pager()->previousButton()->isEnabled());
        QVERIFY(!d->pager()->nextButton()->isEnabled());

        // Singles: two releases, no pager, no sideways scrolling.
        clickAt(d->tabs()[1]);
        QCOMPARE(d->selected(), 1);
        QCOMPARE(page->state().tab, 1);
        QVERIFY(!d->pager());
        QCOMPARE(d->row()->cards().size(), 2);
        QCOMPARE(d->row()->maxOffset(), 0);
        step(400);

        // Back on the albums the row is where it was left.
        clickAt(d->tabs()[0]);
        step(400);
        QCOMPARE(d->row()->offset(), page1);
        QVERIFY(d->pager());
        QVERIFY(d->pager()->previousButton()->isEnabled());

        // A card opens its album; its play button plays it.
        QStringList played;
        artist::ArtistData data = rich();
        data.groups = {{l10n::L().tabAlbums(), {disc(QStringLiteral("One"), &played)}}};
        page = show(data);
        artist::DiscCard* card = page->discography()->row()->cards()[0];
        clickAt(card, QPoint(10, 10));
        QCOMPARE(app().path(), QStringLiteral("/album/@fixture/One"));
        hoverWidget(card, true);
        step(300);
        QVERIFY(card->playButton()->isVisible());
        QVERIFY(card->zoom() > 1.04);
        clickAt(card->playButton());
        QCOMPARE(played, QStringList{"One"});
    }

    void aTabOfSixDoesNotScroll_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("pager");
        QTest::newRow("six") << 6 << false;
        QTest::newRow("seven") << 7 << true;
    }
    void aTabOfSixDoesNotScroll()
    {
        QFETCH(int, count);
        QFETCH(bool, pager);
        artist::ArtistData data = rich();
        data.groups = {{l10n::L().tabAlbums(), {}},
                       {l10n::L().artistSinglesAndEps(), discs(QStringLiteral("S"), count)}};
        artist::ArtistPage* page = show(data);
        artist::Discography* d = page->discography();
        // Only the singles have releases: one tab, selected.
        QCOMPARE(d->tabs().size(), 1);
        QCOMPARE(d->tabs()[0]->title(), l10n::L().artistSinglesAndEps());
        QVERIFY(d->tabs()[0]->selected());
        QCOMPARE(bool(d->pager()), pager);
        QCOMPARE(d->row()->maxOffset() > 0, pager);
        if (pager) {
            QVERIFY(!d->pager()->previousButton()->isEnabled());
            QVERIFY(d->pager()->nextButton()->isEnabled());
        }
    }

    // The follow button changes at once with a toast; a failure puts it
    // back and says which way failed; a source without the operation shows
    // no button.
    void followTogglesThroughTheState_data()
    {
        QTest::addColumn<bool>("following");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("follow") << false << false << QStringList{l10n::L().artistFollowed(QStringLiteral("Mira Holm"))};
        QTest::newRow("follow fails") << false << true
                                      << QStringList{l10n::L().artistFollowed(QStringLiteral("Mira Holm")),
                                                     "Could not follow, try again later"};
        QTest::newRow("unfollow") << true << false << QStringList{"Unfollowed"};
        QTest::newRow("unfollow fails") << true << true
                                        << QStringList{"Unfollowed", "Could not unfollow, try again later"};
    }
    void followTogglesThroughTheState()
    {
        QFETCH(bool, following);
        QFETCH(bool, fails);
        QFETCH(QStringList, toasts);
        Gate gate;
        gate.closed = true;
        QList<bool> asked;
        artist::ArtistData data = rich();
        data.following = following;
        data.onFollow = followAction(&gate, fails, &asked);
        ToastRecorder recorder;
        artist::ArtistPage* page = show(data);
        Btn* button = page->actions()->followButton();
        QVERIFY(button);
        const QString before = following ? l10n::L().actionFollowing() : l10n::L().actionFollow();
        const QString after = following ? l10n::L().actionFollow() : l10n::L().actionFollowing();
        QCOMPARE(button->label(), before);

        clickAt(button);
        // Before the source answers: the new state, on both bars, and the toast.
        QCOMPARE(asked, QList<bool>{!following});
        QCOMPARE(button->label(), after);
        QCOMPARE(page->compactBar()->actions()->followButton()->label(), after);
        // Both bars' buttons take the width of the new label, whole.
        for (artist::Actions* actions : {page->actions(), page->compactBar()->actions()}) {
            Btn* follow = actions->followButton();
            QTRY_COMPARE(follow->width(), follow->sizeHint().width());
            QTRY_COMPARE(actions->width(), actions->sizeHint().width());
            QVERIFY(actions->rect().contains(follow->geometry()));
        }
        QCOMPARE(page->following(), !following);
        QCOMPARE(recorder.texts, toasts.mid(0, 1));

        gate.open();
        QTRY_COMPARE(recorder.texts, toasts);
        QCOMPARE(button->label(), fails ? before : after);
        QCOMPARE(page->following(), fails ? following : !following);

        // Without the operation there is no follow button.
        data.onFollow = nullptr;
        page = show(data);
        QVERIFY(!page->actions()->followButton());
        QVERIFY(!page->compactBar()->actions()->followButton());
    }

    // A refreshed value of the same artist keeps the tab, the expanded
    // top tracks and the follow state the user chose.
    void refreshedDataKeepsThePageState()
    {
        Gate gate;
        QList<bool> asked;
        artist::ArtistData data = rich();
        data.onFollow = followAction(&gate, false, &asked);
        artist::ArtistPage* page = show(data);
        clickAt(page->actions()->followButton());
        clickAt(page->discography()->tabs()[1]);
        clickAt(page->top()->hotTitle()->link());
        QTRY_VERIFY(page->state().expanded);

        data.following = false;
        data.groups[1].second = {disc(QStringLiteral("Only single"))};
        page = show(data, page->sharedState());
        QVERIFY(page->following());
        QCOMPARE(page->actions()->followButton()->label(), l10n::L().actionFollowing());
        QCOMPARE(page->discography()->selected(), 1);
        QCOMPARE(page->top()->rows()->count(), data.hotTracks.size());

        // Fewer tabs clamp the stored tab.
        data.groups[1].second.clear();
        page = show(data, page->sharedState());
        QCOMPARE(page->discography()->selected(), 0);
        QVERIFY(page->discography()->tabs()[0]->selected());
    }

    // At most eight similar artists, each opening its page; one without a
    // route does not react.
    void similarArtistsOpenTheirPages()
    {
        artist::ArtistData data = rich();
        data.related[3].route.clear();
        artist::ArtistPage* page = show(data);
        QVERIFY(page->similar());
        const QList<artist::SimilarArtist*>& entries = page->similar()->entries();
        QCOMPARE(entries.size(), 8);
        QCOMPARE(entries.last()->related().name, QStringLiteral("Similar 8"));
        // Spread over the width: the last one ends at the right edge.
        QCOMPARE(entries.last()->geometry().right() + 1, page->similar()->width());

        const QString before = app().path();
        clickAt(entries[3]);
        QCOMPARE(app().path(), before);
        clickAt(entries[1]);
        QCOMPARE(app().path(), QStringLiteral("/artist/@fixture/sim-2"));
    }

    // An artist with nothing but a name shows only the header, and its play
    // button is disabled; the latest release opens and plays.
    void anArtistWithoutReleases()
    {
        artist::ArtistData data;
        data.name = QStringLiteral("Nameless Echo");
        artist::ArtistPage* page = show(data);
        QVERIFY(!page->top());
        QVERIFY(!page->discography());
        QVERIFY(!page->similar());
        QVERIFY(!page->actions()->playButton()->isEnabled());
        clickAt(page->actions()->playButton());
        QVERIFY(app().queue().isEmpty());

        // Empty groups are no discography either.
        data.groups = {{l10n::L().tabAlbums(), {}}, {l10n::L().artistSinglesAndEps(), {}}};
        QStringList played;
        data.latest = disc(QStringLiteral("Latest"), &played);
        data.latest->count = QStringLiteral("3 tracks");
        page = show(data);
        QVERIFY(!page->discography());
        QVERIFY(page->top());
        QVERIFY(!page->top()->rows());
        artist::LatestCard* card = page->top()->latestCard();
        QVERIFY(card);
        // Without a kind the card names an album.
        QCOMPARE(card->lines(), (QStringList{l10n::L().albumKindAlbum(), QString(), QStringLiteral("3 tracks")}));
        clickAt(card->playButton());
        QCOMPARE(played, QStringList{"Latest"});
        hoverWidget(card, true);
        step(300);
        QCOMPARE(card->lift(), artist::LatestCard::kRise);
        clickAt(card, QPoint(60, 60));
        QCOMPARE(app().path(), QStringLiteral("/album/@fixture/Latest"));
    }

    // The artist route of the page host: the fixture source's artist, and a
    // source that is not registered.
    void theRouteShowsTheSourcesArtist()
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(1240, 820);
        PageHost host(app(), window_.get());
        host.setGeometry(window_->rect());
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));

        app().go(Route::remote(Route::Kind::remoteArtist, fixture().sourceId(), QStringLiteral("ar-mira")).text());
        QTRY_VERIFY(qobject_cast<RemoteArtistPage*>(host.currentPage()));
        auto* route = qobject_cast<RemoteArtistPage*>(host.currentPage());
        QCOMPARE(route->id(), QStringLiteral("ar-mira"));
        QVERIFY(route->loaded());
        QTRY_COMPARE(route->loaded()->display(), LoadedView::Display::data);
        auto* page = qobject_cast<artist::ArtistPage*>(route->loaded()->body());
        QVERIFY(page);
        QCOMPARE(page->data().name, QStringLiteral("Mira Holm"));
        QCOMPARE(page->key(), fixture().sourceId() + QStringLiteral("/artist/ar-mira"));
        // Newest first: the single of 2024 is the latest release.
        QCOMPARE(page->data().latest->name, QStringLiteral("Tidewater"));
        QVERIFY(page->compactBar()->dragStrip());
        QVERIFY(page->actions()->followButton());

        app().go(Route::remote(Route::Kind::remoteArtist, QStringLiteral("gone"), QStringLiteral("a/b@c")).text());
        QTRY_VERIFY(qobject_cast<RemoteArtistPage*>(host.currentPage()) &&
                    qobject_cast<RemoteArtistPage*>(host.currentPage())->id() == QStringLiteral("a/b@c"));
        route = qobject_cast<RemoteArtistPage*>(host.currentPage());
        QCOMPARE(route->body(), RemoteArtistPage::Body::missing);
        QVERIFY(!route->loaded());
        auto* notice = route->content()->findChild<Notice*>();
        QVERIFY(notice);
        QCOMPARE(notice->message(), l10n::L().remotePluginMissing(QStringLiteral("gone")));
        auto* back = route->content()->findChild<BackBtn*>();
        QVERIFY(back);
        clickAt(back);
        QTRY_VERIFY(!app().path().contains(QLatin1String("gone")));
    }

    // A plug-in's artist through its worker: the placeholder, then the page
    // with the discography split and sorted, and a follow that reaches the
    // plug-in (and one it refuses, which goes back).
    void aPluginsArtistComesThroughItsWorker()
    {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        plugin::setPluginLanguage("en");
        QTemporaryDir plugins;
        QVERIFY(plugins.isValid());
        const QByteArray script = R"js(
const sine = { id: 'ar-sine', name: 'Sine' };
let follows = [];
export const artist = async ({ id }) => ({
  artist: { id, name: 'Sine Wave', following: false },
  tracks: [{ id: 't-1', name: 'Tone', artists: [sine] }, { id: 't-2', name: 'Hum', artists: [sine] }],
  albums: [
    { id: 'al-old', name: 'Old', kind: 'album', released: '2019-05-01', trackCount: 9 },
    { id: 'al-ep', name: 'Short', kind: 'ep', released: '2022-01-02', trackCount: 3 },
    { id: 'al-caps', name: 'Caps', kind: 'EP', released: '2021' },
    { id: 'al-none', name: 'Undated', kind: 'album' },
  ],
  related: [{ id: 'ar-pulse', name: 'Pulse' }],
});
export const followArtist = async ({ id, on }) => {
  if (!on) throw new Error('refused');
  follows.push(id);
};
)js";
        const QString folder = writePlugin(plugins.path() + QStringLiteral("/tunes"),
                                           Json{{"id", "tunes"}, {"name", "Tunes"}, {"version", "1.0.0"}},
                                           {{QStringLiteral("index.js"), script}});
        std::shared_ptr<plugin::PluginSource> source =
            waitTask(plugin::PluginSource::start(folder, false, app_->home.supportDir() + "/plugin-data"));
        AppStateTestAccess(app()).sources.add(source);
        app().notifyListeners(StateArea::sources);

        window_ = std::make_unique<QWidget>();
        window_->resize(1240, 820);
        auto* route = new RemoteArtistPage(app(), QStringLiteral("tunes"), QStringLiteral("ar-sine"), window_.get());
        route->setGeometry(window_->rect());
        window_->show();
        QCOMPARE(route->loaded()->display(), LoadedView::Display::waiting);
        QVERIFY(qobject_cast<ArtistSkeleton*>(route->loaded()->body()));
        QTRY_COMPARE_WITH_TIMEOUT(route->loaded()->display(), LoadedView::Display::data, 20000);
        auto* page = qobject_cast<artist::ArtistPage*>(route->loaded()->body());
        QVERIFY(page);
        step(1000);
        QCOMPARE(namesOf(page->data().hotTracks), (QStringList{"Tone", "Hum"}));
        QCOMPARE(page->data().hotTracks[0].track->source, QStringLiteral("tunes"));
        QCOMPARE(page->data().latest->name, QStringLiteral("Short"));
        QCOMPARE(page->data().latest->kind, QStringLiteral("EP"));
        QCOMPARE(page->data().latest->date, QStringLiteral("2022-1-2"));
        QCOMPARE(page->data().latest->count, QStringLiteral("3 tracks"));
        QStringList main;
        for (const artist::ArtistDisc& d : page->data().groups[0].second) main << d.name;
        QCOMPARE(main, (QStringList{"Caps", "Old", "Undated"}));
        QCOMPARE(page->discography()->tabs().size(), 2);
        QCOMPARE(page->data().related[0].route, QStringLiteral("/artist/@tunes/ar-pulse"));

        ToastRecorder recorder;
        clickAt(page->actions()->followButton());
        QCOMPARE(page->actions()->followButton()->label(), l10n::L().actionFollowing());
        // Unfollowing is refused by the plug-in: the button goes back.
        clickAt(page->actions()->followButton());
        QCOMPARE(page->actions()->followButton()->label(), l10n::L().actionFollow());
        QTRY_COMPARE_WITH_TIMEOUT(recorder.texts.size(), 3, 20000);
        QCOMPARE(recorder.texts.last(), QStringLiteral("Could not unfollow, try again later"));
        QCOMPARE(page->actions()->followButton()->label(), l10n::L().actionFollowing());
        window_.reset();
        waitTask(source->close());
    }
};

QTEST_MAIN(TestArtistPage)
#include "tst_artist_page.moc"
