/*
 * Builds the home page's modes section, its covers heroes and its mode tiles over fixture data,
 * and checks geometry, colours, covers and what real mouse clicks open or play. fixtureModes()
 * parses the fixture's home page and FixtureMode indexes the result, so the enum has to keep the
 * order of that data. show() puts one view in a window held by window_, and clicks on it change
 * the route, the queue or the station in app(), where the tests read the outcome. Playback starts
 * later than the click, so it is polled, while hover colours move on a manual clock that the tests
 * advance with step(). The window is always dropped before the app state that its view uses.
 */
#include <QSignalSpy>
#include <QTest>

#include "l10n/l10n.h"
#include "pages/home/covers_hero.h"
#include "pages/home/hero_text.h"
#include "pages/home/mode_row.h"
#include "pages/home/modes_section.h"
#include "pages/home/section_parts.h"
#include "pages/home/station_hero.h"
#include "pages/home/station_preview.h"
#include "pages/home/theme_home_tokens.h"
#include "state/routes.h"
#include "support/fixture_pages.h"
#include "support/fixture_view_test.h"
#include "support/view_fixture.h"
#include "ui/buttons.h"
#include "ui/motion.h"
#include "ui/theme.h"

using home_sections::CoversHero;
using home_sections::ModeRow;
using home_sections::StationHero;

namespace {

// The modes of the fixture's home page: a station without a picture, a
// track mix, a station with a picture, a playlist with three of its tracks
// and a mix with only a picture.
enum FixtureMode { kDailyRadio, kFreshFinds, kStarStation, kCityPop, kQuietHours };

QList<Mode> fixtureModes(const ViewFixture& fixture)
{
    // Goes through the real parser and takes the first section; value(0) gives an empty list of
    // modes if there is none.
    return Browse::fromJson(view_fixture::homePage(fixture.catalogue())).sections.value(0).modes;
}

// The queue is compared by names and order, which also makes a failure readable.
QStringList names(const QList<data::Track>& tracks)
{
    QStringList out;
    for (const data::Track& t : tracks) out << t.name;
    return out;
}

// Sends the enter or leave event straight to the widget, so the result does not depend on where
// the real pointer is. QEnterEvent wants the same point in widget, window and screen coordinates.
void hover(QWidget* target, bool on)
{
    if (on) {
        const QPointF at(target->rect().center());
        QEnterEvent event(at, target->mapTo(target->window(), at), target->mapToGlobal(at));
        QCoreApplication::sendEvent(target, &event);
    } else {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(target, &event);
    }
}

}  // namespace

// The modes section over the fixture's state: its layout for one to six
// modes, the covers hero and the mode tiles, clicked for real.
class TestModesSection : public FixtureViewTest {
    Q_OBJECT

private:
    // A shown window of the width holding the view at its top-left.
    template <typename View>
    View* show(View* view, int width, int height)
    {
        // Replacing the window also destroys the view shown before, as the window owns it.
        window_ = std::make_unique<QWidget>();
        window_->resize(width, height);
        view->setParent(window_.get());
        view->setGeometry(0, 0, width, height);
        window_->show();
        // QVERIFY contains a bare return, which does not compile in a function returning View*,
        // hence the lambda. A failure is recorded, but show() still returns the view.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(window_.get())); }();
        return view;
    }

private slots:
    // One clock serves all tests of the class, so animations move when a test calls step() and not
    // with real time.
    void initTestCase() { motion::setClock(&clock_); }
    void cleanupTestCase() { motion::setClock(nullptr); }

    void init()
    {
        // The preview is shared by the whole process and would carry one test's station into the
        // next.
        home_sections::_stationPreview().clear();
        app_ = std::make_unique<FixtureApp>();
    }

    void cleanup()
    {
        // The views hold on to the app state, so they go first.
        window_.reset();
        app_.reset();
    }

    void heroesTakeTheTopRowAndTilesFillThirds_data()
    {
        // The first two modes become heroes and the rest tiles, so five modes give 2 and 3.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("heroes");
        QTest::addColumn<int>("tiles");
        QTest::newRow("one mode: half the row") << 1 << 1 << 0;
        QTest::newRow("two modes") << 2 << 2 << 0;
        QTest::newRow("five modes: one full row") << 5 << 2 << 3;
        QTest::newRow("six modes: a second row with one tile") << 6 << 2 << 4;
    }

    void heroesTakeTheTopRowAndTilesFillThirds()
    {
        QFETCH(int, count);
        QFETCH(int, heroes);
        QFETCH(int, tiles);
        QList<Mode> modes = fixtureModes(fixture());
        // The fixture has five modes; a copy of one makes the sixth, and mid() then cuts the list
        // to the wanted count.
        modes << modes.value(kFreshFinds);
        modes = modes.mid(0, count);
        constexpr int kWidth = 1000;
        auto* section = show(new ModesSection(app(), fixture().sourceId(), modes), kWidth, 600);
        section->resize(kWidth, section->height());

        QCOMPARE(section->heroes().size(), heroes);
        QCOMPARE(section->tiles().size(), tiles);
        // Rounds up to full rows: 0, 3 and 4 tiles give 0, 1 and 2 rows, and so heights of 200,
        // 304 and 408. The section sets this height itself; the 600 passed to show() does not
        // last.
        const int rows = (tiles + 2) / 3;
        QCOMPARE(section->height(), 200 + rows * (24 + 80));
        // Heroes: two equal cells 24 px apart, 200 px high, even when alone.
        for (int i = 0; i < heroes; ++i) {
            // At a width of 1000 a hero is (1000 - 24) / 2 = 488 wide, and the second starts at
            // 512. A single hero keeps the 488 and leaves the other half empty.
            const QRect r = section->heroes()[i]->geometry();
            QCOMPARE(r.height(), 200);
            QCOMPARE(r.top(), 0);
            QCOMPARE(r.width(), (kWidth - 24) / 2);
            QCOMPARE(r.left(), i * ((kWidth - 24) / 2 + 24));
        }
        // Tiles: thirds 16 px apart, each row after a 24 px gap.
        const double third = (kWidth - 32) / 3.0;
        // A third is 968 / 3, about 322.67, so edges may be off by one pixel from rounding. The
        // fourth tile, i = 3, starts the second row at 200 + 104 + 24 = 328.
        for (int i = 0; i < tiles; ++i) {
            const QRect r = section->tiles()[i]->geometry();
            QCOMPARE(r.height(), 80);
            QCOMPARE(r.top(), 200 + (i / 3) * 104 + 24);
            QVERIFY(qAbs(r.left() - (i % 3) * (third + 16)) <= 1);
            QVERIFY(qAbs(r.width() - third) <= 1);
        }
    }

    void eachHeroKindAppearsForItsData()
    {
        const QList<Mode> modes = fixtureModes(fixture());
        // Not shown: the heroes and tiles exist once the section is constructed.
        ModesSection section(app(), fixture().sourceId(), modes);
        auto* station = qobject_cast<StationHero*>(section.heroes().value(0));
        auto* covers = qobject_cast<CoversHero*>(section.heroes().value(1));
        QVERIFY(station && covers);
        QCOMPARE(station->key(), QStringLiteral("station:") + view_fixture::kDailyStation);
        QCOMPARE(covers->mode().title, modes[kFreshFinds].title);
        // Asks directly which hero a mode would get, since these two come too late in the list to
        // be heroes of this section. A station gets its own kind; a mode with nothing but a
        // picture gets the covers hero.
        QVERIFY(qobject_cast<StationHero*>(section._hero(modes[kStarStation])));
        QVERIFY(qobject_cast<CoversHero*>(section._hero(modes[kQuietHours])));
        // Five modes less two heroes; the tiles carry on with the third mode.
        QCOMPARE(section.tiles().size(), 3);
        QCOMPARE(section.tiles()[0]->mode().title, modes[kStarStation].title);
    }

    // The covers hero of each kind of mode: its covers, whether a tap opens
    // and what its pill plays.
    void aCoversHeroOpensAndPlaysWhatItsModeHas_data()
    {
        // "mode" is a FixtureMode, cast to int in the rows because QTest requires the exact type
        // of the column. An empty "plays" means that the pill is disabled.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("unavailable");
        QTest::addColumn<int>("covers");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("plays");
        QTest::newRow("tracks") << int(kFreshFinds) << false << 3 << false << "tracks";
        QTest::newRow("playlist") << int(kCityPop) << false << 3 << true << "playlist";
        // A playlist is played through its route, so it stays playable when the tracks listed in
        // the mode are unavailable. The track mix in the next row has nothing else to play and
        // loses its pill.
        QTest::newRow("unavailable tracks of a playlist") << int(kCityPop) << true << 3 << true << "playlist";
        QTest::newRow("unavailable tracks only") << int(kFreshFinds) << true << 3 << false << "";
        QTest::newRow("a picture only") << int(kQuietHours) << false << 1 << false << "";
    }

    void aCoversHeroOpensAndPlaysWhatItsModeHas()
    {
        QFETCH(int, mode);
        QFETCH(bool, unavailable);
        QFETCH(int, covers);
        QFETCH(bool, opens);
        QFETCH(QString, plays);
        Mode m = fixtureModes(fixture()).value(mode);
        // Marks the whole list; the covers must stay the same, as the expected 3 in both
        // unavailable rows shows.
        for (Track& t : m.tracks) t.unavailable = unavailable;
        const QString source = fixture().sourceId();
        auto* hero = show(new CoversHero(app(), source, m), 600, 200);

        QCOMPARE(hero->covers().size(), covers);
        if (m.tracks.isEmpty())
            QCOMPARE(hero->covers(), QStringList{m.imageUrl});
        else
            QCOMPARE(hero->covers().first(), data::Track::of(m.tracks.first().withSource(source)).imageUrl);
        QCOMPARE(hero->text()->title(), m.title);
        QCOMPARE(hero->text()->subtitle(), m.subtitle);
        QCOMPARE(hero->text()->width(), 300);
        // The cursor must agree with the tap: a hand where the card opens something, an arrow
        // where it does not.
        QCOMPARE(hero->cursor().shape(), opens ? Qt::PointingHandCursor : Qt::ArrowCursor);

        // A tap on the card, away from the pill.
        const QString before = app().path();
        QTest::mouseClick(hero, Qt::LeftButton, {}, QPoint(450, 20));
        // A mode without a playlist leaves the route as it was.
        QCOMPARE(app().path(), opens ? Route::remote(Route::Kind::remotePlaylist, source, m.playlist).text() : before);

        PlayPill* pill = hero->playButton();
        QCOMPARE(pill->icon(), std::optional<QString>(QStringLiteral("play")));
        QCOMPARE(pill->label(), l10n::L().actionPlay());
        QCOMPARE(pill->isEnabled(), !plays.isEmpty());
        // Clicked in the disabled case too, to prove that nothing starts.
        QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
        if (plays == QLatin1String("tracks")) {
            QTRY_COMPARE(names(app().queue()), names(home_sections::playableTracks(source, m)));
            QCOMPARE(app().queueName(), m.title);
        } else if (plays == QLatin1String("playlist")) {
            // The queue remembers the route it was filled from, which tells playing the playlist
            // apart from playing the mode's own tracks.
            QTRY_COMPARE(app().queueFromRoute(),
                         std::optional<QString>(Route::remote(Route::Kind::remotePlaylist, source, m.playlist).text()));
            QVERIFY(!app().queue().isEmpty());
        } else {
            // There is no event to wait for when nothing should play, so a short fixed wait gives
            // a wrong start time to show.
            QTest::qWait(50);
            QVERIFY(app().queue().isEmpty());
        }
    }

    void aCoversHeroLightsUpOnlyWhenItOpens_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("opens");
        QTest::newRow("playlist") << int(kCityPop) << true;
        QTest::newRow("tracks") << int(kFreshFinds) << false;
    }

    void aCoversHeroLightsUpOnlyWhenItOpens()
    {
        QFETCH(int, mode);
        QFETCH(bool, opens);
        auto* hero = show(new CoversHero(app(), fixture().sourceId(), fixtureModes(fixture()).value(mode)), 600, 200);
        QCOMPARE(hero->currentFill().rgba(), theme::wa(0.05).rgba());
        hover(hero, true);
        step(60);
        // Partway through the fade the fill must already be above its resting value. After 60 +
        // 100 it must have reached wa(0.08) exactly, so the fade may take no longer than 160.
        if (opens) QVERIFY(hero->currentFill().alphaF() > theme::wa(0.05).alphaF());
        step(100);
        QCOMPARE(hero->currentFill().rgba(), (opens ? theme::wa(0.08) : theme::wa(0.05)).rgba());
        hover(hero, false);
        // Longer than the fade, so the fill is back at rest. For a hero that does not open, all
        // these checks expect the resting fill.
        step(200);
        QCOMPARE(hero->currentFill().rgba(), theme::wa(0.05).rgba());
    }

    // A tap on a tile opens its playlist or plays it; its button plays; a
    // tile of the playing station pauses and resumes it.
    void aTileOpensOrPlaysItsMode_data()
    {
        // "tap" and "button" are the words expect() understands; an empty one means that nothing
        // happens. For a playlist the two differ: the tap opens its page and the button plays it.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("tap");
        QTest::addColumn<QString>("button");
        QTest::newRow("station") << int(kStarStation) << "station"
                                 << "station";
        QTest::newRow("tracks") << int(kFreshFinds) << "tracks"
                                << "tracks";
        QTest::newRow("playlist") << int(kCityPop) << "route"
                                  << "playlist";
        QTest::newRow("nothing to play") << int(kQuietHours) << ""
                                         << "";
    }

    void aTileOpensOrPlaysItsMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, tap);
        QFETCH(QString, button);
        const Mode m = fixtureModes(fixture()).value(mode);
        const QString source = fixture().sourceId();
        const QString playlistRoute = Route::remote(Route::Kind::remotePlaylist, source, m.playlist).text();
        const QString start = app().path();
        auto* tile = show(new ModeRow(app(), source, m), 400, 80);
        // Unlike the covers hero, a tile shows the hand even when it has nothing to open or play.
        QCOMPARE(tile->cursor().shape(), Qt::PointingHandCursor);

        // A failed check returns from this lambda alone, so the test goes on to the next step with
        // the failure recorded.
        const auto expect = [&](const QString& what) {
            if (what == QLatin1String("station")) {
                QTRY_COMPARE(app().station(), std::optional<QueueStation>(QueueStation{source, m.station}));
                QCOMPARE(app().queueName(), m.title);
            } else if (what == QLatin1String("tracks")) {
                QTRY_COMPARE(names(app().queue()), names(home_sections::playableTracks(source, m)));
                QCOMPARE(app().queueName(), m.title);
            } else if (what == QLatin1String("playlist")) {
                QTRY_COMPARE(app().queueFromRoute(), std::optional<QString>(playlistRoute));
            } else if (what == QLatin1String("route")) {
                QCOMPARE(app().path(), playlistRoute);
                // Opening the playlist's page must not start it.
                QVERIFY(app().queue().isEmpty());
            } else {
                QTest::qWait(50);
                QVERIFY(app().queue().isEmpty());
                QCOMPARE(app().path(), start);
            }
        };
        // The middle of the cover lies clear of the play button, so this is a tap on the tile
        // itself.
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->coverRect().center().toPoint());
        expect(tap);

        // Without this the station started by the tap would still be playing, and the button would
        // pause it instead of starting it.
        app().clearQueue();
        IconBtn* play = tile->playButton();
        // The tile learns of the cleared queue on its next refresh.
        QTRY_COMPARE(play->tooltip(), std::optional<QString>(l10n::L().actionPlay()));
        QTest::mouseClick(play, Qt::LeftButton, {}, play->rect().center());
        expect(button);
    }

    void theTileOfThePlayingStationPausesAndResumes()
    {
        const Mode m = fixtureModes(fixture()).value(kStarStation);
        auto* tile = show(new ModeRow(app(), fixture().sourceId(), m), 400, 80);
        IconBtn* play = tile->playButton();
        QTest::mouseClick(play, Qt::LeftButton, {}, play->rect().center());
        // "Current" and "playing" are separate: a paused station stays current, which the check
        // after the second click relies on.
        QTRY_VERIFY(tile->current());
        QTRY_VERIFY(tile->playing());
        QCOMPARE(play->icon(), QStringLiteral("pause"));
        QCOMPARE(play->tooltip(), std::optional<QString>(l10n::L().actionPause()));
        // Kept to tell resuming from starting anew: after the last tap the queue must have the
        // same size and still be at its first track.
        const qint64 queued = app().queue().size();

        QTest::mouseClick(play, Qt::LeftButton, {}, play->rect().center());
        QTRY_VERIFY(!tile->playing());
        QVERIFY(tile->current());
        QCOMPARE(play->icon(), QStringLiteral("play"));
        // A tap on the tile toggles as well; the station is not started anew.
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->coverRect().center().toPoint());
        QTRY_VERIFY(tile->playing());
        QCOMPARE(app().queue().size(), queued);
        QCOMPARE(app().index(), qint64(0));
    }

    // The tile's cover: its own picture, the playing track of its source for a
    // station, else the album picture of its first track; none: the placeholder.
    void aTileShowsTheBestCoverItHas()
    {
        const QList<Mode> modes = fixtureModes(fixture());
        const QString source = fixture().sourceId();
        // The four tiles are not shown; coverUrl() needs no painting.
        ModeRow daily(app(), source, modes[kDailyRadio]);
        ModeRow star(app(), source, modes[kStarStation]);
        ModeRow fresh(app(), source, modes[kFreshFinds]);
        ModeRow quiet(app(), source, modes[kQuietHours]);
        // Without a picture of its own and with nothing playing, the station has no cover to
        // offer.
        QVERIFY(daily.coverUrl().isEmpty());
        QCOMPARE(star.coverUrl(), modes[kStarStation].imageUrl);
        QCOMPARE(fresh.coverUrl(), modes[kFreshFinds].tracks.first().album.imageUrl);
        QCOMPARE(quiet.coverUrl(), modes[kQuietHours].imageUrl);

        // A track of the same source plays elsewhere: the station without a
        // picture of its own shows that track's cover.
        const data::Track other = fixture().entry(fixture().catalogue().trackIds().value(7));
        // An empty picture here would let the next comparison pass without a cover being lent.
        QVERIFY(!other.imageUrl.isEmpty());
        app().playList({other});
        QTRY_COMPARE(daily.coverUrl(), other.imageUrl);
        // A station's own picture wins over the playing track's, and a mode that is not a station
        // ignores what plays.
        QCOMPARE(star.coverUrl(), modes[kStarStation].imageUrl);
        QCOMPARE(fresh.coverUrl(), modes[kFreshFinds].tracks.first().album.imageUrl);

        // A track of another source does not lend its cover.
        Track foreign = *other.track;
        // A copy that differs in its source alone, picture included, so the source must be what
        // makes the cover disappear.
        foreign.source = QStringLiteral("elsewhere");
        app().playList({data::Track::of(foreign)});
        QTRY_VERIFY(daily.coverUrl().isEmpty());
    }

    void aTileWithoutACoverDrawsItsPlaceholder()
    {
        const QList<Mode> modes = fixtureModes(fixture());
        auto* tile = show(new ModeRow(app(), fixture().sourceId(), modes[kDailyRadio]), 400, 80);
        QCOMPARE(tile->currentFill().rgba(), home_sections::_card().rgba());
        const QImage shot = tile->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        // Despite its name this is a point 6 px inside the cover's top-left corner. It is scaled
        // to device pixels: at a ratio of 2 the offset becomes 12.
        const QColor centre = shot.pixelColor((tile->coverRect().topLeft() + QPointF(6, 6)).toPoint() * ratio);
        const QColor placeholder = theme::hero::placeholder;
        QVERIFY2(qAbs(centre.red() - placeholder.red()) <= 3 && qAbs(centre.green() - placeholder.green()) <= 3,
                 qPrintable(centre.name()));
        // A margin of 8, the 64 px cover and a gap of 14 put the title at 86.
        QCOMPARE(tile->titleRect().left(), 8 + 64 + 14.0);
        QVERIFY(tile->titleRect().right() <= tile->playButton()->geometry().left() - 12);
        // QRect::right() is the last pixel inside, one less than left plus width, so a 16 px
        // margin in 400 px gives 383.
        QCOMPARE(tile->playButton()->geometry().right(), 400 - 16 - 1);
    }
};

QTEST_MAIN(TestModesSection)
#include "tst_modes_section.moc"
