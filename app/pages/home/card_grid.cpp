/*
 * Lays a section's entries out as equal-width cards in rows under an optional heading, and works
 * out the height they need. _cards turns the section into card data for a given width;
 * heightForWidth and relayout both pass that data through rowHeights and wrapHeight, so the height
 * reported matches the height set. The constructor makes no cards: they come with the first
 * resize, as laidOutWidth_ starts at -1.
 */
#include "pages/home/card_grid.h"

#include <algorithm>
#include <cmath>

#include "l10n/l10n.h"
#include "pages/home/section_parts.h"
#include "pages/home/shelf.h"
#include "state/app_state.h"
#include "state/routes.h"
#include "ui/overhang.h"

namespace grid_layout {

// A grid takes as many columns as a shelf of the same width.
int columns(double width) { return shelf_layout::columns(width); }

double cardWidth(double width, int columns)
{
    // Rounding down keeps a full row inside the width: 1000 px in 5 columns gives (1000 - 96) / 5
    // = 180.8, so 180. The minimum of 1 covers widths smaller than the gaps.
    return std::max(1.0, std::floor((width - (columns - 1) * kGap) / columns));
}

}  // namespace grid_layout

using home_sections::ShelfCard;
using home_sections::ShelfCardData;

namespace {

// The grid stands in its place with its cards' room around it, so a grown
// cover at the grid's edges is not cut.
constexpr int kRoom = ShelfCard::kRoom;

// The playlist's own subtitle wins, then its owner, then the track count; a count below 1 leaves
// the line empty.
QString playlistSubtitle(const Playlist& p)
{
    if (!p.subtitle.isEmpty()) return p.subtitle;
    if (!p.owner.isEmpty()) return p.owner;
    return p.trackCount >= 1 ? l10n::L().countTracks(p.trackCount) : QString();
}

QString joinedArtists(const QList<Artist>& artists)
{
    QStringList names;
    for (const Artist& a : artists) names << a.name;
    return names.join(QStringLiteral("、"));
}

// The heights of the rows of cards laid out in that many columns.
QList<double> rowHeights(const QList<ShelfCardData>& cards, int columns)
{
    QList<double> rows;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const double h = std::ceil(ShelfCard::heightFor(cards[i]));
        // An index divisible by the column count opens a row, so rows.last() exists when the else
        // branch runs. Heights 200, 220, 210 and 190 in 3 columns give rows of 220 and 190.
        if (i % columns == 0)
            rows << h;
        else
            rows.last() = std::max(rows.last(), h);
    }
    return rows;
}

double wrapHeight(const QList<double>& rows)
{
    // Rows of 220 and 190 come to 12 + 220 + 32 + 190 = 454; no rows leave just the two insets.
    double total = 2 * CardGrid::kInset;
    for (qsizetype r = 0; r < rows.size(); ++r) total += rows[r] + (r > 0 ? grid_layout::kRowGap : 0);
    return total;
}

}  // namespace

CardGrid::CardGrid(AppState& app, QString sourceId, Section section, QWidget* parent)
    : QWidget(parent), app_(app), sourceId_(std::move(sourceId)), section_(std::move(section))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    overhang::set(this, kRoom);
    if (!section_.title.isEmpty()) head_ = new Head(section_.title, section_.subtitle, {}, this);
}

QList<ShelfCardData> CardGrid::_cards(double width) const
{
    QList<ShelfCardData> out;
    const auto card = [&](bool circular, const QString& image, const QString& title, const QString& subtitle,
                          Route::Kind kind, const QString& id) {
        ShelfCardData data;
        data.width = width;
        data.circular = circular;
        data.imageUrl = image;
        data.title = title;
        data.subtitle = subtitle;
        const QString route = Route::remote(kind, sourceId_, id).text();
        AppState* app = &app_;
        // The callback holds the app pointer and the route text, so it does not refer back to the
        // grid or to the entry.
        data.onTap = [app, route] { app->go(route); };
        return data;
    };
    for (const Playlist& p : section_.playlists) {
        ShelfCardData data = card(false, p.imageUrl, p.name, playlistSubtitle(p), Route::Kind::remotePlaylist, p.id);
        data.plays = p.plays;
        out << data;
    }
    for (const Album& a : section_.albums)
        out << card(false, a.imageUrl, a.name, joinedArtists(a.artists), Route::Kind::remoteAlbum, a.id);
    for (const Artist& a : section_.artists)
        out << card(true, a.imageUrl, a.name, QString(), Route::Kind::remoteArtist, a.id);
    return out;
}

int CardGrid::cardsTop() const { return head_ ? Head::kHeight + kHeadGap : 0; }

int CardGrid::heightForWidth(int width) const
{
    width = std::max(1, width - 2 * kRoom);
    const int cols = grid_layout::columns(width);
    const QList<ShelfCardData> cards = _cards(grid_layout::cardWidth(width, cols));
    return cardsTop() + int(std::ceil(wrapHeight(rowHeights(cards, cols)))) + 2 * kRoom;
}

QSize CardGrid::sizeHint() const
{
    const int w = width() > 0 ? width() : 1000;
    return QSize(w, heightForWidth(w));
}

void CardGrid::resizeEvent(QResizeEvent*)
{
    // relayout sets a fixed height, which can bring another resize at the same width; this check
    // keeps that one from laying out again.
    if (width() != laidOutWidth_) relayout();
    if (head_) head_->setGeometry(kRoom, kRoom, std::max(1, width() - 2 * kRoom), Head::kHeight);
}

void CardGrid::relayout()
{
    laidOutWidth_ = width();
    const double width = std::max(1, this->width() - 2 * kRoom);
    columns_ = grid_layout::columns(width);
    cardWidth_ = grid_layout::cardWidth(width, columns_);
    const QList<ShelfCardData> cards = _cards(cardWidth_);
    while (cards_.size() > cards.size()) delete cards_.takeLast();
    // Existing cards are reused with new data and missing ones are added. Surplus ones are already
    // gone, so cards_ and cards match index for index below.
    for (qsizetype i = 0; i < cards.size(); ++i) {
        if (i < cards_.size())
            cards_[i]->setData(cards[i]);
        else
            cards_ << new ShelfCard(cards[i], this);
    }
    const QList<double> rows = rowHeights(cards, columns_);
    double top = cardsTop() + kInset;
    for (qsizetype i = 0; i < cards_.size(); ++i) {
        const qsizetype row = i / columns_;
        // The first card of a later row moves down by the height of the row just finished plus the
        // gap.
        if (i > 0 && i % columns_ == 0) top += rows[row - 1] + grid_layout::kRowGap;
        // The card's room and the grid's are the same: its cover stands where the card's place begins.
        cards_[i]->move(int(std::lround((i % columns_) * (cardWidth_ + grid_layout::kGap))), int(top));
        cards_[i]->show();
    }
    // This must stay the same sum as in heightForWidth, or the layout would be promised another
    // height than the grid takes.
    const int total = cardsTop() + int(std::ceil(wrapHeight(rows))) + 2 * kRoom;
    if (height() != total) {
        setFixedHeight(total);
        updateGeometry();
    }
}
