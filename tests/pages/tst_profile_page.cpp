#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include "l10n/l10n.h"
#include "pages/common/loaded.h"
#include "pages/common/notice.h"
#include "pages/profile/profile_header.h"
#include "pages/profile/profile_numbers.h"
#include "pages/profile/profile_page.h"
#include "pages/profile/profile_playlists.h"
#include "pages/profile/profile_stats.h"
#include "pages/profile/stat_card.h"
#include "pages/profile/top_songs.h"
#include "pages/settings/settings_tab.h"
#include "plugin/plugin_language.h"
#include "plugin/plugin_source.h"
#include "shell/page_host.h"
#include "state/routes.h"
#include "support/app_state_test_access.h"
#include "support/menu_pick.h"
#include "support/plugin_fixture.h"
#include "support/task_wait.h"
#include "support/view_fixture.h"
#include "support/widget_input.h"
#include "ui/action_dialogs.h"
#include "ui/buttons.h"
#include "ui/cover.h"
#include "ui/elision_report.h"
#include "ui/menu.h"
#include "ui/painted_list.h"
#include "ui/round_btn.h"
#include "ui/row_index.h"
#include "ui/section_title.h"
#include "ui/tag_badge.h"
#include "ui/track_row_host.h"

// The profile page over a real state, with plug-ins running in their
// workers: what shows for the local source, a source without the page, a
// signed-out source and one that needs no account; the loaded profile's
// header, statistics, most-played tracks and playlists and what tapping them
// does; the sign-in button and the sign-out from the header menu. The parts'
// rules (number format, avatar letter, the statistics row's order, playing a
// top track) are checked on records made here.

namespace {

// A source with every part of a profile. Its sign-in takes a moment and
// counts the calls; the profile's name tells how many there were.
const char* const kProfileScript = R"js(
let signIns = 0;
const sine = { id: 'ar-sine', name: 'Sine' };
const song = (id, name, plays, extra) => Object.assign({ id, name, artists: [sine], plays }, extra || {});
const list = (n) => ({ id: 'pl-' + n, name: 'List ' + n, trackCount: n });
export const signIn = async () => {
  signIns += 1;
  await new Promise((resolve) => setTimeout(resolve, 300));
  return { id: 'me', name: 'Ada' };
};
export const signOut = async () => {};
export const artist = async ({ id }) => ({ artist: { id, name: 'Sine' }, tracks: [] });
export const profile = async () => ({
  name: 'Ada ' + signIns,
  signature: 'Counting since 1843.',
  badges: ['VIP', 'Lv. 8'],
  facts: [{ label: 'Joined', value: '2019' }, { label: 'Region', value: 'London' }],
  stats: [
    { label: 'Plays', value: 12834, link: 'songs' },
    { label: 'Hours', value: 912, unit: 'h' },
    { label: 'Artists', value: 318, link: 'artists' },
    { label: 'Following', value: 42 },
  ],
  topArtists: [{ artist: sine, plays: 2400 }, { artist: { id: 'ar-hum', name: 'Hum' }, plays: 3 }],
  topTracks: { title: '', tracks: [
    song('t-1', 'Tone', 0, { unavailable: true }), song('t-2', 'Hum', 1234), song('t-3', 'Buzz', 7)] },
  playlists: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10].map(list),
});
)js";

// A source with a profile and no sign-in.
const char* const kOpenScript = R"js(
export const profile = async () => ({ name: 'Open', stats: [{ label: 'Plays', value: 5 }] });
)js";

// A source without a profile page.
const char* const kPlainScript = R"js(
export const home = async () => ({ sections: [] });
)js";

const QString kProfileSource = QStringLiteral("tunes");

void hover(QWidget* widget, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QEnterEvent enter(at, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &enter);
}

QStringList labelsOf(const QList<profile::StatCard*>& cards)
{
    QStringList labels;
    for (const profile::StatCard* card : cards) labels << card->accessibleName();
    return labels;
}

Track topTrack(const ViewFixture& fixture, const QString& id, bool unavailable)
{
    Track track = fixture.track(id);
    track.unavailable = unavailable;
    return track;
}

}  // namespace

class TestProfilePage : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FixtureApp> app_;
    std::unique_ptr<QTemporaryDir> plugins_;
    std::unique_ptr<QWidget> window_;

    AppState& app() { return **app_; }
    const ViewFixture& fixture() { return app_->fixture; }

    // Starts a plug-in in its worker and registers it (signed out).
    std::shared_ptr<plugin::PluginSource> start(const QString& id, const QString& name, const char* script)
    {
        const QString folder =
            writePlugin(plugins_->path() + u'/' + id,
                        Json{{"id", id.toStdString()}, {"name", name.toStdString()}, {"version", "1.0.0"}},
                        {{QStringLiteral("index.js"), QByteArray(script)}});
        std::shared_ptr<plugin::PluginSource> source =
            waitTask(plugin::PluginSource::start(folder, false, app_->home.supportDir() + "/plugin-data"));
        AppStateTestAccess(app()).sources.add(source);
        app().notifyListeners(StateArea::sources);
        return source;
    }

    void signInDirectly(const QString& id)
    {
        AppStateTestAccess(app()).accounts.insert(id, Account{QStringLiteral("me"), QStringLiteral("Ada"), {}});
        app().notifyListeners(StateArea::accounts);
    }

    // The page in a window of its own (menus and dialogs open over it).
    ProfilePage* showPage()
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(1280, 900);
        auto* page = new ProfilePage(app(), window_.get());
        page->setGeometry(0, 0, 1280, 900);
        window_->show();
        return page;
    }

    // Waits for the loaded profile's content.
    static profile::Content* contentOf(ProfilePage* page)
    {
        if (!QTest::qWaitFor([page] { return page->content() != nullptr; }, 20000)) return nullptr;
        return page->content();
    }

    Profile profileWithTracks(const QList<ProfileTopTrack>& tracks, const QString& title)
    {
        Profile p;
        p.topTracksTitle = title;
        p.topTracks = tracks;
        return p;
    }

private slots:
    void initTestCase()
    {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        plugin::setPluginLanguage("en");
        l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    }

    void init()
    {
        app_ = std::make_unique<FixtureApp>();
        plugins_ = std::make_unique<QTemporaryDir>();
        QVERIFY(plugins_->isValid());
    }

    void cleanup()
    {
        menu::closeMenu();
        window_.reset();
        app_.reset();
        plugins_.reset();
    }

    void numbersGroupThreeDigitsWithCommas_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("below a thousand") << qint64(999) << "999";
        QTest::newRow("a thousand") << qint64(1000) << "1,000";
        QTest::newRow("millions") << qint64(12345678) << "12,345,678";
        QTest::newRow("negative") << qint64(-1234) << "-1,234";
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-9,223,372,036,854,775,808";
    }

    void numbersGroupThreeDigitsWithCommas()
    {
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(profile::_num(value), text);
    }

    // A long value steps its type down so that it and its unit fit the card:
    // nothing of the number is cut and the unit shows after it.
    void aLongValueFitsTheCardWithItsUnit_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("unit");
        QTest::newRow("three digits") << qint64(123) << QStringLiteral("min");
        QTest::newRow("seven digits") << qint64(1234567) << QStringLiteral("min");
        QTest::newRow("ten digits") << qint64(1234567890) << QStringLiteral("plays");
    }
    void aLongValueFitsTheCardWithItsUnit()
    {
        QFETCH(qint64, value);
        QFETCH(QString, unit);
        const QRectF box(0, 0, profile::StatCard::kWidth - 2 * profile::StatCard::kInset,
                         profile::StatCard::kHeight - 2 * profile::StatCard::kInset);
        QImage picture(box.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::black);
        QStringList cut;
        theme::setElisionListener([&cut](const QString& whole, const QString&) { cut << whole; });
        {
            QPainter painter(&picture);
            profile::_big(painter, box, QStringLiteral("Listened"), value, unit);
        }
        theme::setElisionListener({});
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'|')));
        // The unit is drawn: the card differs from one without a unit.
        QImage bare(picture.size(), picture.format());
        bare.fill(Qt::black);
        {
            QPainter painter(&bare);
            profile::_big(painter, box, QStringLiteral("Listened"), value, QString());
        }
        QVERIFY(bare != picture);
    }

    void theAvatarLetterIsTheNamesFirstCharacter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::newRow("empty") << ""
                               << "?";
        QTest::newRow("case kept") << "ada"
                                   << "a";
        QTest::newRow("combined emoji") << QString::fromUtf8("\U0001F469\u200D\U0001F4BB codes")
                                        << QString::fromUtf8("\U0001F469\u200D\U0001F4BB");
        QTest::newRow("accent on its letter") << QString::fromUtf8("e\u0301mile") << QString::fromUtf8("e\u0301");
        // A letter under more marks than a line can show keeps as many as any text does.
        QTest::newRow("letter under ten thousand marks")
            << QStringLiteral("e") + QString(10000, QChar(0x0301)) << QStringLiteral("e") + QString(8, QChar(0x0301));
    }

    void theAvatarLetterIsTheNamesFirstCharacter()
    {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QCOMPARE(profile::Header::avatarLetter(name), letter);
    }

    // Stat 1 and 2 lead, the top artist's card (or an empty space) takes
    // the middle, stat 3 closes the row.
    void theStatisticsRowKeepsItsOrder_data()
    {
        QTest::addColumn<int>("stats");
        QTest::addColumn<bool>("artist");
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("one stat and an artist") << 1 << true << QStringList{"S1", "Mira"};
        QTest::newRow("three stats, no artist") << 3 << false << QStringList{"S1", "S2", "S3"};
        QTest::newRow("four stats and an artist") << 4 << true << QStringList{"S1", "S2", "Mira", "S3"};
        QTest::newRow("nothing") << 0 << false << QStringList{};
    }

    void theStatisticsRowKeepsItsOrder()
    {
        QFETCH(int, stats);
        QFETCH(bool, artist);
        QFETCH(QStringList, cards);
        Profile p;
        for (int i = 1; i <= stats; ++i) p.stats << ProfileStat{QStringLiteral("S%1").arg(i), {}, i, {}};
        if (artist) {
            Artist mira = fixture().artist(QStringLiteral("ar-mira"));
            mira.name = QStringLiteral("Mira");
            p.topArtists << ProfileTopArtist{mira, 0};
        }
        profile::Stats row(app(), fixture().sourceId(), p);
        row.resize(1200, row.sizeHint().height());
        QCOMPARE(labelsOf(row.cards()), cards);
        const QList<QRect> rects = row.cardRects();
        QCOMPARE(rects.size(), cards.size());
        for (qsizetype i = 0; i < rects.size(); ++i) {
            QCOMPARE(rects[i].height(), profile::StatCard::kHeight);
            const bool afterSpace = !artist && i == 2;
            if (i > 0 && !afterSpace) QCOMPARE(rects[i].left(), rects[i - 1].right() + 1 + profile::Stats::kGap);
            if (row.cards()[i] != row.artistCard()) QCOMPARE(rects[i].width(), profile::StatCard::kWidth);
        }
        // The third stat ends the row, after the artist's card or the space.
        if (stats >= 3) QCOMPARE(rects.last().right() + 1, row.width());
        if (artist && stats >= 3) QCOMPARE(rects[2].width(), 1200 - 3 * 240 - 3 * profile::Stats::kGap);
    }

    // An unavailable first entry is left out of the queue and the start
    // counts among the available ones; a single click on the title plays
    // nothing, a double click or the number cell under the pointer does, and
    // the current row pauses and resumes.
    void playingATopTrackQueuesTheAvailableOnes()
    {
        const Profile p = profileWithTracks({{0, topTrack(fixture(), QStringLiteral("tr-harbour-1"), true)},
                                             {12, topTrack(fixture(), QStringLiteral("tr-harbour-2"), false)},
                                             {9, topTrack(fixture(), QStringLiteral("tr-harbour-3"), false)}},
                                            QStringLiteral("My month"));
        profile::TopSongs songs(app(), fixture().sourceId(), p);
        songs.show();
        QCOMPARE(songs.width(), profile::TopSongs::kWidth);
        QCOMPARE(songs.title()->title(), QStringLiteral("My month"));
        TrackRowHost* rows = songs.rows();
        QCOMPARE(rows->count(), 3);
        QCOMPARE(songs.playsText(0), QString());
        QCOMPARE(songs.playsText(1), l10n::L().countPlays(QStringLiteral("12")));

        QWidget* viewport = rows->list()->viewport();
        const auto rowPoint = [&](int row, double x) {
            return QPoint(int(x), int(rows->list()->rowRect(row).center().y()));
        };
        const double titleX = profile::TopSongLook::kInset + profile::TopSongLook::kIndex +
                              2 * profile::TopSongLook::kGap + profile::TopSongLook::kCover + 20;
        const double numberX = profile::TopSongLook::kInset + profile::TopSongLook::kIndex / 2;
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rowPoint(2, titleX));
        QVERIFY(app().queue().isEmpty());
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, rowPoint(2, titleX));
        QCOMPARE(app().queue().size(), 2);
        QCOMPARE(app().index(), qint64(1));
        QCOMPARE(app().track().name, rows->tracks()[2].name);
        QCOMPARE(app().queueName(), QStringLiteral("My month"));
        QTRY_VERIFY(rows->stateOf(2).current);
        // The current row toggles play and pause.
        const bool playing = app().playing();
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, rowPoint(2, titleX));
        QCOMPARE(app().playing(), !playing);

        // The number cell plays while the row is hovered.
        moveTo(viewport, rowPoint(1, numberX));
        QTRY_VERIFY(rows->stateOf(1).hovered);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rowPoint(1, numberX));
        QCOMPARE(app().index(), qint64(0));
        QCOMPARE(app().track().name, rows->tracks()[1].name);

        // Unavailable rows never play, from their number or a double click.
        moveTo(viewport, rowPoint(0, numberX));
        QTRY_VERIFY(rows->stateOf(0).hovered);
        QVERIFY(rows->stateOf(0).unavailable);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rowPoint(0, numberX));
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, rowPoint(0, titleX));
        QCOMPARE(app().track().name, rows->tracks()[1].name);
    }

    void theFallbackTitleIsNotTheQueueName()
    {
        const Profile p =
            profileWithTracks({{1, topTrack(fixture(), QStringLiteral("tr-harbour-1"), false)}}, QString());
        profile::TopSongs songs(app(), fixture().sourceId(), p);
        QCOMPARE(songs.title()->title(), l10n::L().profileMostPlayed());
        songs.rows()->play(0);
        QCOMPARE(app().queueName(), QString());
    }

    // The notice of each source that shows no profile, and the profile of
    // a source that needs no account.
    void theSourceChoosesWhatShows_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("shows");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("button");
        QTest::newRow("local") << "local" << int(ProfilePage::Shows::localUnsupported)
                               << "Local Music does not have a profile page."
                               << "Manage Sources";
        QTest::newRow("without the page")
            << "plain" << int(ProfilePage::Shows::sourceUnsupported) << "\"Plain Radio\" does not have a profile page."
            << "Manage Sources";
        QTest::newRow("signed out") << "tunes" << int(ProfilePage::Shows::signIn)
                                    << "Sign in to \"Tunes\" to view your profile."
                                    << "Sign In";
        QTest::newRow("no sign-in needed") << "open" << int(ProfilePage::Shows::profile) << ""
                                           << "";
    }

    void theSourceChoosesWhatShows()
    {
        QFETCH(QString, source);
        QFETCH(int, shows);
        QFETCH(QString, message);
        QFETCH(QString, button);
        start(QStringLiteral("plain"), QStringLiteral("Plain Radio"), kPlainScript);
        start(kProfileSource, QStringLiteral("Tunes"), kProfileScript);
        start(QStringLiteral("open"), QStringLiteral("Open"), kOpenScript);
        app().setSource(source);
        app().go(QStringLiteral("/profile"));
        ProfilePage* page = showPage();
        QCOMPARE(int(page->shows()), shows);
        // The back button comes first in every state.
        QVERIFY(page->frame());
        auto* back = page->frame()->widget()->findChild<BackBtn*>();
        QVERIFY(back);

        if (message.isEmpty()) {
            profile::Content* content = contentOf(page);
            QVERIFY(content);
            QCOMPARE(content->header()->profile().name, QStringLiteral("Open"));
            QCOMPARE(labelsOf(content->stats()->cards()), QStringList{"Plays"});
            QVERIFY(!content->songs());
            QVERIFY(!content->playlists());
            return;
        }
        Notice* notice = page->notice();
        QVERIFY(notice);
        QCOMPARE(notice->message(), message);
        QVERIFY(notice->actionButton());
        QCOMPARE(notice->actionButton()->label(), button);
        QVERIFY(notice->mapTo(page, QPoint()).y() > back->mapTo(page, QPoint()).y());
        if (button == QLatin1String("Manage Sources")) {
            settings::rememberTab(0);
            click(notice->actionButton());
            QCOMPARE(app().path(), QStringLiteral("/settings"));
            QCOMPARE(settings::rememberedTab(), settings::kPluginsTab);
        }
    }

    // Every part of a signed-in profile, and where tapping them leads.
    void theProfileShowsItsParts()
    {
        start(kProfileSource, QStringLiteral("Tunes"), kProfileScript);
        signInDirectly(kProfileSource);
        app().setSource(kProfileSource);
        ProfilePage* page = showPage();
        QCOMPARE(page->shows(), ProfilePage::Shows::profile);
        // Until the worker answers: the loading notice under the back button.
        QVERIFY(page->notice());
        QCOMPARE(page->notice()->message(), l10n::L().stateLoading());
        QVERIFY(!page->notice()->actionButton());

        profile::Content* content = contentOf(page);
        QVERIFY(content);
        profile::Header* header = content->header();
        QCOMPARE(header->profile().name, QStringLiteral("Ada 0"));
        QVERIFY(!header->avatar());
        QCOMPARE(header->badges().size(), 2);
        QVERIFY(header->badges()[0]->accent());
        QVERIFY(!header->badges()[1]->accent());
        QCOMPARE(header->factTexts(), QStringList({"Joined 2019", "Region London"}));
        QCOMPARE(header->moreButton()->tooltip(), std::optional<QString>(l10n::L().actionMore()));

        profile::Stats* stats = content->stats();
        QCOMPARE(labelsOf(stats->cards()), QStringList({"Plays", "Hours", "Sine", "Artists"}));
        QVERIFY(stats->cards()[0]->tappable());
        QVERIFY(!stats->cards()[1]->tappable());
        QVERIFY(stats->artistCard()->tappable());

        profile::TopSongs* songs = content->songs();
        QVERIFY(songs);
        QCOMPARE(songs->title()->title(), l10n::L().profileMostPlayed());
        QCOMPARE(songs->rows()->count(), 3);
        QVERIFY(songs->rows()->stateOf(0).unavailable);
        QCOMPARE(songs->playsText(1), QStringLiteral("1,234 plays"));
        QCOMPARE(songs->rows()->tracks()[1].track->source, kProfileSource);

        profile::Playlists* playlists = content->playlists();
        QVERIFY(playlists);
        QCOMPARE(playlists->tiles().size(), profile::Playlists::kShown);
        QCOMPARE(playlists->tiles().last()->playlist().name, QStringLiteral("List 8"));
        // The playlists stand right of the tracks, in what is left.
        QTRY_VERIFY(playlists->width() > 1);
        QCOMPARE(playlists->mapTo(content, QPoint()).x(), profile::TopSongs::kWidth + profile::Content::kSongsGap);

        click(stats->cards()[0]);
        QCOMPARE(app().path(), QStringLiteral("/library/songs"));
        click(stats->cards()[1]);
        QCOMPARE(app().path(), QStringLiteral("/library/songs"));
        click(stats->artistCard());
        QCOMPARE(app().path(),
                 Route::remote(Route::Kind::remoteArtist, kProfileSource, QStringLiteral("ar-sine")).text());
        click(playlists->tiles()[2]);
        QCOMPARE(app().path(),
                 Route::remote(Route::Kind::remotePlaylist, kProfileSource, QStringLiteral("pl-3")).text());
        click(playlists->title()->link());
        QCOMPARE(app().path(), QStringLiteral("/library/playlists"));
    }

    // A tappable card rises under the pointer; one without a link stays.
    void onlyTappableCardsRiseUnderThePointer()
    {
        Profile p;
        p.stats << ProfileStat{QStringLiteral("Linked"), {}, 1, QStringLiteral("songs")}
                << ProfileStat{QStringLiteral("Plain"), {}, 2, {}};
        profile::Stats row(app(), fixture().sourceId(), p);
        row.resize(1000, row.sizeHint().height());
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        for (profile::StatCard* card : row.cards()) hover(card, card->rect().center());
        QTRY_COMPARE(row.cards()[0]->lift(), 1.0);
        QCOMPARE(row.cards()[1]->lift(), 0.0);
        // Risen, the card's top edge shows its fill a few pixels higher.
        const QImage risen = row.cards()[0]->grab().toImage();
        const QRectF card = row.cards()[0]->cardRect();
        const qreal ratio = risen.devicePixelRatio();
        const QPoint above(int((card.center().x()) * ratio), int((card.top() - 2) * ratio));
        QCOMPARE(risen.pixelColor(above).rgb(), row.cards()[0]->fill().rgb());
        const QImage still = row.cards()[1]->grab().toImage();
        QVERIFY(still.pixelColor(above).rgb() != row.cards()[1]->fill().rgb());
    }

    // The button reads "Signing in…" while the sign-in runs and a second
    // press starts none; the account's arrival shows the profile.
    void signingInFromTheNotice()
    {
        start(kProfileSource, QStringLiteral("Tunes"), kProfileScript);
        app().setSource(kProfileSource);
        ProfilePage* page = showPage();
        QCOMPARE(page->shows(), ProfilePage::Shows::signIn);
        Btn* button = page->notice()->actionButton();
        click(button);
        QTRY_COMPARE(button->label(), l10n::L().stateSigningIn());
        // The button takes the width of its new label: nothing of it is cut.
        QTRY_COMPARE(button->width(), button->sizeHint().width());
        QVERIFY(button->sizeHint().width() > QFontMetrics(button->font()).horizontalAdvance(QStringLiteral("Sign In")));
        QVERIFY(app().signingIn().contains(kProfileSource));
        click(button);
        QTRY_COMPARE_WITH_TIMEOUT(page->shows(), ProfilePage::Shows::profile, 20000);
        profile::Content* content = contentOf(page);
        QVERIFY(content);
        QCOMPARE(content->header()->profile().name, QStringLiteral("Ada 1"));
    }

    // A confirmed sign-out leaves the page; a cancelled one leaves all as it was.
    void signingOutFromTheHeaderMenu_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    void signingOutFromTheHeaderMenu()
    {
        QFETCH(bool, confirm);
        start(kProfileSource, QStringLiteral("Tunes"), kProfileScript);
        signInDirectly(kProfileSource);
        app().setSource(kProfileSource);
        app().go(QStringLiteral("/library/songs"));
        app().go(QStringLiteral("/profile"));
        ProfilePage* page = showPage();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        profile::Content* content = contentOf(page);
        QVERIFY(content);
        click(content->header()->moreButton());
        QTRY_VERIFY(menu::openMenu());
        QVERIFY(chooseMenuEntry(l10n::L().actionSignOut()));
        QTRY_VERIFY(common::openActionDialog());
        common::ActionDialog* asking = common::openActionDialog();
        click(confirm ? asking->submitButton() : asking->cancelButton());
        if (confirm) {
            QTRY_COMPARE_WITH_TIMEOUT(app().path(), QStringLiteral("/library/songs"), 20000);
            QVERIFY(!app().accounts().contains(kProfileSource));
        } else {
            QTRY_VERIFY(!common::openActionDialog());
            QCOMPARE(app().path(), QStringLiteral("/profile"));
            QVERIFY(app().accounts().contains(kProfileSource));
            QCOMPARE(page->shows(), ProfilePage::Shows::profile);
        }
    }

    // In the shell's page host: "/profile" shows the current source's
    // profile, and after a switch to the local source that source's notice.
    void thePageHostShowsTheCurrentSourcesProfile()
    {
        start(kProfileSource, QStringLiteral("Tunes"), kProfileScript);
        signInDirectly(kProfileSource);
        app().setSource(kProfileSource);
        PageHost host(app());
        host.resize(1280, 900);
        host.show();
        app().go(QStringLiteral("/profile"));
        QTRY_VERIFY(qobject_cast<ProfilePage*>(host.currentPage()));
        auto* page = qobject_cast<ProfilePage*>(host.currentPage());
        profile::Content* content = contentOf(page);
        QVERIFY(content);
        QCOMPARE(content->header()->profile().name, QStringLiteral("Ada 0"));

        // A switch goes to the start page; the profile then is the local one's.
        app().setSource(QStringLiteral("local"));
        app().go(QStringLiteral("/profile"));
        const auto localPage = [&host] {
            auto* shown = qobject_cast<ProfilePage*>(host.currentPage());
            return shown && shown->shows() == ProfilePage::Shows::localUnsupported ? shown : nullptr;
        };
        QTRY_VERIFY(localPage());
        QCOMPARE(localPage()->notice()->message(), l10n::L().profileLocalUnsupported());
    }

    // The menu offers the settings always and the sign-out only where the
    // source can sign out.
    void theHeaderMenuOpensTheSettings()
    {
        start(QStringLiteral("open"), QStringLiteral("Open"), kOpenScript);
        app().setSource(QStringLiteral("open"));
        ProfilePage* page = showPage();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        profile::Content* content = contentOf(page);
        QVERIFY(content);
        click(content->header()->moreButton());
        QTRY_VERIFY(menu::openMenu());
        QVERIFY(!chooseMenuEntry(l10n::L().actionSignOut()));
        QVERIFY(chooseMenuEntry(l10n::L().navSettings()));
        QCOMPARE(app().path(), QStringLiteral("/settings"));
    }
};

QTEST_MAIN(TestProfilePage)
#include "tst_profile_page.moc"
