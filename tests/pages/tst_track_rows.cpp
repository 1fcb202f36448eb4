#include <QAccessible>
#include <QTest>

#include "l10n/l10n.h"
#include "pages/album/album_row_look.h"
#include "pages/artist/hot_row_look.h"
#include "pages/home/chart_card_rows.h"
#include "pages/home/song_cell.h"
#include "pages/library/song_row_look.h"
#include "pages/now_playing/np_list.h"
#include "pages/playlist/pl_row_look.h"
#include "pages/profile/top_songs.h"
#include "pages/search/result_songs.h"
#include "pages/source/track_list.h"
#include "support/view_fixture.h"
#include "support/widget_input.h"
#include "ui/fonts.h"
#include "ui/motion.h"
#include "ui/painted_list.h"
#include "ui/row_index.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/track_row_view.h"
#include "ui/track_rows.h"

// How the track row of every song list shows its states, one table for all:
// each list (album tracks, playlist table, songs tab, search songs, the
// now-playing queue, a home chart card, the profile's top tracks, a source's
// track list, the artist's top tracks, the home song grid) in each state (at rest, hovered, current, playing,
// liked, unavailable): the fill it lies on, its number cell, the names of
// its play control and its heart, and the title's accent.

namespace {

enum class Kind { album, playlist, songs, search, queue, chart, profile, source, artist, grid };

track_row::Look lookOf(Kind kind)
{
    switch (kind) {
        case Kind::album: return album::AlbumRowLook::look();
        case Kind::playlist: return playlist::PlRowLook::look();
        case Kind::songs: return library::SongRowLook::look();
        case Kind::search: return search_results::SongList::look();
        case Kind::queue: return now_playing::NpList::rowLook(true);
        case Kind::chart: return home_sections::ChartRowLook::look();
        case Kind::profile: return profile::TopSongLook::look();
        case Kind::source: return remote::TrackRow::look();
        case Kind::artist: return artist::HotRowLook::look();
        case Kind::grid: return home_sections::SongCell::look();
    }
    return {};
}

// The fixture's tracks drawn with one list's look.
class FixtureRows : public TrackRows {
public:
    FixtureRows(const AppState& app, PaintedList* list, track_row::Look look, QList<data::Track> tracks)
        : TrackRows(app, list, std::move(look)), tracks_(std::move(tracks))
    {}

    int rowCount() const override { return int(tracks_.size()); }

protected:
    bool isTrack(int) const override { return true; }
    TrackRowItem itemAt(int index) const override
    {
        return TrackRowItem::of(tracks_[index], index + 1, QStringLiteral("2 days ago"));
    }

private:
    QList<data::Track> tracks_;
};

// Pixels of the picture's rectangle within 24 of the colour on each channel.
int pixelsNear(const QImage& image, const QRect& rect, const QColor& colour)
{
    int near = 0;
    for (int y = std::max(0, rect.top()); y <= std::min(image.height() - 1, rect.bottom()); ++y) {
        for (int x = std::max(0, rect.left()); x <= std::min(image.width() - 1, rect.right()); ++x) {
            const QColor at = image.pixelColor(x, y);
            if (std::abs(at.red() - colour.red()) <= 24 && std::abs(at.green() - colour.green()) <= 24 &&
                std::abs(at.blue() - colour.blue()) <= 24)
                ++near;
        }
    }
    return near;
}

}  // namespace

Q_DECLARE_METATYPE(Kind)

class TestTrackRows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        theme::loadFonts();
        l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    }
    void init()
    {
        motion::setClock(&clock_);
        theme::apply(0);
    }
    void cleanup() { motion::setClock(nullptr); }

    void rowsShowTheirStates_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("current");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("liked");
        QTest::addColumn<bool>("unavailable");
        // What the row shows: its fill's strength, its number cell (none
        // without one), the names of its play control and heart (empty:
        // none), the title in the accent.
        QTest::addColumn<double>("fill");
        QTest::addColumn<std::optional<row_index::Content>>("index");
        QTest::addColumn<QString>("play");
        QTest::addColumn<QString>("heart");
        QTest::addColumn<bool>("accent");

        using C = row_index::Content;
        using Index = std::optional<C>;
        const QString play = QStringLiteral("Play");
        const QString pause = QStringLiteral("Pause");
        const QString like = QStringLiteral("Like");
        const QString unlike = QStringLiteral("Unlike");
        const QString none;
        // The album's rows lie on white: 5 % hovered, 8 % current.
        QTest::newRow("album at rest") << Kind::album << false << false << false << false << false << 0.0
                                       << Index(C::number) << play << like << false;
        QTest::newRow("album hovered") << Kind::album << true << false << false << false << false << 0.05
                                       << Index(C::play) << play << like << false;
        QTest::newRow("album current") << Kind::album << false << true << false << false << false << 0.08
                                       << Index(C::bars) << play << like << true;
        QTest::newRow("album playing, hovered") << Kind::album << true << true << true << false << false << 0.08
                                                << Index(C::pause) << pause << like << true;
        QTest::newRow("album liked") << Kind::album << false << false << false << true << false << 0.0
                                     << Index(C::number) << play << unlike << false;
        QTest::newRow("album unavailable, hovered") << Kind::album << true << false << false << false << true << 0.05
                                                    << Index(C::number) << none << like << false;

        QTest::newRow("playlist at rest") << Kind::playlist << false << false << false << false << false << 0.0
                                          << Index(C::number) << play << like << false;
        QTest::newRow("playlist hovered") << Kind::playlist << true << false << false << false << false << 1.0
                                          << Index(C::play) << play << like << false;
        QTest::newRow("playlist playing") << Kind::playlist << false << true << true << false << false << 1.0
                                          << Index(C::bars) << pause << like << true;
        QTest::newRow("playlist liked") << Kind::playlist << false << false << false << true << false << 0.0
                                        << Index(C::number) << play << unlike << false;
        QTest::newRow("playlist unavailable, hovered") << Kind::playlist << true << false << false << false << true
                                                       << 1.0 << Index(C::number) << none << like << false;

        QTest::newRow("songs at rest") << Kind::songs << false << false << false << false << false << 0.0
                                       << Index(C::number) << play << like << false;
        QTest::newRow("songs hovered") << Kind::songs << true << false << false << false << false << 1.0
                                       << Index(C::play) << play << like << false;
        QTest::newRow("songs current") << Kind::songs << false << true << false << false << false << 1.0
                                       << Index(C::bars) << play << like << true;
        QTest::newRow("songs playing, hovered") << Kind::songs << true << true << true << true << false << 1.0
                                                << Index(C::pause) << pause << unlike << true;

        // Search songs play from their covers; an unavailable one offers neither play nor heart.
        QTest::newRow("search at rest") << Kind::search << false << false << false << false << false << 0.0 << Index()
                                        << play << like << false;
        QTest::newRow("search hovered") << Kind::search << true << false << false << false << false << 1.0 << Index()
                                        << play << like << false;
        QTest::newRow("search playing") << Kind::search << false << true << true << false << false << 1.0 << Index()
                                        << pause << like << true;
        QTest::newRow("search liked") << Kind::search << false << false << false << true << false << 0.0 << Index()
                                      << play << unlike << false;
        QTest::newRow("search unavailable, hovered")
            << Kind::search << true << false << false << true << true << 1.0 << Index() << none << none << false;

        // The queue's rows darken under the pointer only and carry no heart.
        QTest::newRow("queue at rest") << Kind::queue << false << false << false << false << false << 0.0 << Index()
                                       << play << none << false;
        QTest::newRow("queue hovered") << Kind::queue << true << false << false << false << false << 1.0 << Index()
                                       << play << none << false;
        QTest::newRow("queue unavailable, hovered")
            << Kind::queue << true << false << false << false << true << 1.0 << Index() << none << none << false;

        // A chart's ranked rows show none of the states: the card around them reacts.
        QTest::newRow("chart hovered") << Kind::chart << true << false << false << false << false << 0.0 << Index()
                                       << none << none << false;
        QTest::newRow("chart playing, liked")
            << Kind::chart << false << true << true << true << false << 0.0 << Index() << none << none << false;

        // The profile's top tracks: white at 5 % hovered and 8 % current, a
        // number cell that plays, no heart; an unavailable one lights up but
        // does not play.
        QTest::newRow("profile hovered") << Kind::profile << true << false << false << false << false << 0.05
                                         << Index(C::play) << play << none << false;
        QTest::newRow("profile playing") << Kind::profile << false << true << true << true << false << 0.08
                                         << Index(C::bars) << pause << none << true;
        QTest::newRow("profile unavailable, hovered") << Kind::profile << true << false << false << false << true
                                                      << 0.05 << Index(C::number) << none << none << false;

        // A source's track list: the same fills, no play control or heart of
        // its own; an unavailable row stays unlit under the pointer.
        QTest::newRow("source hovered") << Kind::source << true << false << false << false << false << 0.05 << Index()
                                        << none << none << false;
        QTest::newRow("source current") << Kind::source << false << true << false << true << false << 0.08 << Index()
                                        << none << none << true;
        QTest::newRow("source unavailable, hovered")
            << Kind::source << true << false << false << false << true << 0.0 << Index() << none << none << false;

        // The artist's top tracks lie on the raised surface hovered or
        // current; their play button and heart show only under the pointer
        // (the heart also while liked).
        QTest::newRow("artist hovered") << Kind::artist << true << false << false << false << false << 1.0 << Index()
                                        << play << like << false;
        QTest::newRow("artist playing") << Kind::artist << false << true << true << false << false << 1.0 << Index()
                                        << pause << none << true;
        QTest::newRow("artist liked") << Kind::artist << false << false << false << true << false << 0.0 << Index()
                                      << play << unlike << false;

        // A cell of the home song grid is lit under the pointer only, plays
        // from its cover and shows its heart while hovered or liked.
        QTest::newRow("grid hovered") << Kind::grid << true << false << false << false << false << 0.05 << Index()
                                      << play << like << false;
        QTest::newRow("grid playing") << Kind::grid << false << true << true << false << false << 0.0 << Index()
                                      << pause << none << true;
        QTest::newRow("grid unavailable, hovered")
            << Kind::grid << true << false << false << false << true << 0.0 << Index() << none << like << false;
    }
    void rowsShowTheirStates()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, hovered);
        QFETCH(bool, current);
        QFETCH(bool, playing);
        QFETCH(bool, liked);
        QFETCH(bool, unavailable);
        QFETCH(double, fill);
        QFETCH(std::optional<row_index::Content>, index);
        QFETCH(QString, play);
        QFETCH(QString, heart);
        QFETCH(bool, accent);

        FixtureApp f;
        // A track of two artists, and one below it.
        data::Track track = f.fixture.entry(QStringLiteral("tr-undertow-1"));
        QVERIFY(track.track);
        track.track->unavailable = unavailable;
        const data::Track other = f.fixture.entry(QStringLiteral("tr-low-tide-1"));
        const track_row::Look look = lookOf(kind);

        // On a mid grey ground, where a fill that lightens or darkens by a few per cent shows.
        QWidget window;
        QPalette grey = window.palette();
        grey.setColor(QPalette::Window, QColor(96, 96, 96));
        window.setPalette(grey);
        window.setAutoFillBackground(true);
        window.resize(1000, 240);
        // Rows 8 px apart: the gap below a row's drawn height stays bare.
        auto* list = new PaintedList(look.height + 8, &window);
        list->setGeometry(0, 0, 1000, 240);
        list->setFadeIn(false);
        auto owned = std::make_unique<FixtureRows>(*f, list, look, QList<data::Track>{track, other});
        FixtureRows* rows = owned.get();
        list->setDelegate(std::move(owned));
        connect(list, &PaintedList::hoveredRowChanged, list,
                [rows](int previous, int now) { rows->setHovered(previous, now); });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        rows->setStates(current ? track.key() : QString(), liked ? QSet<QString>{track.key()} : QSet<QString>{},
                        playing);
        const QRect row = list->rowRect(0).toAlignedRect();
        // The pointer rests on the row's far right (off its links) or below the rows.
        moveTo(list->viewport(), hovered ? QPoint(row.right() - 4, row.top() + 4) : QPoint(row.left() + 4, 230));
        QTRY_COMPARE(list->hoveredRow(), hovered ? 0 : -1);
        clock_.advance(1000);
        QCoreApplication::processEvents();

        const TrackRowCell* cell = rows->cellOf(0);
        // Within a colour's alpha step.
        QVERIFY(qAbs((cell ? cell->fill.value() : 0.0) - fill) < 0.005);
        if (index) QCOMPARE(cell ? cell->index.content() : row_index::Content::number, *index);
        QCOMPARE(rows->stateOf(0).unavailable, unavailable);

        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(list)->child(0);
        QVERIFY(item);
        QStringList names;
        for (int i = 0; i < item->childCount(); ++i) names << item->child(i)->text(QAccessible::Name);
        // In reading order: the play control first, the artists, the heart last.
        // The profile names the artists without links; the artist's rows link the album.
        QCOMPARE(names.contains(track.track->artists[0].name),
                 kind != Kind::album && kind != Kind::profile && kind != Kind::artist);
        if (!play.isEmpty()) QCOMPARE(names.first(), play);
        QVERIFY(!names.contains(QStringLiteral("Play")) || !play.isEmpty());
        if (!heart.isEmpty()) QCOMPARE(names.last(), heart);
        QVERIFY(!names.contains(QStringLiteral("Like")) || !heart.isEmpty());

        const auto* layout = static_cast<const TrackRowLayout*>(list->layoutForRow(0));
        QVERIFY(layout);
        const QRect title(int(layout->titleAt.x()), row.top() + int(layout->titleAt.y()) - 12, 60, 14);
        const QImage shot = list->viewport()->grab().toImage();
        QCOMPARE(pixelsNear(shot, title, theme::accent) > 10, accent);

        // The fill covers the row's drawn height from its top and nothing below it.
        const QImage onGround = window.grab().toImage();
        const QPoint rowAt = list->viewport()->mapTo(&window, row.topLeft()) + QPoint(70, 0);
        const QColor ground = onGround.pixelColor(rowAt.x(), 230);
        const auto lift = [&](int below) {
            const QColor at = onGround.pixelColor(rowAt.x(), rowAt.y() + below);
            return std::max({std::abs(at.red() - ground.red()), std::abs(at.green() - ground.green()),
                             std::abs(at.blue() - ground.blue())});
        };
        QCOMPARE(lift(2) >= 5, fill > 0);
        QCOMPARE(lift(int(look.height) - 2) >= 5, fill > 0);
        QVERIFY(lift(int(look.height) + 3) <= 1);
    }

    // Names in a fallback font are drawn whole (Japanese glyphs reach past
    // the Latin font's line), and marks stacked on a letter stay inside the row.
    void rowTextsAreWholeAndStayInTheRow_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("songs, Japanese") << Kind::songs << false;
        QTest::newRow("playlist, Japanese") << Kind::playlist << false;
        QTest::newRow("chart, Japanese") << Kind::chart << false;
        QTest::newRow("songs, stacked marks") << Kind::songs << true;
        QTest::newRow("chart, stacked marks") << Kind::chart << true;
    }
    void rowTextsAreWholeAndStayInTheRow()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, stacked);
        FixtureApp f;
        data::Track track = f.fixture.entry(QStringLiteral("tr-natsu-2"));
        QVERIFY(track.track && !track.track->artists.isEmpty());
        if (stacked) {
            const QString marked = QStringLiteral("e") + QString(600, QChar(0x0301)) + QString(600, QChar(0x0323));
            track.name = marked;
            track.track->artists[0].name = marked;
            track.track->album.name = marked;
        }
        const track_row::Look look = lookOf(kind);
        const TrackRowItem item = TrackRowItem::of(track, 1, QStringLiteral("2 days ago"));
        QWidget owner;
        const auto layout = TrackRowView::layout(*f, look, item, 1000, &owner);
        const int height = int(look.height);

        // The row drawn in the middle of a picture three rows high, and its
        // texts' glyphs drawn alone with nothing cut.
        const auto picture = [&](const std::function<void(QPainter&)>& draw) {
            QImage image(1000, 3 * height, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.translate(0, height);
            painter.setPen(Qt::white);
            draw(painter);
            return image;
        };
        RowPaint paint;
        paint.index = 0;
        paint.size = QSizeF(1000, look.height);
        paint.layout = layout.get();
        const QImage row = picture([&](QPainter& painter) {
            TrackRowView::paint(painter, look, paint, *layout, item, TrackRowState{}, nullptr);
        });
        const QImage texts = picture([&](QPainter& painter) {
            theme::drawGlyphRuns(painter, layout->titleRuns);
            theme::drawGlyphRuns(painter, layout->artistsRuns);
            theme::drawGlyphRuns(painter, layout->albumRuns);
        });

        int cut = 0;
        int outside = 0;
        int inside = 0;
        for (int y = 0; y < row.height(); ++y) {
            for (int x = 0; x < row.width(); ++x) {
                const int drawn = qAlpha(row.pixel(x, y));
                if (y < height || y >= 2 * height)
                    outside += drawn > 0;
                else
                    inside += drawn > 0;
                if (!stacked && qAlpha(texts.pixel(x, y)) > drawn + 2) ++cut;
            }
        }
        QVERIFY(inside > 100);
        QCOMPARE(outside, 0);
        QCOMPARE(cut, 0);
    }

    // A play count or a length in a column with a least width keeps the
    // column only on a row that has one: without it the title reaches the
    // row's end; with it the text ends at the row's trailing inset.
    void fitColumnsTakeRoomOnlyWithTheirText_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("text");
        // Where the title's room ends, from the row's right.
        QTest::addColumn<double>("titleEnd");
        QTest::newRow("profile, plays") << Kind::profile << QStringLiteral("180 plays") << 8.0 + 90 + 12;
        QTest::newRow("profile, no plays") << Kind::profile << QString() << 8.0;
        QTest::newRow("profile, long plays") << Kind::profile << QStringLiteral("1,234,567,890 plays in all") << -1.0;
        QTest::newRow("source, length") << Kind::source << QStringLiteral("3:26") << 8.0 + 48 + 8;
        QTest::newRow("source, no length") << Kind::source << QString() << 8.0;
    }
    void fitColumnsTakeRoomOnlyWithTheirText()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, text);
        QFETCH(double, titleEnd);
        FixtureApp f;
        data::Track track = f.fixture.entry(QStringLiteral("tr-natsu-2"));
        track.name = QString(200, u'W');
        const track_row::Look look = lookOf(kind);
        TrackRowItem item = TrackRowItem::of(track, 1);
        (kind == Kind::profile ? item.plays : item.duration) = text;
        const double width = 600;
        QWidget owner;
        const auto layout = TrackRowView::layout(*f, look, item, width, &owner);
        const double glyph = QFontMetricsF(look.title.font).horizontalAdvance(u'W');
        const double right = QFontMetricsF(look.title.font).horizontalAdvance(layout->title) + layout->titleAt.x();
        // A long count widens its column past the least width.
        if (titleEnd < 0) {
            const double count = QFontMetricsF(look.plays.font).horizontalAdvance(text);
            titleEnd = 8 + std::ceil(count) + 12;
            QVERIFY(titleEnd > 8 + 90 + 12);
        }
        QVERIFY2(right <= width - titleEnd && right > width - titleEnd - 2 * glyph,
                 qPrintable(QStringLiteral("the title ends at %1").arg(right)));
        if (kind == Kind::profile) {
            QCOMPARE(layout->playsRuns.isEmpty(), text.isEmpty());
            if (!text.isEmpty()) {
                double end = 0;
                for (const QGlyphRun& run : layout->playsRuns) {
                    const QList<QPointF> at = run.positions();
                    const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
                    for (qsizetype i = 0; i < at.size() && i < advances.size(); ++i)
                        end = std::max(end, at[i].x() + advances[i].x());
                }
                QVERIFY2(end <= width - 8 + 0.5 && end > width - 8 - glyph,
                         qPrintable(QStringLiteral("the count ends at %1").arg(end)));
            }
        } else {
            QCOMPARE(layout->duration, text);
        }
    }

private:
    motion::ManualClock clock_;
};

QTEST_MAIN(TestTrackRows)
#include "tst_track_rows.moc"
