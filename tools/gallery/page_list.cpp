// The list page: 10,000 songs in the one painted list. Hover a row for its
// play icon, double-click to make it the current row, click the number of
// the current row to pause or resume, click an artist or album name, and
// right-click for a menu. The shot scrolls a little way down with the
// pointer resting on a row and the current row in view.
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <map>

#include "gallery.h"
#include "ui/link_line.h"
#include "ui/links.h"
#include "ui/menu.h"
#include "ui/painted_list.h"
#include "ui/round_btn.h"
#include "ui/row_index.h"
#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace {

using theme::Ts;

// Shows a long list of made-up songs in a painted list and lets the user play, pause, follow links
// and open a menu. Songs are computed from their row index whenever needed, so none are stored.
// SongsDelegate lays out and paints rows and holds the current, hovered and playing state;
// ListPage handles the list's callbacks, writes that state and then calls sync for the rows it
// touched. When posed for a shot, the page scrolls itself and sends its own mouse move.
constexpr int kRows = 10000;
constexpr double kRowHeight = 56;
constexpr double kIndexWidth = 48;
// Wraps the seed round the list, which must not be empty; the seed must not be negative, as a
// negative remainder would be no valid index.
QString pick(const QStringList& words, int seed) { return words[seed % words.size()]; }

struct Song {
    QString title;
    QStringList artists;
    QString album;
    QString duration;
};

// The result depends only on i, so layout and menu get the same song for a row without sharing it.
// For i = 4 the picks are 31 % 9 = 4 and 21 % 9 = 3, giving "Quiet Garden", with Oskar Lind (12 %
// 7 = 5) as the artist and 288 seconds, shown as 4:48.
Song songAt(int i)
{
    static const QStringList first{QStringLiteral("Midnight"), QStringLiteral("Paper"),    QStringLiteral("Golden"),
                                   QStringLiteral("Electric"), QStringLiteral("Quiet"),    QStringLiteral("Velvet"),
                                   QStringLiteral("夜の"),     QStringLiteral("Northern"), QStringLiteral("Hollow")};
    static const QStringList second{QStringLiteral("Harbour"), QStringLiteral("Lights"), QStringLiteral("Satellites"),
                                    QStringLiteral("Garden"),  QStringLiteral("Rain"),   QStringLiteral("Motorway"),
                                    QStringLiteral("散歩"),    QStringLiteral("Season"), QStringLiteral("Echoes")};
    static const QStringList people{QStringLiteral("Ada Vale"),    QStringLiteral("The Lanterns"),
                                    QStringLiteral("Mori Sato"),   QStringLiteral("Kestrel"),
                                    QStringLiteral("Juno & Wren"), QStringLiteral("Oskar Lind"),
                                    QStringLiteral("Blue Parade")};
    Song song;
    song.title = pick(first, i * 7 + 3) + QLatin1Char(' ') + pick(second, i * 5 + 1);
    if (i % 11 == 0) song.title += QStringLiteral(" (Extended Version Recorded Live At The Old Town Hall)");
    song.artists << pick(people, i * 3);
    // The offset of 2 in a list of seven names means the second artist is never the same as the
    // first.
    if (i % 4 == 1) song.artists << pick(people, i * 3 + 2);
    song.album = pick(second, i / 12) + QStringLiteral(" Sessions");
    // Lengths run from 140 to 339 seconds. The seconds part is padded to two digits below, so 185
    // reads 3:05.
    const int seconds = 140 + (i * 37) % 200;
    song.duration = QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return song;
}

// Holds what layoutRow measured for one row so that paintRow need not measure the title or links
// again. The inherited links are filled in a fixed order, artists, then album, then the number
// column, and paintRow relies on it to tell which line is hovered.
struct SongLayout : RowLayout {
    QString title;
    // The artist line and the album column, and where they stand in the row.
    LinkLine artists;
    // Used both to place the click areas and to paint the line, which keeps the links under their
    // text.
    QPointF artistsAt;
    LinkLine album;
    QPointF albumAt;
    QString duration;
};

// The three state fields are written from outside and nothing here watches them. After changing
// one, call sync for each affected row, including the row that has just lost the state, or its
// cell keeps the old look.
class SongsDelegate : public PaintedListDelegate {
public:
    explicit SongsDelegate(QWidget* viewport) : viewport_(viewport) {}

    // Zero-based, so 3 is the row numbered 4.
    int current = 3;
    bool playing = true;
    // -1 stands for no row.
    int hovered = -1;

    int rowCount() const override { return kRows; }

    // Keeps a cell for the rows that show more than their number.
    void sync(int index)
    {
        // The row left or entered can be -1 when there is none.
        if (index < 0) return;
        auto it = cells_.find(index);
        // Only a hovered or current row gets a new cell. A row that has lost both still has its
        // existing cell updated, so it can change back to the plain number before paintRow drops
        // it.
        const bool needed = index == hovered || index == current;
        if (it == cells_.end()) {
            if (!needed) return;
            cells_.emplace(index, std::make_unique<RowIndexCell>(viewport_, false, false, playing));
            it = cells_.find(index);
        }
        it->second->update(index == hovered, index == current, playing);
    }

    std::unique_ptr<RowLayout> layoutRow(int index, QSizeF size) override
    {
        const Song song = songAt(index);
        auto layout = std::make_unique<SongLayout>();
        const double width = size.width();
        const double titleLeft = kIndexWidth + 8;
        // The album column starts at 55% of the width but leaves at least 120 after the title's
        // left edge. At width 1000 that is 550 with a title width of 470; at 200 it is 176 with a
        // title width of 96.
        const double albumLeft = std::max(titleLeft + 120, width * 0.55);
        const double titleWidth = std::max(1.0, albumLeft - titleLeft - 24);
        const QFont titleFont = theme::ts(14, Ts().w(600)).font;
        // The title is shortened with the same font that paintRow sets; changing one without the
        // other would make the cut miss the column's edge.
        layout->title = QFontMetricsF(titleFont).elidedText(song.title, Qt::ElideRight, titleWidth);
        const theme::TextStyle small = theme::ts(13, Ts().w(500).c(QColor::fromRgba(theme::P.text2)));
        QList<LinkSegment> artists;
        for (const QString& name : song.artists) artists << LinkSegment{QStringLiteral("artist/") + name, name};
        layout->artists = LinkLine(links::joinLinks({artists}), small);
        layout->artists.layout(titleWidth);
        layout->artistsAt = QPointF(titleLeft, 30);
        layout->links << layout->artists.spans(layout->artistsAt);
        layout->album = LinkLine({LinkSegment{QStringLiteral("album/") + song.album, song.album}}, small);
        // The 90 kept free at the right is for the duration.
        layout->album.layout(std::max(1.0, width - albumLeft - 90));
        layout->albumAt = QPointF(albumLeft, (kRowHeight - layout->album.height()) / 2);
        layout->links << layout->album.spans(layout->albumAt);
        // Makes the number column clickable over the full row height. It carries no route, only an
        // action, and has to come after the link spans so that their positions in the list stay as
        // paintRow expects.
        layout->links << LinkSpan{QRectF(8, 0, kIndexWidth - 8, kRowHeight), {}, -1, RowAction::play};
        layout->duration = song.duration;
        return layout;
    }

    void paintRow(QPainter& p, const RowPaint& row) override
    {
        // Valid because layoutRow creates nothing but SongLayout.
        const auto* layout = static_cast<const SongLayout*>(row.layout);
        const QRectF box(8, 2, row.size.width() - 16, row.size.height() - 4);
        if (row.hovered || row.index == current)
            theme::squircle(12).fill(theme::wa(row.hovered ? 0.06 : 0.035)).paint(p, box);
        const QRectF indexBox(8, 0, kIndexWidth - 8, row.size.height());
        if (auto it = cells_.find(row.index); it != cells_.end()) {
            it->second->paint(p, indexBox, Qt::AlignCenter, row.index + 1);
            // A cell is dropped once it has been painted at rest and its row is neither hovered
            // nor current, which keeps the map small however many rows the pointer crosses. The
            // iterator must not be used after this.
            if (it->second->settled() && row.index != hovered && row.index != current) cells_.erase(it);
        } else {
            // Drawn in the same box and alignment as a cell, so the number keeps its place when
            // the cell goes.
            row_index::paintContent(p, row_index::Content::number, indexBox, Qt::AlignCenter, row.index + 1,
                                    QColor::fromRgba(theme::P.text3), 0, 0);
        }
        const QColor titleColor = row.index == current ? theme::accent : QColor::fromRgba(theme::P.text);
        p.setFont(theme::ts(14, Ts().w(600)).font);
        p.setPen(titleColor);
        p.drawText(QPointF(kIndexWidth + 8, 24), layout->title);
        // The hovered span names its line by where it came from.
        const LinkSpan* hot = row.hoveredLink >= 0 ? &layout->links[row.hoveredLink] : nullptr;
        // Turns a position in the combined links into a line: with two artist spans, 0 and 1
        // belong to the artists, 2 to the album, and 3, the number column, highlights neither.
        // This counts on the album having a single span.
        const int artistSpans = int(layout->artists.spans().size());
        layout->artists.paint(p, layout->artistsAt, hot && row.hoveredLink < artistSpans ? hot->index : -1);
        layout->album.paint(p, layout->albumAt, hot && row.hoveredLink == artistSpans ? hot->index : -1);
        const theme::TextStyle digits = theme::ts(13, Ts().w(600).tnum());
        const double w = theme::tabularWidth(digits.font, layout->duration);
        p.setPen(QColor::fromRgba(theme::P.text3));
        // The duration is right-aligned by its measured width and ends 32 from the row's right
        // edge.
        theme::drawTabular(p, QPointF(row.size.width() - 32 - w, row.size.height() / 2 + 5), digits.font,
                           layout->duration);
    }

private:
    QWidget* viewport_;
    std::map<int, std::unique_ptr<RowIndexCell>> cells_;
};

class ListPage : public QWidget {
public:
    explicit ListPage(bool shot) : shot_(shot)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        list_ = new PaintedList(kRowHeight, this);
        auto delegate = std::make_unique<SongsDelegate>(list_->viewport());
        // Taken before the move, because the list owns the delegate afterwards; this pointer is
        // good only as long as the list keeps that delegate.
        songs_ = delegate.get();
        list_->setDelegate(std::move(delegate));
        // No row change has been reported yet, so the starting row needs its cell made by hand.
        songs_->sync(songs_->current);
        QObject::connect(list_, &PaintedList::hoveredRowChanged, list_, [this](int previous, int now) {
            // The new row must be stored before either sync, since sync compares against it: the
            // previous row then sees that it is no longer hovered.
            songs_->hovered = now;
            songs_->sync(previous);
            songs_->sync(now);
        });
        list_->setOnDoubleTap([this](int index) { play(index); });
        // Comes from a click on the number column, whose play action is the only one the delegate
        // adds, so the action itself is not looked at.
        list_->setOnRowAction([this](int index, RowAction) {
            if (index == songs_->current)
                setPlaying(!songs_->playing);
            else
                play(index);
        });
        list_->setOnLinkTap([this](int, const QString& route) {
            status_ = QStringLiteral("Opened ") + route;
            update();
        });
        list_->setOnSecondaryTap([this](int index, QPoint at) {
            MenuSpec spec;
            spec.title = songAt(index).title;
            spec.subtitle = songAt(index).artists.join(QStringLiteral(", "));
            MenuItem playNow;
            playNow.icon = QStringLiteral("play");
            playNow.label = QStringLiteral("Play");
            // The index is captured by value, as the item may be tapped after this handler has
            // returned.
            playNow.onTap = [this, index] { play(index); };
            spec.groups = {{playNow}};
            menu::showMenu(list_, at, spec);
        });
        toggle_ = new RoundBtn(
            QStringLiteral("pause"), QStringLiteral("Pause"), false, false, 40,
            [this](QWidget*) { setPlaying(!songs_->playing); }, this);
        // Waits for the event loop, because pose needs the row positions and the list gets its
        // geometry only in resizeEvent.
        if (shot_) QTimer::singleShot(0, this, [this] { pose(); });
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        list_->setGeometry(24, 100, width() - 48, height() - 100);
        toggle_->setGeometry(width() - 24 - 40, 32, 40, 40);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor::fromRgba(theme::P.bg));
        theme::tx(QStringLiteral("Painted list: 10,000 songs"), 30, Ts().w(800).f(theme::F::wide))
            .paint(p, QRectF(40, 28, 800, 40));
        theme::tx(status_, 13, Ts().w(600).c(QColor::fromRgba(theme::P.text3))).paint(p, QRectF(40, 70, 800, 20));
    }

private:
    // The old index is saved before it is overwritten so that both rows can be synced and
    // repainted. Playing the row that is already current is fine: it is refreshed twice and
    // playing is set again.
    void play(int index)
    {
        const int previous = songs_->current;
        songs_->current = index;
        songs_->playing = true;
        songs_->sync(previous);
        songs_->sync(index);
        list_->updateRow(previous);
        list_->updateRow(index);
        toggle_->setIcon(QStringLiteral("pause"));
    }
    void setPlaying(bool playing)
    {
        songs_->playing = playing;
        // The current row is the only one whose look depends on playing here, so the others are
        // left alone.
        songs_->sync(songs_->current);
        toggle_->setIcon(playing ? QStringLiteral("pause") : QStringLiteral("play"));
    }
    // Scrolled a little, the pointer resting on the row below the current one.
    void pose()
    {
        // 56 * 1.5 is 84 pixels, which moves the first row and half of the second out of view. The
        // scroll comes first so that the row's rectangle is read at its final place.
        list_->verticalScrollBar()->setValue(int(kRowHeight * 1.5));
        const QPoint at = list_->rowRect(4).center().toPoint() + QPoint(-200, 0);
        // Where a real pointer is (under Xvfb), it goes there too.
        QCursor::setPos(list_->viewport()->mapToGlobal(at));
        QMouseEvent move(QEvent::MouseMove, at, list_->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // Sent directly, so the hover does not depend on the platform moving the real cursor, and
        // handled before the call returns.
        QApplication::sendEvent(list_->viewport(), &move);
        // The text counts rows from 1: index 4 is hovered and index 3 is the current row.
        status_ = QStringLiteral("Row 5 hovered, row 4 playing");
        update();
    }

    bool shot_;
    PaintedList* list_ = nullptr;
    SongsDelegate* songs_ = nullptr;
    RoundBtn* toggle_ = nullptr;
    QString status_ = QStringLiteral("Double-click a row to play it; right-click for its menu");
};

[[maybe_unused]] const bool listRegistered = gallery::addPage(
    QStringLiteral("list"), QStringLiteral("the painted list of 10,000 songs, scrolled, hovered, with the current row"),
    [] { return new ListPage(true); });

}  // namespace
