/*
 * Drives a Shelf of home page cards in a shown window and checks where the cards land, what they
 * open or play, and how paging, the wheel and the faded ends follow the scroll offset. show()
 * builds the window and shelf from a section; the tests then click, send wheel events or call
 * step(), and read the shelf's state back. Animations are given the test's own clock for the whole
 * run, so a position part way through a slide can be checked. Each test starts with a new app, and
 * pixel checks wait until the covers in view have loaded.
 */
#include <QGraphicsOpacityEffect>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "l10n/l10n.h"
#include "pages/home/section_parts.h"
#include "pages/home/shelf.h"
#include "state/routes.h"
#include "support/fixture_pages.h"
#include "support/fixture_view_test.h"
#include "support/view_fixture.h"
#include "ui/buttons.h"
#include "ui/cover.h"
#include "ui/menu.h"
#include "ui/motion.h"
#include "ui/overhang.h"
#include "ui/theme.h"

using home_sections::ShelfCard;

namespace {

// The values are positions in the fixture home page's list of sections, so their order has to
// match that page: kReleases reads the section at index 1.
enum ShelfFixtureSection { kModes, kReleases, kForYou };

Section shelfFixtureSection(const ViewFixture& fixture, ShelfFixtureSection which)
{
    return Browse::fromJson(view_fixture::homePage(fixture.catalogue())).sections.value(which);
}

// A section of that many of the fixture's albums.
Section albums(const ViewFixture& fixture, int count)
{
    // The list is doubled until it is long enough and then cut: three albums and a count of 11
    // would go 3, 6, 12 and back to 11. Albums therefore repeat, ids included. The section must
    // hold at least one album, since doubling an empty list never makes it longer.
    Section section = shelfFixtureSection(fixture, kReleases);
    while (section.albums.size() < count) section.albums << section.albums;
    section.albums = section.albums.mid(0, count);
    return section;
}

// Lets two track lists be compared by name and order alone, whatever else their entries hold.
QStringList names(const QList<data::Track>& tracks)
{
    QStringList out;
    for (const data::Track& t : tracks) out << t.name;
    return out;
}

// How far a pixel is from the page's background colour.
int distanceFromBackground(const QImage& image, QPoint at)
{
    const QColor pixel = image.pixelColor(at);
    const QColor bg = QColor::fromRgba(theme::P.bg);
    // The sum is 0 for the background itself and at most 3 * 255 = 765; alpha does not count.
    return std::abs(pixel.red() - bg.red()) + std::abs(pixel.green() - bg.green()) + std::abs(pixel.blue() - bg.blue());
}

}  // namespace

// The shelf over the fixture's state: its layout for a table of widths, the
// cards it makes of a section, the pager and the wheel, and the faded ends
// seen on its pixels.
class TestHomeShelf : public FixtureViewTest {
    Q_OBJECT

private:
    // A shown window on the page's background holding the shelf at the width.
    Shelf* show(Section section, int width)
    {
        // Replacing window_ destroys the window of an earlier call together with its shelf, so a
        // returned Shelf pointer is good only until the next show() or cleanup().
        window_ = std::make_unique<QWidget>();
        // drawnAt() measures distance from theme::P.bg, so the window has to paint that same
        // colour behind the strip.
        window_->setAutoFillBackground(true);
        QPalette palette = window_->palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(theme::P.bg));
        window_->setPalette(palette);
        auto* shelf = new Shelf(app(), fixture().sourceId(), std::move(section), window_.get());
        // The shelf's place starts its room in, so the shelf's widget fills the window.
        const int room = ShelfCard::kRoom;
        const QRect place = overhang::place(shelf, QPoint(room, room), width);
        window_->resize(width + 2 * room, place.height() + 2 * room);
        window_->show();
        // When it fails, QVERIFY does a plain return, which a function returning Shelf* cannot
        // contain, so the lambda takes it. A failed wait is recorded, but show() still goes on and
        // returns the shelf.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(window_.get())); }();
        return shelf;
    }

    void click(QWidget* target, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(target, button, {}, target->rect().center());
    }

    // Sends an angle delta with an empty pixel delta, as a notched mouse wheel does. sendEvent()
    // delivers the event before it returns, so the event can live on the stack and the tests can
    // read the offset straight after.
    static void wheel(QWidget* target, QPoint delta)
    {
        const QPointF at(target->rect().center());
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), delta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(target, &event);
    }

    // The covers of the cards in view have loaded (those with a picture).
    static bool coversInViewLoaded(Shelf* shelf)
    {
        // The rectangle is in the strip's content coordinates and starts at the scroll offset. The
        // height of 100000 leaves the horizontal position to decide, so cards of lower rows count
        // too.
        const QRect view(shelf->offset(), 0, shelf->strip()->viewport()->width(), 100000);
        for (const ShelfCard* card : shelf->cards()) {
            if (card->data().imageUrl.isEmpty() || !card->geometry().intersects(view)) continue;
            if (card->cover().slot().state() != ImageSlot::State::loaded) return false;
        }
        return true;
    }

    // Whether the strip's content under the point is drawn (not faded into
    // the background): cover pixels of the fixture are far from it.
    bool drawnAt(Shelf* shelf, int x)
    {
        const QImage image = window_->grab().toImage();
        const QRect strip = shelf->strip()->geometry();
        // Half a card's width below the inset aims at the covers of the first row.
        const int y = strip.top() + Shelf::kStripInset + int(shelf->cardWidth() / 2);
        // The x counts from the shelf's place, its room in from the window's edge.
        return distanceFromBackground(image, QPoint(ShelfCard::kRoom + x, y)) > 60;
    }

private slots:
    void initTestCase() { motion::setClock(&clock_); }
    // Takes the pointer to clock_ back out of motion, so that it is not kept after the tests are
    // done.
    void cleanupTestCase() { motion::setClock(nullptr); }

    void init() { app_ = std::make_unique<FixtureApp>(); }

    void cleanup()
    {
        // The order matters: the menu closes while the card it was opened from still exists, and
        // the window goes before app_ because its shelf was built over that app.
        menu::closeMenu();
        window_.reset();
        app_.reset();
    }

    void columnsAndCardsFollowTheWidth_data()
    {
        // A width holds n whole cards, each followed by a 24 px gap, and then half a card, so a
        // card is (width - 24 * n) / (n + 0.5) rounded down. For 1000 and n = 5 that is 880 / 5.5
        // = 160; for 500 and n = 3 it is 428 / 3.5 = 122.3, so 122. The 300 and 2500 rows hold n
        // at its bounds of 3 and 10.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("cardWidth");
        QTest::newRow("1000: five columns") << 1000 << 5 << 160.0;
        QTest::newRow("500: three, the fewest") << 500 << 3 << 122.0;
        QTest::newRow("300: still three") << 300 << 3 << 65.0;
        QTest::newRow("792: four") << 792 << 4 << 154.0;
        QTest::newRow("2500: ten, the most") << 2500 << 10 << 215.0;
    }

    void columnsAndCardsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(double, cardWidth);
        Shelf* shelf = show(albums(fixture(), 30), width);
        QCOMPARE(shelf->columns(), columns);
        QCOMPARE(shelf->cardWidth(), cardWidth);
        // A page is n cards with their gaps, 5 * 184 = 920 at a width of 1000, so the card that
        // was cut in half becomes the first whole one.
        QCOMPARE(shelf->pageStep(), (cardWidth + 24) * columns);
        // That many cards and half of the next one fill the width.
        const QList<ShelfCard*>& cards = shelf->cards();
        QCOMPARE(cards.size(), 30);
        QCOMPARE(cards[0]->coverRect().width(), cardWidth);
        // Comparing y keeps the lower rows out of the count, which would otherwise be a multiple
        // of the columns.
        const int shown = int(std::count_if(cards.begin(), cards.end(), [&](ShelfCard* card) {
            return card->geometry().right() < width && card->y() == cards[0]->y();
        }));
        QCOMPARE(shown, columns);
        // Cards run down the columns, so the column after the last whole one starts at index
        // columns * rows: with two rows of five, card 10. It begins inside the width and ends
        // beyond it.
        const ShelfCard* half = cards[columns * shelf->rows()];
        QVERIFY(half->x() < width);
        QVERIFY(half->geometry().right() >= width);
    }

    void cardsRunDownEachColumnOnceThereAreTwoRows_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rows");
        QTest::newRow("11 items: one row") << 11 << 1;
        QTest::newRow("12 items: two rows") << 12 << 2;
    }

    void cardsRunDownEachColumnOnceThereAreTwoRows()
    {
        QFETCH(int, count);
        QFETCH(int, rows);
        Shelf* shelf = show(albums(fixture(), count), 1000);
        QCOMPARE(shelf->rows(), rows);
        const QList<ShelfCard*>& cards = shelf->cards();
        for (int i = 0; i < count; ++i) {
            // Integer division gives the column: with two rows, card 5 is in column 2 at x = 2 *
            // 184 = 368, and its odd index puts it in the lower row. With one row i % 1 is 0, so
            // no card may sit lower than the first.
            QCOMPARE(cards[i]->x(), int((i / rows) * (160 + 24)));
            QCOMPARE(cards[i]->y() > cards[0]->y(), i % rows == 1);
        }
        // One row of 11: 2000 px, wider than the page; six columns of two:
        // 1080; and the cards' room at both ends.
        QCOMPARE(shelf->strip()->widget()->width(), (rows == 1 ? 2000 : 1080) + 2 * ShelfCard::kRoom);
        QVERIFY(shelf->overflow());
    }

    void thePagerPagesAndTheEndsFade()
    {
        // Eleven cards make one row of 2000 px in a 1000 px shelf, so the offset runs from 0 to
        // 1000 and a full page is 920.
        Shelf* shelf = show(albums(fixture(), 11), 1000);
        QVERIFY(shelf->previousButton() && shelf->nextButton());
        QVERIFY(!shelf->previousButton()->isEnabled());
        QVERIFY(shelf->nextButton()->isEnabled());
        // First page: the left end is drawn, the right end fades out.
        QVERIFY(!shelf->leftFaded() && shelf->rightFaded());
        QTRY_VERIFY(coversInViewLoaded(shelf));
        // Both probes land on a cover at every offset used here, not in a gap. At offsets 0, 920
        // and 1000, x = 996 is 996, 1916 and 1996 in the content, inside cards 5, 10 and 10. With
        // the covers loaded, a pixel close to the background therefore means the fade.
        QVERIFY(drawnAt(shelf, 4));
        QVERIFY(!drawnAt(shelf, 996));

        click(shelf->nextButton());
        step(200);
        // Strictly between the two stops: the page slides and does not jump.
        QVERIFY(shelf->offset() > 0 && shelf->offset() < 920);
        step(300);
        QCOMPARE(shelf->offset(), 920);
        QVERIFY(shelf->previousButton()->isEnabled() && shelf->nextButton()->isEnabled());
        QVERIFY(shelf->leftFaded() && shelf->rightFaded());
        QTRY_VERIFY(coversInViewLoaded(shelf));
        QVERIFY(!drawnAt(shelf, 4));
        QVERIFY(!drawnAt(shelf, 996));

        // The last page stops at the end of the strip: 2000 - 1000.
        click(shelf->nextButton());
        step(500);
        QCOMPARE(shelf->offset(), 1000);
        QVERIFY(shelf->previousButton()->isEnabled());
        QVERIFY(!shelf->nextButton()->isEnabled());
        QVERIFY(shelf->leftFaded() && !shelf->rightFaded());
        QTRY_VERIFY(coversInViewLoaded(shelf));
        QVERIFY(!drawnAt(shelf, 4));
        QVERIFY(drawnAt(shelf, 996));

        // A disabled arrow does nothing.
        click(shelf->nextButton());
        step(500);
        QCOMPARE(shelf->offset(), 1000);

        click(shelf->previousButton());
        step(500);
        // Going back moves a full page from the end, 1000 - 920 = 80, and does not return to the
        // earlier stop at 920. One more page would reach -840 and is held at 0.
        QCOMPARE(shelf->offset(), 80);
        click(shelf->previousButton());
        step(500);
        QCOMPARE(shelf->offset(), 0);
        QVERIFY(!shelf->previousButton()->isEnabled());
        QVERIFY(!shelf->leftFaded() && shelf->rightFaded());
    }

    void aSidewaysWheelScrollsTheStrip()
    {
        Shelf* shelf = show(albums(fixture(), 11), 1000);
        QWidget* viewport = shelf->strip()->viewport();

        // An upright wheel leaves the strip to the page around it.
        wheel(viewport, QPoint(0, -120));
        QCOMPARE(shelf->offset(), 0);

        // A negative sideways delta moves towards the end of the strip, a positive one back
        // towards the start.
        for (int i = 0; i < 5; ++i) wheel(viewport, QPoint(-120, 0));
        QVERIFY(shelf->offset() > 1);
        QVERIFY(shelf->previousButton()->isEnabled());
        QVERIFY(shelf->leftFaded());

        // Far more turns than the strip has room for, so the offset has to stop at its limit of
        // 2000 - 1000.
        for (int i = 0; i < 100; ++i) wheel(viewport, QPoint(-120, 0));
        QCOMPARE(shelf->offset(), 1000);
        QVERIFY(!shelf->nextButton()->isEnabled());
        QVERIFY(!shelf->rightFaded());

        // The wheel takes over from a page animation.
        click(shelf->previousButton());
        step(100);
        // Read while the slide from 1000 to 80 is still running. The wheel must end that slide: if
        // it ran on, step(500) would carry the offset away from the value kept in after.
        const int during = shelf->offset();
        QVERIFY(during < 1000);
        wheel(viewport, QPoint(120, 0));
        const int after = shelf->offset();
        step(500);
        QCOMPARE(shelf->offset(), after);
        QVERIFY(after < during);
    }

    void aShelfThatFitsHasNoPagerAndNoFade()
    {
        // Four cards of 160 take 4 * 184 - 24 = 712 px, which leaves room to spare in 1000.
        Shelf* shelf = show(albums(fixture(), 4), 1000);
        QVERIFY(!shelf->overflow());
        QVERIFY(!shelf->previousButton() && !shelf->nextButton());
        QVERIFY(!shelf->leftFaded() && !shelf->rightFaded());
        // The strip keeps its graphics effect even when nothing lies beyond either end; the effect
        // is only switched off.
        QVERIFY(!shelf->strip()->graphicsEffect()->isEnabled());
        QTRY_VERIFY(coversInViewLoaded(shelf));
        QVERIFY(drawnAt(shelf, 4));

        // Narrowed until it overflows, it gets its pager.
        window_->resize(500, window_->height());
        // Nothing lays the shelf out inside the window, so it is resized by hand to the height it
        // asks for. Three columns show three and a half cards, so the fourth one overflows.
        shelf->resize(500, shelf->heightForWidth(500));
        QVERIFY(shelf->overflow());
        QVERIFY(shelf->nextButton() && shelf->nextButton()->isEnabled());
        QVERIFY(shelf->rightFaded());
    }

    void cardsShowTheSectionsItemsInOrder()
    {
        Section section;
        section.title = QStringLiteral("Mixed");
        Playlist owned;
        owned.id = QStringLiteral("p1");
        owned.name = QStringLiteral("Owned");
        owned.owner = QStringLiteral("Mira");
        owned.plays = 12345;
        // Each playlist copies the one before and sets more on it, so the expected subtitles show
        // which text wins: a track count over the owner, and the playlist's own subtitle over
        // both.
        Playlist counted = owned;
        counted.id = QStringLiteral("p2");
        counted.trackCount = 25;
        // A play count of 0 must leave the card without a pill.
        counted.plays = 0;
        Playlist titled = counted;
        titled.subtitle = QStringLiteral("Fresh every day");
        section.playlists = {owned, counted, titled};
        Album album = fixture().album(QStringLiteral("al-natsu"));
        album.artists = {fixture().artist(QStringLiteral("ar-mira")), fixture().artist(QStringLiteral("ar-echo"))};
        section.albums = {album};
        section.tracks = {fixture().track(QStringLiteral("tr-harbour-2"))};
        section.artists = {fixture().artist(QStringLiteral("ar-jingyi"))};
        Shelf* shelf = show(section, 1200);

        const QList<ShelfCard*>& cards = shelf->cards();
        // Playlists come first, then albums, tracks and artists: indexes 0 to 2, 3, 4 and 5. The
        // checks below rely on that order.
        QCOMPARE(cards.size(), 6);
        QStringList subtitles;
        for (ShelfCard* card : cards) subtitles << card->data().subtitle;
        const data::Track track = fixture().entry(QStringLiteral("tr-harbour-2"));
        QCOMPARE(subtitles,
                 (QStringList{QStringLiteral("Mira"), l10n::L().countTracks(25), QStringLiteral("Fresh every day"),
                              album.artists[0].name + QStringLiteral("、") + album.artists[1].name, track.artists,
                              QString()}));
        QCOMPARE(cards[4]->data().title, track.name);
        QCOMPARE(cards[4]->data().imageUrl, track.imageUrl);
        // The play count shows on the first playlist only; the artist is round.
        QVERIFY(!cards[0]->pillRect().isEmpty());
        QVERIFY(cards[1]->pillRect().isEmpty());
        QVERIFY(cards[5]->data().circular);
        QCOMPARE(cards[5]->coverRadius(), cards[5]->coverRect().width() / 2.0);
        QVERIFY(!cards[0]->data().circular);
        QVERIFY(cards[5]->subtitleRect().isEmpty());
    }

    void cardsOpenTheirPagesAndTracksPlay()
    {
        Section section = shelfFixtureSection(fixture(), kForYou);
        Shelf* shelf = show(section, 2500);
        const QList<ShelfCard*>& cards = shelf->cards();
        const QString source = fixture().sourceId();

        click(cards[0]);
        QCOMPARE(app().path(), Route::remote(Route::Kind::remotePlaylist, source, section.playlists[0].id).text());
        click(cards[section.playlists.size()]);
        QCOMPARE(app().path(), Route::remote(Route::Kind::remoteAlbum, source, section.albums[0].id).text());
        // Artists come last, so the first of them is found by counting back from the end.
        ShelfCard* firstArtist = cards[cards.size() - section.artists.size()];
        click(firstArtist);
        QCOMPARE(app().path(), Route::remote(Route::Kind::remoteArtist, source, section.artists[0].id).text());

        // A track plays the section's tracks from itself.
        const qsizetype firstTrack = section.playlists.size() + section.albums.size();
        // Clicking the second track must queue all of the section's tracks, the earlier one
        // included, and start at index 1.
        click(cards[firstTrack + 1]);
        QList<data::Track> tracks;
        for (const Track& t : section.tracks) tracks << data::Track::of(t.withSource(source));
        // The queue may fill after the click has returned, so this check retries; the index and
        // the name are read once it holds.
        QTRY_COMPARE(names(app().queue()), names(tracks));
        QCOMPARE(app().index(), 1);
        QCOMPARE(app().queueName(), section.title);

        // Only tracks have a menu.
        click(cards[0], Qt::RightButton);
        QVERIFY(!menu::openMenu());
        click(cards[firstTrack], Qt::RightButton);
        QTRY_VERIFY(menu::openMenu());
        // The card still counts as hovered while its menu is open.
        QVERIFY(cards[firstTrack]->hovered());
    }
};

QTEST_MAIN(TestHomeShelf)
#include "tst_home_shelf.moc"
