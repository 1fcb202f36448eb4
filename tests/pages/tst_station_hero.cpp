#include <QTest>

#include "l10n/l10n.h"
#include "pages/home/hero_text.h"
#include "pages/home/station_hero.h"
#include "pages/home/station_preview.h"
#include "support/fixture_pages.h"
#include "support/toast_recorder.h"
#include "support/view_fixture.h"
#include "ui/buttons.h"
#include "ui/cover.h"
#include "ui/link_text.h"
#include "ui/links.h"
#include "ui/menu.h"
#include "ui/playing_bars.h"

using home_sections::StationHero;

namespace {

QStringList names(const QList<data::Track>& tracks)
{
    QStringList out;
    for (const data::Track& t : tracks) out << t.name;
    return out;
}

}  // namespace

// The station hero over the fixture's state: the preview it asks for once
// and keeps for the whole process, what it shows before and while its
// station plays, and its pill, next button and menu, clicked for real.
class TestStationHero : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FixtureApp> app_;
    std::unique_ptr<QWidget> window_;

    AppState& app() { return **app_; }
    const ViewFixture& fixture() { return app_->fixture; }
    QString source() { return fixture().sourceId(); }

    static Mode stationMode(const QString& station)
    {
        Mode mode;
        mode.title = QStringLiteral("Daily Radio");
        mode.subtitle = QStringLiteral("Songs picked for this morning");
        mode.note = QStringLiteral("STATION");
        mode.station = station;
        return mode;
    }

    QString key(const QString& station) { return home_sections::stationKey(source(), station); }

    // The station's batches asked for without a seed: the previews (the
    // queue's top-ups name the last track).
    int stationCalls(const QString& station)
    {
        return int(fixture().source->calls.count(QStringLiteral("station ") + station + u' '));
    }

    StationHero* show(const Mode& mode)
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(700, 300);
        auto* hero = new StationHero(app(), source(), mode, window_.get());
        hero->setGeometry(20, 20, 600, 200);
        window_->show();
        [&] { QVERIFY(QTest::qWaitForWindowExposed(window_.get())); }();
        return hero;
    }

    void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }

private slots:
    void init()
    {
        home_sections::_stationPreview().clear();
        app_ = std::make_unique<FixtureApp>();
    }

    void cleanup()
    {
        menu::closeMenu();
        window_.reset();
        app_.reset();
    }

    void thePreviewIsAskedForOnceAndKept()
    {
        const QString station = view_fixture::kDailyStation;
        const int before = stationCalls(station);
        StationHero* hero = show(stationMode(station));
        QTRY_VERIFY(hero->shown().track.has_value());
        QCOMPARE(stationCalls(station), before + 1);
        const QList<data::Track> preview = home_sections::_stationPreview().value(key(station));
        QCOMPARE(preview.size(), 6);
        QCOMPARE(hero->shown().track->name, preview.first().name);
        QCOMPARE(hero->cover().url(), preview.first().imageUrl);

        // The title links to the track's album, the subtitle to its artists.
        QVERIFY(hero->text()->titleLinks() && hero->text()->subtitleLinks());
        QCOMPARE(hero->text()->titleLinks()->segments(),
                 (QList<LinkSegment>{{app().albumRouteOf(preview.first()), preview.first().name}}));
        QCOMPARE(hero->text()->subtitleLinks()->segments(), links::artistLine(app(), preview.first()));
        QVERIFY(hero->nextButton()->isEnabled());

        // Built again on a state change, and as a new hero: no new request,
        // the preview shows at once.
        app().playList(fixture().entries({QStringLiteral("tr-harbour-3")}));
        QTRY_COMPARE(app().queue().size(), 1);
        StationHero again(app(), source(), stationMode(station));
        QCOMPARE(again.shown().track->name, preview.first().name);
        QTest::qWait(50);
        QCOMPARE(stationCalls(station), before + 1);
    }

    // Without preview tracks the hero shows its mode, disables next, asks
    // again when it is made anew, and shows no message.
    void aHeroWithoutPreviewShowsItsMode_data()
    {
        QTest::addColumn<QString>("station");
        QTest::addColumn<bool>("failing");
        QTest::newRow("an empty answer") << "st-unknown" << false;
        QTest::newRow("a failure") << QString(view_fixture::kDailyStation) << true;
    }

    void aHeroWithoutPreviewShowsItsMode()
    {
        QFETCH(QString, station);
        QFETCH(bool, failing);
        if (failing) fixture().source->failing << QStringLiteral("station");
        ToastRecorder toasts;
        const Mode mode = stationMode(station);
        const int before = stationCalls(station);
        StationHero* hero = show(mode);
        QTRY_COMPARE(stationCalls(station), before + 1);
        QTest::qWait(50);
        QCOMPARE(home_sections::_stationPreview().contains(key(station)), !failing);
        QVERIFY(!hero->shown().track);
        QCOMPARE(hero->text()->title(), mode.title);
        QCOMPARE(hero->text()->subtitle(), mode.subtitle);
        QVERIFY(!hero->text()->titleLinks());
        QVERIFY(!hero->nextButton()->isEnabled());
        QVERIFY(toasts.texts.isEmpty());

        // A secondary click opens no menu without a track.
        QTest::mouseClick(hero, Qt::RightButton, {}, QPoint(500, 30));
        QVERIFY(!menu::openMenu());

        StationHero again(app(), source(), mode);
        QTRY_COMPARE(stationCalls(station), before + 2);
    }

    // Next before the station plays: the first preview track is dropped
    // when more are left, and the station starts with the rest.
    void nextStartsTheStationAtTheFollowingTrack_data()
    {
        QTest::addColumn<QStringList>("preview");
        QTest::addColumn<QStringList>("starts");
        QTest::newRow("three tracks") << QStringList{"tr-harbour-3", "tr-harbour-1", "tr-harbour-2"}
                                      << QStringList{"tr-harbour-1", "tr-harbour-2"};
        QTest::newRow("one track") << QStringList{"tr-harbour-1"} << QStringList{"tr-harbour-1"};
    }

    void nextStartsTheStationAtTheFollowingTrack()
    {
        QFETCH(QStringList, preview);
        QFETCH(QStringList, starts);
        const QString station = view_fixture::kDailyStation;
        home_sections::_stationPreview().insert(key(station), fixture().entries(preview));
        const int before = stationCalls(station);
        StationHero* hero = show(stationMode(station));
        QCOMPARE(hero->shown().track->name, fixture().entry(preview.first()).name);
        QVERIFY(!hero->bars()->motion().playing());

        click(hero->nextButton());
        QTRY_COMPARE(app().station(), std::optional<QueueStation>(QueueStation{source(), station}));
        QCOMPARE(names(app().queue().mid(0, starts.size())), names(fixture().entries(starts)));
        QCOMPARE(app().index(), qint64(0));
        QCOMPARE(app().queueName(), stationMode(station).title);
        // The kept preview was used, not asked for again.
        QCOMPARE(stationCalls(station), before);
        QCOMPARE(home_sections::_stationPreview().value(key(station)).first().name,
                 fixture().entry(starts.first()).name);
    }

    // While its station plays the hero shows the current track with moving
    // bars, its pill pauses and resumes, next skips, and the kept preview
    // follows the queue.
    void whileItsStationPlaysTheHeroFollowsTheQueue()
    {
        const QString station = view_fixture::kDailyStation;
        home_sections::_stationPreview().insert(
            key(station), fixture().entries({"tr-harbour-1", "tr-harbour-2", "tr-harbour-3", "tr-natsu-1"}));
        StationHero* hero = show(stationMode(station));
        PlayPill* pill = hero->playButton();
        QCOMPARE(pill->icon(), std::optional<QString>(QStringLiteral("play")));
        click(pill);
        QTRY_VERIFY(hero->shown().current);
        QTRY_VERIFY(hero->shown().playing);
        QCOMPARE(hero->shown().track->name, app().track().name);
        QVERIFY(hero->bars()->motion().playing());
        QCOMPARE(pill->icon(), std::optional<QString>(QStringLiteral("pause")));
        QCOMPARE(pill->label(), l10n::L().actionPause());
        // The pill grew to its new label, and the next button moved along.
        QTRY_COMPARE(pill->width(), pill->sizeHint().width());
        QCOMPARE(hero->nextButton()->x(), pill->geometry().right() + 1 + int(home_sections::HeroText::kButtonGap));

        click(pill);
        QTRY_VERIFY(!hero->shown().playing);
        QVERIFY(hero->shown().current);
        QCOMPARE(pill->label(), l10n::L().actionPlay());
        click(pill);
        QTRY_VERIFY(hero->shown().playing);
        QCOMPARE(app().index(), qint64(0));

        click(hero->nextButton());
        QTRY_COMPARE(app().index(), qint64(1));
        QTRY_COMPARE(hero->shown().track->name, app().track().name);
        QCOMPARE(names(home_sections::_stationPreview().value(key(station))), names(app().queue().mid(1)));

        // Another queue: the hero keeps the remainder from the track that was current.
        const QString second = app().track().name;
        app().playList(fixture().entries({QStringLiteral("tr-natsu-1")}));
        QTRY_VERIFY(!hero->shown().current);
        QCOMPARE(hero->shown().track->name, second);
        QVERIFY(!hero->shown().playing);
    }

    void aSecondaryClickOpensTheShownTracksMenu()
    {
        const QString station = view_fixture::kDailyStation;
        home_sections::_stationPreview().insert(key(station), fixture().entries({"tr-harbour-2"}));
        StationHero* hero = show(stationMode(station));
        QTest::mouseClick(hero, Qt::RightButton, {}, QPoint(500, 30));
        QTRY_VERIFY(menu::openMenu());
    }
};

QTEST_MAIN(TestStationHero)
#include "tst_station_hero.moc"
