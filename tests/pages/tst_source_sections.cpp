/*
 * Turns hand-built section records into widgets through remote::browseSections(),
 * remote::_section() and remote::TrackList, then checks their geometry, texts and effect on the
 * application state. Fixture data goes in as Section or Track values. What comes back is read from
 * the widgets themselves or from AppState, where the queue, the path and the saved home layouts
 * show what a view did. Views come back without an owner, so each test deletes them, hands them to
 * a parent or keeps them in a smart pointer. Widgets have to be sized and shown before their
 * geometry is compared or input is sent.
 */
#include <QTest>

#include "l10n/l10n.h"
#include "pages/common/notice.h"
#include "pages/common/source_helpers.h"
#include "pages/source/browse_sections.h"
#include "pages/source/card_wrap.h"
#include "pages/source/section_heading.h"
#include "pages/source/section_views.h"
#include "pages/source/source_card.h"
#include "pages/source/track_list.h"
#include "state/app_state.h"
#include "state/routes.h"
#include "support/view_fixture.h"
#include "support/widget_input.h"
#include "ui/painted_list.h"
#include "ui/theme.h"

// The sections of a browse record as views: the layout they leave behind,
// and the generic section's track list and cards.
class TestSourceSections : public QObject {
    Q_OBJECT

private:
    // Built anew by init() for each test and each data row, so a queue, path or saved layout from
    // one run cannot satisfy the checks of the next. The tests' local views are gone by the time
    // cleanup() drops it.
    std::unique_ptr<FixtureApp> app_;

    AppState& app() { return **app_; }
    const ViewFixture& fixture() { return app_->fixture; }

    // The default title makes a section that gets a heading; callers pass QString() for one
    // without.
    Section section(const QString& style, const QString& title = QStringLiteral("A section"))
    {
        Section s;
        s.title = title;
        s.style = style;
        return s;
    }

    // mid() stops at the end of the catalogue, so asking for more tracks than it has gives a
    // shorter list rather than an error.
    QList<Track> tracks(int count)
    {
        QList<Track> out;
        for (const QString& id : fixture().catalogue().trackIds().mid(0, count)) out << fixture().track(id);
        return out;
    }

private slots:
    void init() { app_ = std::make_unique<FixtureApp>(); }
    void cleanup() { app_.reset(); }

    // A titled grid of 3 playlists and 2 artists, a shelf of 4 albums and 6
    // artists, a section of a style no home view draws.
    QList<Section> sectionsOf(const QStringList& names)
    {
        // The result keeps the order of the names, and a name may occur more than once.
        QList<Section> out;
        for (const QString& name : names) {
            if (name == QLatin1String("grid")) {
                Section grid = section("grid");
                for (const char* id : {"pl-shinya", "pl-untitled", "pl-liked"})
                    grid.playlists << fixture().playlist(id);
                for (const char* id : {"ar-kasa", "ar-echo"}) grid.artists << fixture().artist(id);
                out << grid;
            } else if (name == QLatin1String("shelf")) {
                Section shelf = section("shelf");
                for (const char* id : {"al-natsu", "al-byeol", "al-echo", "al-driftwood"})
                    shelf.albums << fixture().album(id);
                for (const char* id : {"ar-kasa", "ar-echo", "ar-mira", "ar-jingyi", "ar-haneul", "ar-long"})
                    shelf.artists << fixture().artist(id);
                out << shelf;
            } else {
                // Any name other than "grid" and "shelf" ends up here.
                Section list = section("list");
                list.tracks = tracks(3);
                out << list;
            }
        }
        return out;
    }

    void theLayoutIsRememberedUnderThePagesKeys_data()
    {
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<bool>("family");
        QTest::addColumn<QStringList>("remembered");
        // The grid counts playlists and artists together, 3 + 2 = 5. The shelf is remembered as 4,
        // the number of its albums, although it holds 6 artists as well. The list between them
        // leaves no entry, so three sections give two.
        QTest::newRow("a titled grid and a shelf of albums and artists")
            << QStringList{"grid", "list", "shelf"} << false << QStringList{"grid+:5", "shelf:4"};
        QTest::newRow("with a family key") << QStringList{"shelf"} << true << QStringList{"shelf:4"};
        // The expected value is an empty list that was stored, which the comparison tells apart
        // from std::nullopt, where nothing was stored under the key.
        QTest::newRow("only generic sections") << QStringList{"list"} << false << QStringList{};
    }

    void theLayoutIsRememberedUnderThePagesKeys()
    {
        QFETCH(QStringList, sections);
        QFETCH(bool, family);
        QFETCH(QStringList, remembered);
        Browse browse;
        browse.sections = sectionsOf(sections);
        const QString key = QStringLiteral("fixture/discover:rank:7");
        // The family key is the page key without its last part, ":7". When it is given, the same
        // layout is expected under both keys; otherwise the shorter key must stay unset.
        const std::optional<QString> familyKey =
            family ? std::optional(QStringLiteral("fixture/discover:rank")) : std::nullopt;
        const QList<QWidget*> views = remote::browseSections(app(), fixture().sourceId(), key, browse, familyKey);
        QVERIFY(!views.isEmpty());
        QCOMPARE(app().savedHomeLayout(key), std::optional(remembered));
        QCOMPARE(app().savedHomeLayout(QStringLiteral("fixture/discover:rank")),
                 family ? std::optional(remembered) : std::nullopt);
        // The views were given no parent, so nothing else deletes them.
        qDeleteAll(views);
    }

    void aRecordWithNothingToShowSaysSo()
    {
        const QString key = fixture().sourceId();
        // Saved beforehand under the key passed to browseSections(), so that overwriting or
        // clearing the layout would show in the last comparison.
        app().rememberHomeLayout(key, {QStringLiteral("shelf:3")});
        Browse browse;
        Section links = section("shelf");
        Choice choice;
        choice.title = QStringLiteral("More");
        choice.page = QStringLiteral("more");
        // Neither section has any items: the first has only a title, the second not even that. The
        // tab added next does not count as content either, so the single view expected is the
        // notice.
        browse.sections = {links, section("songs", QString())};
        browse.tabs = {choice};
        const QList<QWidget*> views = remote::browseSections(app(), fixture().sourceId(), key, browse);
        QCOMPARE(views.size(), 1);
        auto* notice = qobject_cast<Notice*>(views.first());
        QVERIFY(notice);
        QCOMPARE(notice->message(), l10n::L().remoteNoContent());
        QVERIFY(!notice->actionButton());
        // The remembered layout stays.
        QCOMPARE(app().savedHomeLayout(key), std::optional(QStringList{"shelf:3"}));
        qDeleteAll(views);
    }

    void aTrackListTakesTwoColumnsWhenWide_data()
    {
        // Each entry of "columns" is the number of rows in one column, so the list's length is the
        // number of columns.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("columns");
        // 901 and 900 px lie on either side of the limit: two columns need more than 900 px. Of
        // five tracks the odd one goes to the first column, giving 3 and 2.
        QTest::newRow("5 over 900 px") << 901 << 5 << QList<int>{3, 2};
        QTest::newRow("5 at 900 px") << 900 << 5 << QList<int>{5};
        QTest::newRow("4 over 900 px") << 1200 << 4 << QList<int>{2, 2};
        // The second column stays empty but still takes its share of the width, so a lone row is
        // half as wide as the list, less the gap, and not stretched across it.
        QTest::newRow("1 over 900 px") << 1200 << 1 << QList<int>{1, 0};
    }

    void aTrackListTakesTwoColumnsWhenWide()
    {
        QFETCH(int, width);
        QFETCH(int, count);
        QFETCH(QList<int>, columns);
        remote::TrackList list(app(), remote::_tracks(tracks(count), fixture().sourceId()), QStringLiteral("List"));
        list.resize(width, list.heightForWidth(width));
        list.show();
        // A resize made while the widget is hidden is delivered by the time it is shown, so the
        // rows have their places once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const int rows = *std::max_element(columns.begin(), columns.end());
        // The tallest column sets the height, with gaps only between rows: 3 and 2 tracks give
        // three row heights and two gaps.
        QCOMPARE(list.height(), rows * remote::TrackRow::kHeight + (rows - 1) * remote::TrackList::kRowGap);
        // Rows fill the first column top down, then the second.
        const int columnWidth =
            (width - remote::TrackList::kColumnGap * (int(columns.size()) - 1)) / int(columns.size());
        // Runs on across the columns while r starts again at 0 in each. With columns of 3 and 2,
        // row 3 of the list is expected at the top of the second column.
        int i = 0;
        for (int c = 0; c < columns.size(); ++c) {
            for (int r = 0; r < columns[c]; ++r, ++i) {
                const QRect at = list.rows()[i]->geometry();
                QCOMPARE(at.y(), r * (remote::TrackRow::kHeight + remote::TrackList::kRowGap));
                // One pixel of tolerance allows the list to round its column width differently
                // from the integer division used here.
                QVERIFY(qAbs(at.x() - c * (columnWidth + remote::TrackList::kColumnGap)) <= 1);
                QVERIFY(qAbs(at.width() - columnWidth) <= 1);
            }
        }
    }

    void aDoubleClickPlaysTheAvailableTracks()
    {
        QList<data::Track> list = remote::_tracks(tracks(4), fixture().sourceId());
        // Marked before the view is built, so the row is unavailable from the start.
        list[1].track->unavailable = true;
        remote::TrackList view(app(), list, QStringLiteral("Late picks"));
        view.resize(800, view.heightForWidth(800));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // Takes the index in the full list, unavailable track included. Input goes to the
        // viewport, since that is the widget of an item view that receives the mouse; with no
        // position given, QTest aims at its centre.
        const auto rowView = [&](int i) { return view.rows()[i]->list()->viewport(); };
        // The unavailable row does not play.
        QTest::mouseDClick(rowView(1), Qt::LeftButton);
        QVERIFY(app().queue().isEmpty());

        QTest::mouseDClick(rowView(2), Qt::LeftButton);
        // The queue leaves out the unavailable track, so the start index is counted among the
        // playable ones: row 2 of the list is entry 1 of the queue.
        QCOMPARE(app().queue(), (QList<data::Track>{list[0], list[2], list[3]}));
        QCOMPARE(app().index(), 1);
        QCOMPARE(app().queueName(), QStringLiteral("Late picks"));
        // The current row: its fill and its name in the accent colour.
        QTRY_VERIFY(view.rows()[2]->state().current);
        QVERIFY(!view.rows()[0]->state().current);

        // Double-clicking the current track toggles play.
        const bool playing = app().playing();
        QTest::mouseDClick(rowView(2), Qt::LeftButton);
        // Compared with the state read just before the click, so the check holds whichever way the
        // toggle goes. The unchanged index below shows that the track kept its place in the queue.
        QCOMPARE(app().playing(), !playing);
        QCOMPARE(app().index(), 1);
    }

    // A hovered row is lit less than the current one; an unavailable row is
    // not lit under the pointer.
    void aRowsFillShowsCurrentAndHover()
    {
        QList<data::Track> list = remote::_tracks(tracks(2), fixture().sourceId());
        list[1].track->unavailable = true;
        remote::TrackList view(app(), list, QStringLiteral("List"));
        view.resize(800, view.heightForWidth(800));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto fillOf = [](const remote::TrackRow* row) {
            // Works out the fill from the row's look and state alone, so no pixels have to be
            // grabbed.
            return TrackRowView::fillOf(remote::TrackRow::look(), row->state());
        };
        remote::TrackRow* row = view.rows()[0];
        QWidget* viewport = row->list()->viewport();
        moveTo(viewport, viewport->rect().center());
        QTRY_VERIFY(row->state().hovered);
        // The expected fill is read back from the theme colour, so it carries that colour's own
        // rounding of alpha instead of being a bare 0.05.
        QCOMPARE(fillOf(row), theme::wa(0.05).alphaF());
        app().playList(list);
        QTRY_VERIFY(row->state().current);
        // The test has not moved the pointer away, so this is the fill of a row both current and
        // under the pointer: the current fill replaces the hover fill, and the two do not add up
        // to 0.13.
        QCOMPARE(fillOf(row), theme::wa(0.08).alphaF());

        remote::TrackRow* unavailable = view.rows()[1];
        QWidget* faint = unavailable->list()->viewport();
        moveTo(faint, faint->rect().center());
        // Waiting for the hover first matters: a fill of 0 would also be found on a row the
        // pointer had not reached yet.
        QTRY_VERIFY(unavailable->state().hovered);
        QCOMPARE(fillOf(unavailable), 0.0);
    }

    void aCardsSubtitleAndRoute_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("owner");
        // The column type must match what is streamed in exactly, hence the qint64(...) around the
        // numbers below.
        QTest::addColumn<qint64>("trackCount");
        QTest::addColumn<QString>("subtitle");
        // For playlists the owner comes first, then the track count, and with 12 tracks and an
        // owner only the owner is shown. Without an owner and with 0 tracks the subtitle is empty
        // rather than a count of zero.
        QTest::newRow("playlist with an owner") << "playlist"
                                                << "Mina" << qint64(12) << "Mina";
        QTest::newRow("playlist without owner") << "playlist"
                                                << "" << qint64(12) << l10n::L().countTracks(12);
        QTest::newRow("playlist without owner and tracks") << "playlist"
                                                           << "" << qint64(0) << "";
        // Owner and track count are only fillers for albums and artists; the album's subtitle is
        // its artists' names joined by a comma.
        QTest::newRow("album") << "album"
                               << "" << qint64(0) << "Kasa, Echo";
        QTest::newRow("artist") << "artist"
                                << "" << qint64(0) << "";
    }

    void aCardsSubtitleAndRoute()
    {
        QFETCH(QString, kind);
        QFETCH(QString, owner);
        QFETCH(qint64, trackCount);
        QFETCH(QString, subtitle);
        // All three kinds get the same id and name, so the route checked at the end can differ
        // only by kind.
        Section s = section("list");
        if (kind == QLatin1String("playlist")) {
            Playlist p;
            p.id = QStringLiteral("p-1");
            p.name = QStringLiteral("Night");
            p.owner = owner;
            p.trackCount = trackCount;
            s.playlists << p;
        } else if (kind == QLatin1String("album")) {
            Album a;
            a.id = QStringLiteral("p-1");
            a.name = QStringLiteral("Night");
            Artist kasa;
            kasa.name = QStringLiteral("Kasa");
            Artist echo;
            echo.name = QStringLiteral("Echo");
            a.artists = {kasa, echo};
            s.albums << a;
        } else {
            Artist a;
            a.id = QStringLiteral("p-1");
            a.name = QStringLiteral("Night");
            s.artists << a;
        }
        const QList<QWidget*> views = remote::_section(app(), fixture().sourceId(), s);
        // The heading comes first and the wrapped cards second, because the section has a title.
        QCOMPARE(views.size(), 2);
        QVERIFY(qobject_cast<remote::SectionHeading*>(views[0]));
        auto* wrap = qobject_cast<remote::CardWrap*>(views[1]);
        QVERIFY(wrap);
        remote::Card* card = wrap->cards().first();
        QCOMPARE(card->subtitle(), subtitle);
        QCOMPARE(card->circular(), kind == QLatin1String("artist"));
        QWidget page;
        // From here the page owns the wrap and deletes it, which leaves only the heading to be
        // deleted by hand at the end.
        wrap->setParent(&page);
        page.resize(600, 400);
        wrap->setGeometry(0, 0, 600, wrap->heightForWidth(600));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // 84 is half of the 168 px card width that cardsWrapIntoRows() checks, which puts the
        // click well inside the card.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(84, 84));
        // Compared without waiting, so the route has to change during the click itself.
        QCOMPARE(app().path(), Route::remoteNamed(kind, fixture().sourceId(), QStringLiteral("p-1")).text());
        delete views[0];
    }

    void cardsWrapIntoRows()
    {
        Section s = section("list", QString());
        for (const char* id : {"ar-kasa", "ar-echo", "ar-mira", "ar-jingyi", "ar-haneul"})
            s.artists << fixture().artist(id);
        const QList<QWidget*> views = remote::_section(app(), fixture().sourceId(), s);
        // No title: no heading.
        QCOMPARE(views.size(), 1);
        std::unique_ptr<remote::CardWrap> wrap(qobject_cast<remote::CardWrap*>(views[0]));
        QVERIFY(wrap);
        // Three cards fit in rows of 3 x 168 + 2 x 20 px, the other two go
        // below; the widget holds the cards' room around the rows.
        const int rows = 3 * 168 + 2 * remote::CardWrap::kAcross;
        // Exactly the width three cards need, 3 x 168 + 2 x 20 = 544 px plus the room on both
        // sides, so there is no slack to hide an error in the wrapping.
        const int width = rows + 2 * remote::CardWrap::kRoom;
        wrap->resize(width, wrap->heightForWidth(width));
        wrap->show();
        QVERIFY(QTest::qWaitForWindowExposed(wrap.get()));
        QCOMPARE(wrap->rowsRect().width(), rows);
        const QList<remote::Card*>& cards = wrap->cards();
        // A card's widget may be larger than the card drawn in it, so the place is taken from
        // cardRect() and measured from the corner of the rows, not of the wrap.
        const auto placeOf = [&wrap](const remote::Card* card) {
            return card->pos() + card->cardRect().topLeft() - wrap->rowsRect().topLeft();
        };
        QCOMPARE(cards[0]->cardRect().width(), 168);
        QCOMPARE(placeOf(cards[0]), QPoint(0, 0));
        // The third card starts after two cards and two gaps, at 2 x (168 + 20) = 376 px. The
        // fourth returns to the left edge, one card height and one kDown gap lower.
        QCOMPARE(placeOf(cards[2]), QPoint(2 * (168 + remote::CardWrap::kAcross), 0));
        QCOMPARE(placeOf(cards[3]), QPoint(0, cards[0]->cardRect().height() + remote::CardWrap::kDown));
        QCOMPARE(wrap->rowsRect().height(), 2 * cards[0]->cardRect().height() + remote::CardWrap::kDown);

        // Under the pointer the picture grows and the title lights up.
        QTest::mouseMove(cards[0], cards[0]->rect().center());
        // Polled because the picture need not reach its full scale at once.
        QTRY_COMPARE(cards[0]->pictureScale(), 1.03);
    }
};

QTEST_MAIN(TestSourceSections)
#include "tst_source_sections.moc"
