// The window's layers, hover and keyboard focus as a person meets them in the
// running program over the view fixture's source: page and tab changes show no
// light frame, Escape closes only the top layer, a toast shows over every dim,
// no tip stands over an open menu, hover follows content that moves under a
// resting pointer and lets it go once the pointer moves on, the keys come back
// to the page after its menu closes, and
// what is typed right after the rail opened Search goes into its field. The
// animation clock is stepped by hand, so a picture can be taken mid-change.
#include <QCursor>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include "core/toast.h"
#include "journeys/journey_input.h"
#include "journeys/journey_window.h"
#include "pages/comments/comments_panel.h"
#include "pages/comments/composer.h"
#include "pages/home/category_cards.h"
#include "pages/home/shelf_card.h"
#include "pages/library/album_shelf.h"
#include "pages/library/albums_body.h"
#include "pages/library/artist_cloud.h"
#include "pages/library/artists_body.h"
#include "pages/library/shelf_item.h"
#include "pages/search/search_page.h"
#include "pages/source/discover_bars.h"
#include "pages/source/discover_view.h"
#include "shell/page_host.h"
#include "shell/rail.h"
#include "shell/shell.h"
#include "shell/toast_view.h"
#include "support/fixture_texts.h"
#include "support/light_pixels.h"
#include "support/view_fixture.h"
#include "ui/buttons.h"
#include "ui/dialog_card.h"
#include "ui/keyed_widget_switcher.h"
#include "ui/menu.h"
#include "ui/mini_player.h"
#include "ui/motion.h"
#include "ui/overlay_host.h"
#include "ui/theme_shell_tokens.h"
#include "ui/tip.h"
#include "ui/volume_seg.h"

using journey::findShown;

namespace {

// The program in its window with the fixture's source as the current one.
struct LayersProgram {
    journey::JourneyWindow window;
    std::unique_ptr<ViewFixture> fixture;

    ~LayersProgram() { window.closeAndWait(); }

    bool open()
    {
        if (!window.open()) return false;
        if (!QTest::qWaitFor([this] { return window.app().pluginsLoaded(); }, journey::kStepWaitMs)) return false;
        fixture = std::make_unique<ViewFixture>();
        useViewFixture(window.app(), *fixture);
        return true;
    }
    AppState& app() const { return window.app(); }
    QWidget* frame() const { return window.window(); }
    OverlayHost* overlay() const { return OverlayHost::of(frame()); }
    QImage picture() const { return frame()->grab().toImage(); }
    template <typename T>
    T* shown() const
    {
        return findShown<T>(frame(), [](T*) { return true; });
    }
    // A widget's rectangle in the window.
    QRect rectOf(const QWidget* widget) const { return QRect(widget->mapTo(frame(), QPoint()), widget->size()); }
};

bool layersNear(QRgb a, QColor b, int tolerance = 6)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance &&
           qAbs(qBlue(a) - b.blue()) <= tolerance;
}

// Turns the wheel at a point of the window as the platform delivers it: to
// the widget under the pointer and on to its parents while they ignore it.
void layersWheel(QWidget* window, QPoint at, int notches)
{
    for (int i = 0; i < std::abs(notches); ++i) {
        QWheelEvent wheel(at, window->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, notches > 0 ? 120 : -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(window->windowHandle(), &wheel);
        QCoreApplication::processEvents();
    }
}

// The window system's pointer moves to the point of the window: the window
// hears it as the platform reports it.
void layersPointerAt(QWidget* window, QPoint at)
{
    QCursor::setPos(window->mapToGlobal(at));
    QCoreApplication::processEvents();
}

// The tap targets of the window that show hover.
QList<Tap*> layersHoveredTaps(QWidget* window)
{
    QList<Tap*> taps;
    for (Tap* tap : window->findChildren<Tap*>())
        if (tap->isVisible() && tap->hovered()) taps << tap;
    return taps;
}

// The tap targets under the point of the window, innermost first.
QList<Tap*> layersTapsUnder(QWidget* window, QPoint at)
{
    QList<Tap*> taps;
    for (QWidget* w = window->childAt(at); w && w != window; w = w->parentWidget())
        if (auto* tap = qobject_cast<Tap*>(w)) taps << tap;
    return taps;
}

}  // namespace

class TestLayersAndFocus : public QObject {
    Q_OBJECT

private:
    motion::ManualClock clock_;

    // Steps the animation clock, letting the event loop run between steps
    // (what follows a move is done once per turn of the loop).
    void run(int ms)
    {
        for (int done = 0; done < ms; done += 16) {
            clock_.advance(16);
            QCoreApplication::processEvents();
        }
    }

    // Home with a shelf card in view (the page's sections run further down
    // than the window), the page settled; null when none shows.
    home_sections::ShelfCard* homeCardInView(LayersProgram& p)
    {
        p.app().go(QStringLiteral("/home"));
        home_sections::ShelfCard* card = nullptr;
        const auto inView = [](home_sections::ShelfCard* c) { return journey::reaches(c, c->rect().center()); };
        if (!QTest::qWaitFor([&] { return (card = findShown<home_sections::ShelfCard>(p.frame(), inView)) != nullptr; },
                             journey::kStepWaitMs))
            return nullptr;
        run(1500);
        return card;
    }

    // The library's album shelf with the fixture's ten albums, its entrance
    // played out; null when it does not come.
    library::AlbumsBody* openAlbumShelf(LayersProgram& p)
    {
        p.app().go(QStringLiteral("/library"));
        library::AlbumsBody* body = nullptr;
        if (!QTest::qWaitFor([&] { return (body = p.shown<library::AlbumsBody>()) && body->albums().size() == 10; },
                             journey::kStepWaitMs))
            return nullptr;
        run(1500);
        return body;
    }

    // The largest share of light pixels of the area at a few moments of a
    // change that `change` starts; fails when no change was running then.
    double lightWhileSwitching(LayersProgram& p, const std::function<QRect()>& area,
                               const std::function<int()>& entries, const std::function<void()>& change)
    {
        change();
        QCoreApplication::processEvents();
        double most = 0;
        bool switching = false;
        for (int ms : {16, 32, 64}) {
            clock_.advance(ms == 16 ? 16 : ms / 2);
            switching = switching || entries() >= 2;
            most = std::max(most, lightShare(p.picture(), area()));
        }
        run(1000);
        return switching ? most : -1;
    }

    QRect pageArea(const LayersProgram& p) const { return p.rectOf(p.window.shell()->pageHost()); }

    void openNowPlayingComposer(LayersProgram& p)
    {
        p.app().playList(p.fixture->entries({view_fixture::kCommentTrack}));
        p.app().openNowPlaying(NpTab::comments);
        run(1000);
        comments::CommentsPanel* panel = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((panel = p.shown<comments::CommentsPanel>()) && panel->writeButton(),
                                 journey::kStepWaitMs);
        QVERIFY(journey::clickOn(panel->writeButton()));
        run(400);
        QVERIFY(p.overlay()->entry(OverlayHost::Kind::composer));
    }

private slots:
    void init()
    {
        motion::setClock(&clock_);
        TipAnchor::setDelay(std::chrono::milliseconds(600));
    }
    void cleanup()
    {
        menu::closeMenu();
        misc::toast().show(QString());
        motion::setClock(nullptr);
    }

    // The leaving page is seen over the window's dark background, never over
    // a light one: going to another page, back, and to another discover tab.
    void changesShowNoLightFrame()
    {
        LayersProgram p;
        QVERIFY(p.open());
        run(1000);
        AppState& app = p.app();
        const auto pages = [&p] { return p.window.shell()->pageHost()->switcher()->switcher().entryCount(); };
        const auto area = [&p, this] { return pageArea(p); };

        const double forward = lightWhileSwitching(p, area, pages, [&app] { app.go(QStringLiteral("/settings")); });
        QVERIFY2(forward >= 0 && forward < 0.08, qPrintable(QString::number(forward)));
        const double back = lightWhileSwitching(p, area, pages, [&app] { app.back(); });
        QVERIFY2(back >= 0 && back < 0.08, qPrintable(QString::number(back)));

        app.go(QStringLiteral("/discover"));
        Discover* discover = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((discover = p.shown<Discover>()) && discover->bars() && !discover->loading(),
                                 journey::kStepWaitMs);
        run(1000);
        home_sections::GroupCard* card = discover->bars()->cards()->cards().value(2);
        QVERIFY(card);
        const double tab = lightWhileSwitching(
            p, [&p, discover] { return p.rectOf(discover); },
            [discover] { return discover->switcher().switcher().entryCount(); },
            [card] { QVERIFY(journey::clickOn(card)); });
        QVERIFY2(tab >= 0 && tab < 0.08, qPrintable(QString::number(tab)));
    }

    // With the composer over the now-playing view, Escape through the window
    // closes the composer alone; the next one closes the view.
    void escapeClosesOnlyTheTopLayer()
    {
        LayersProgram p;
        QVERIFY(p.open());
        openNowPlayingComposer(p);
        if (QTest::currentTestFailed()) return;
        auto* composer = qobject_cast<comments::Composer*>(p.overlay()->entry(OverlayHost::Kind::composer));
        QVERIFY(composer);

        journey::pressKey(p.frame(), Qt::Key_Escape);
        QVERIFY(composer->state().closing);
        QVERIFY(p.app().nowPlayingOpen());
        run(400);
        QVERIFY(!p.overlay()->entry(OverlayHost::Kind::composer));
        QVERIFY(p.app().nowPlayingOpen());

        journey::pressKey(p.frame(), Qt::Key_Escape);
        QVERIFY(!p.app().nowPlayingOpen());
    }

    // A toast raised while the composer's backdrop or a dialog's dim covers
    // the window is seen over it.
    void toastsShowOverEveryDim_data()
    {
        QTest::addColumn<bool>("composer");
        QTest::newRow("over the composer") << true;
        QTest::newRow("over a dialog") << false;
    }
    void toastsShowOverEveryDim()
    {
        QFETCH(bool, composer);
        LayersProgram p;
        QVERIFY(p.open());
        if (composer) {
            openNowPlayingComposer(p);
            if (QTest::currentTestFailed()) return;
        } else {
            dialog::showTextDialog(p.window.shell(), QStringLiteral("About"),
                                   QStringLiteral("A dialog over the page."));
            run(400);
            QVERIFY(p.overlay()->entry(OverlayHost::Kind::dialog));
        }
        const QString text = QStringLiteral("Comment posted");
        misc::showToast(text);
        run(400);
        ToastView* toast = p.window.shell()->toast();
        const QRect pill =
            ToastView::pillRect(text, toast->size()).toAlignedRect().translated(toast->mapTo(p.frame(), QPoint()));
        const QImage picture = p.picture();
        QVERIFY(layersNear(picture.pixel(pill.center().x(), pill.bottom() - 3), theme::toast::fill, 4));
        QVERIFY(layersNear(picture.pixel(pill.left() + 6, pill.center().y()), theme::toast::fill, 4));
    }

    // A tip shown or waiting when a menu opens never shows while the menu does.
    void noTipOverAnOpenMenu_data()
    {
        QTest::addColumn<int>("restMs");
        QTest::newRow("tip shown") << 800;
        QTest::newRow("tip waiting") << 200;
    }
    void noTipOverAnOpenMenu()
    {
        QFETCH(int, restMs);
        LayersProgram p;
        QVERIFY(p.open());
        p.app().playList(p.fixture->entries({view_fixture::kCommentTrack}));
        run(1000);
        auto* now = findShown<Tap>(
            p.frame(), [](Tap* tap) { return tap->tooltip() && tap->hasOnSecondaryTap() && TipScope::enabled(tap); });
        QVERIFY(now);
        QVERIFY(journey::hoverOn(now));
        run(restMs);

        QCOMPARE(now->tipAnchor() && now->tipAnchor()->tipShown(), restMs >= 600);

        QTest::mouseClick(now, Qt::RightButton, {}, now->rect().center());
        QTRY_VERIFY(menu::openMenu());
        run(1200);
        QVERIFY(menu::openMenu());
        QVERIFY(!p.overlay()->entry(OverlayHost::Kind::tip));
        QVERIFY(!findShown<TipPill>(p.frame(), [](TipPill*) { return true; }));
    }

    // Content that moves under a resting pointer: the shelf after an arrow
    // key lifts the spine now under the pointer and no other; a home shelf
    // card scrolled away loses its hover and the one scrolled under gains it.
    void hoverFollowsMovingContent()
    {
        LayersProgram p;
        QVERIFY(p.open());
        library::AlbumsBody* body = openAlbumShelf(p);
        QVERIFY(body);
        library::ShelfItem* spine = body->shelf()->itemAt(3);
        QVERIFY(spine && spine->isVisible());
        const QPoint pointer = p.rectOf(spine).center();
        QVERIFY(journey::hoverOn(spine));
        run(400);
        QVERIFY(spine->pointerInside());
        QCOMPARE(spine->lift(), library::ShelfItem::kLift);

        journey::pressKey(p.frame(), Qt::Key_Right);
        run(1500);
        QCOMPARE(body->currentIndex(), 1);
        const QList<Tap*> under = layersTapsUnder(p.frame(), pointer);
        auto* now = qobject_cast<library::ShelfItem*>(under.value(0));
        QVERIFY(now && now != spine);
        for (int i = 0; i < body->shelf()->itemCount(); ++i) {
            library::ShelfItem* item = body->shelf()->itemAt(i);
            if (!item || !item->isVisible()) continue;
            QCOMPARE(item->pointerInside(), item == now);
            if (item != now) QCOMPARE(item->lift(), 0.0);
        }
        if (now->focusValue() == 0) QCOMPARE(now->lift(), library::ShelfItem::kLift);

        home_sections::ShelfCard* card = homeCardInView(p);
        QVERIFY(card);
        const QPoint onCard = p.rectOf(card).center();
        QVERIFY(journey::hoverOn(card));
        run(400);
        QVERIFY(card->hovered());
        layersWheel(p.frame(), onCard, -3);
        run(1500);
        QVERIFY(p.rectOf(card).center() != onCard);
        const QList<Tap*> nowUnder = layersTapsUnder(p.frame(), onCard);
        QCOMPARE(card->hovered(), nowUnder.contains(card));
        for (Tap* tap : nowUnder) QVERIFY(tap->pointerInside());
    }

    // Hover goes where the pointer goes after the content moved under it: a
    // home card a wheel scroll brought under the pointer lets its hover go
    // once the pointer moves onto empty space; an artist bubble that a tab
    // switch shows under the pointer takes hover at once and lets it go the
    // same way; the volume pop-up closes when a resize of the window moves it
    // from under the pointer, and opens again where the pointer finds it.
    void hoverFollowsThePointerOnceContentMoved()
    {
        LayersProgram p;
        QVERIFY(p.open());
        QWidget* frame = p.frame();
        // A point of the page's margin, beside the sections: no target there.
        const auto emptyAt = [&](int y) {
            const QPoint at(p.rectOf(p.window.shell()->pageHost()).left() + 16, y);
            return layersTapsUnder(frame, at).isEmpty() ? std::optional<QPoint>(at) : std::nullopt;
        };

        home_sections::ShelfCard* card = homeCardInView(p);
        QVERIFY(card);
        const QPoint onCard = p.rectOf(card).center();
        layersPointerAt(frame, onCard);
        run(400);
        QVERIFY(card->hovered());
        // Notch by notch until another card comes under the pointer; after
        // each, what is hovered is what lies under the pointer.
        QList<Tap*> nowUnder{card};
        for (int notch = 0; notch < 12 && (nowUnder.isEmpty() || nowUnder.contains(card)); ++notch) {
            layersWheel(frame, onCard, -1);
            run(1500);
            nowUnder = layersTapsUnder(frame, onCard);
            const QList<Tap*> hovered = layersHoveredTaps(frame);
            QCOMPARE(QSet<Tap*>(hovered.begin(), hovered.end()), QSet<Tap*>(nowUnder.begin(), nowUnder.end()));
        }
        QVERIFY2(!nowUnder.isEmpty() && !nowUnder.contains(card), "no other target came under the pointer");
        const std::optional<QPoint> homeEmpty = emptyAt(onCard.y());
        QVERIFY(homeEmpty);
        layersPointerAt(frame, *homeEmpty);
        run(600);
        QCOMPARE(layersHoveredTaps(frame), QList<Tap*>());
        for (home_sections::ShelfCard* shown : frame->findChildren<home_sections::ShelfCard*>())
            QCOMPARE(shown->coverScale(), 1.0);

        // The artists tab shown under a resting pointer.
        p.app().go(QStringLiteral("/library/artists"));
        library::ArtistCloud* cloud = nullptr;
        const auto laidOut = [&] {
            auto* body = p.shown<library::ArtistsBody>();
            cloud = body ? body->cloud() : nullptr;
            return cloud && cloud->cloud() && !cloud->cloud()->placements.isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(laidOut(), journey::kStepWaitMs);
        run(1500);
        const QPoint onBubble = cloud->viewport()->mapTo(frame, cloud->circleRect(0).center().toPoint());
        p.app().go(QStringLiteral("/library/albums"));
        QTRY_VERIFY_WITH_TIMEOUT(!p.shown<library::ArtistsBody>(), journey::kStepWaitMs);
        run(1500);
        layersPointerAt(frame, onBubble);
        run(400);
        p.app().go(QStringLiteral("/library/artists"));
        QTRY_VERIFY_WITH_TIMEOUT(laidOut(), journey::kStepWaitMs);
        run(1500);
        QCOMPARE(cloud->placementAt(cloud->viewport()->mapFrom(frame, onBubble)), std::optional<int>(0));
        QVERIFY(cloud->viewOf(0) && cloud->viewOf(0)->hovered());
        layersPointerAt(frame, cloud->viewport()->mapTo(frame, QPoint(4, cloud->viewport()->height() / 2)));
        run(400);
        QVERIFY(!cloud->viewOf(0)->hovered());

        // The window resized under a pointer resting on the volume of the
        // mini player, which shows once a track is queued.
        p.app().playList(p.fixture->entries({view_fixture::kCommentTrack}));
        VolumeSeg* volume = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((volume = p.window.shell()->miniPlayer()->volumeSeg()) && volume->isVisible(),
                                 journey::kStepWaitMs);
        run(1000);
        const auto onVolume = [&] { return volume->mapTo(frame, volume->tileRect().center().toPoint()); };
        layersPointerAt(frame, onVolume());
        run(600);
        QVERIFY(volume->hovered());
        const QPoint before = onVolume();
        frame->resize(frame->width() + 160, frame->height() + 100);
        run(600);
        QVERIFY(onVolume() != before);
        QVERIFY(!volume->hovered());
        layersPointerAt(frame, onVolume());
        run(600);
        QVERIFY(volume->hovered());
    }

    // The shelf's arrow keys work again once a menu it opened closes with
    // Escape: the keys go back to the page.
    void theKeysComeBackAfterAMenu()
    {
        LayersProgram p;
        QVERIFY(p.open());
        library::AlbumsBody* body = openAlbumShelf(p);
        QVERIFY(body);
        journey::pressKey(p.frame(), Qt::Key_Right);
        QCOMPARE(body->currentIndex(), 1);
        run(1000);

        library::ShelfItem* spine = body->shelf()->itemAt(3);
        QVERIFY(spine);
        QTest::mouseClick(spine, Qt::RightButton, {}, spine->rect().center());
        QTRY_VERIFY(menu::openMenu());
        run(400);
        journey::pressKey(p.frame(), Qt::Key_Escape);
        QVERIFY(!menu::openMenu());
        journey::pressKey(p.frame(), Qt::Key_Right);
        QCOMPARE(body->currentIndex(), 2);

        // The same after a dialog.
        run(1000);
        dialog::showTextDialog(body, QStringLiteral("About"), QStringLiteral("A dialog over the shelf."));
        run(400);
        journey::pressKey(p.frame(), Qt::Key_Escape);
        QVERIFY(!p.overlay()->entry(OverlayHost::Kind::dialog));
        journey::pressKey(p.frame(), Qt::Key_Right);
        QCOMPARE(body->currentIndex(), 3);
    }

    // What is typed right after the rail's search button goes into the
    // field; a space is a space, not play or pause.
    void searchTakesWhatIsTypedAtOnce()
    {
        LayersProgram p;
        QVERIFY(p.open());
        p.app().playList(p.fixture->entries({view_fixture::kCommentTrack}));
        run(400);
        const bool playing = p.app().playing();
        shell::NavBtn* search = p.window.shell()->rail()->button(QStringLiteral("search"));
        QVERIFY(search);
        QVERIFY(journey::clickOn(search));
        QCoreApplication::processEvents();
        journey::typeText(p.frame(), QStringLiteral("lo fi"));
        auto* page = p.shown<RemoteSearchPage>();
        QVERIFY(page);
        QCOMPARE(page->editor()->text(), QStringLiteral("lo fi"));
        QCOMPARE(p.app().playing(), playing);
    }
};

QTEST_MAIN(TestLayersAndFocus)
#include "tst_layers_and_focus.moc"
