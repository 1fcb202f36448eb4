/*
 * Draws the loading shapes of the album, artist and playlist pages from fixed pixel measures. Each
 * page's constructor registers paint callbacks through addShine, and its resizeEvent then places
 * the resulting areas by their index in shines_, so the order of the addShine calls has to match
 * the indices used there. A callback paints in its own area's coordinates and gets the area's
 * width with the height reached so far. It may run again with a larger height, so bones are laid
 * out from the top and keep their places as that height grows.
 */
#include "pages/skeletons/page_skeletons.h"

#include <QPainter>
#include <algorithm>
#include <array>

#include "pages/skeletons/shine.h"
#include "pages/skeletons/theme_skeleton_tokens.h"
#include "state/app_state.h"
#include "ui/buttons.h"
#include "ui/squircle.h"

namespace {

constexpr int kSide = 40;
constexpr int kTop = 20;

// The bones' blocks, in logical pixels from their top left.
void _box(QPainter& p, double x, double y, double width, double height, double radius,
          const QColor& color = theme::skeleton::card)
{
    theme::squircle(radius).fill(color).paint(p, QRectF(x, y, width, height));
}

void _dot(QPainter& p, double x, double y, double d, const QColor& color = theme::skeleton::card)
{
    _box(p, x, y, d, d, d / 2, color);
}

void _text(QPainter& p, double x, double y, double width, double height = 14)
{
    _box(p, x, y, width, height, height / 3, theme::skeleton::bone);
}

void _divider(QPainter& p, double y, double width) { p.fillRect(QRectF(0, y, width, 1), theme::skeleton::divider); }

// Uneven widths make the rows look like real titles; _rows starts over at 220 from the ninth row.
constexpr std::array<int, 8> kTitleWidths{220, 168, 252, 196, 140, 236, 180, 208};

// Fourteen track rows from the area's top, cut off at its bottom.
void _rows(QPainter& p, const QRectF& area, double gap, double rowHeight, double cover = 0)
{
    constexpr int kRows = 14;
    constexpr double kInset = 20;
    // The clip cuts a row that crosses the area's bottom, and save/restore keeps it from affecting
    // what the caller paints next.
    p.save();
    p.setClipRect(area);
    for (int i = 0; i < kRows; ++i) {
        const double top = area.top() + i * (rowHeight + gap);
        // Also ends the loop at once when the area has no or negative height, as when the caller
        // subtracts its header from a still small height.
        if (top >= area.bottom()) break;
        const double middle = top + rowHeight / 2;
        double x = area.left() + kInset;
        // With a cover of 40 the title starts at 20 + 40 + 12 = 72; without one a short bar takes
        // its place and the title starts at 20 + 14 + 26 = 60.
        if (cover > 0) {
            _box(p, x, middle - cover / 2, cover, cover, 6);
            x += cover + 12;
        } else {
            _box(p, x, middle - 6, 14, 12, 4, theme::skeleton::bone);
            x += 14 + 26;
        }
        _text(p, x, middle - 7, kTitleWidths[std::size_t(i) % kTitleWidths.size()]);
        _box(p, area.right() - kInset - 32, middle - 6, 32, 12, 4, theme::skeleton::bone);
    }
    p.restore();
}

}  // namespace

// The button's callback holds app by reference, so app must outlive the page.
PageSkeleton::PageSkeleton(AppState& app, QWidget* parent)
    : QWidget(parent), back_(new BackBtn([&app] { app.back(); }, this))
{
    // No layout manages the button. Its size must be set here because the album and artist pages
    // measure down from its bottom edge.
    back_->resize(back_->sizeHint());
    back_->move(kSide, kTop);
}

skeleton::Shine* PageSkeleton::addShine(std::function<void(QPainter&, const QSizeF&)> paint)
{
    auto* shine = new skeleton::Shine(std::move(paint), nullptr, this);
    shines_ << shine;
    // A newly created child is stacked above its older siblings, so the button is brought back to
    // the top after each added area.
    back_->raise();
    return shine;
}

// ---- Album ------------------------------------------------------------------

namespace {
constexpr int kAlbumColumn = 400;
constexpr int kAlbumGap = 64;
constexpr int kAlbumBelowBack = 36;
}  // namespace

AlbumSkeleton::AlbumSkeleton(AppState& app, QWidget* parent) : PageSkeleton(app, parent)
{
    addShine([](QPainter& p, const QSizeF&) {
        _box(p, 0, 0, 400, 400, 20);
        _text(p, 0, 418, 72, 13);
        _text(p, 0, 445, 300, 52);
        // The artist's picture and name.
        _dot(p, 0, 515, 28);
        // Centres the 15 px line on the 28 px picture: 515 + 6.5 = 521.5.
        _text(p, 38, 515 + (28 - 15) / 2.0, 96, 15);
        // The play pill and three round buttons.
        _box(p, 0, 567, 112, 48, 24);
        // The step of 58 is a 48 px button plus a 10 px gap.
        for (int i = 0; i < 3; ++i) _dot(p, 112 + 10 + i * 58, 567, 48);
    });
    addShine([](QPainter& p, const QSizeF& size) {
        // This area starts at the page's top, so its heights are page coordinates, unlike those of
        // the left column, which starts below the back button.
        _text(p, 0, 96 + 4, 48, 20);
        _text(p, size.width() - 96, 96 + (28 - 13) / 2.0, 96, 13);
        _divider(p, 136, size.width());
        _rows(p, QRectF(0, 149, size.width(), size.height() - 149), 2, 46);
    });
}

void AlbumSkeleton::resizeEvent(QResizeEvent*)
{
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. A button 40 px high
    // would give 20 + 40 + 36 = 96.
    const int top = back_->geometry().bottom() + 1 + kAlbumBelowBack;
    shines_[0]->setGeometry(kSide, top, kAlbumColumn, std::max(0, height() - top));
    // 40 + 400 + 64 = 504; a page 1200 px wide leaves 1200 - 40 - 504 = 656 for the tracks, and a
    // too narrow one leaves 0.
    const int right = kSide + kAlbumColumn + kAlbumGap;
    shines_[1]->setGeometry(right, 0, std::max(0, width() - kSide - right), height());
}

// ---- Artist -----------------------------------------------------------------

namespace {
constexpr int kArtistBelowBack = 32;
// The number of widths is also the number of top track rows painted.
constexpr std::array<int, 5> kTopTrackWidths{220, 168, 252, 196, 140};
}  // namespace

// Takes off five gaps of 20 px between six cards: a width of 1120 gives 1020 / 6 = 170. Widths
// below 100 give 0 rather than a negative side.
double ArtistSkeleton::cardSide(double contentWidth) { return std::max(0.0, (contentWidth - 100) / 6); }

ArtistSkeleton::ArtistSkeleton(AppState& app, QWidget* parent) : PageSkeleton(app, parent)
{
    addShine([](QPainter& p, const QSizeF& size) {
        const double w = size.width();
        // The picture, the name and the buttons.
        _dot(p, 0, 0, 148);
        // Centres a 13 px line, a 12 px gap and the 52 px name on the picture: (148 - 77) / 2 =
        // 35.5. The name's offset of 25 is 13 + 12.
        const double name = (148 - (13 + 12 + 52)) / 2.0;
        _text(p, 180, name, 36, 13);
        _text(p, 180, name + 25, 320, 52);
        // The buttons are placed from the right edge inwards, centred on the picture: (148 - 48) /
        // 2 = 50.
        _dot(p, w - 48, 50, 48);
        _box(p, w - 48 - 10 - 96, 50, 96, 48, 24);
        // The latest release beside the top tracks.
        double y = 148 + 48;
        _text(p, 0, y + 4, 88, 20);
        _box(p, 0, y + 28 + 16, 400, 276, 28);
        const double tracks = 400 + 56;
        _text(p, tracks, y + 4, 88, 20);
        for (int i = 0; i < int(kTopTrackWidths.size()); ++i) {
            // Rows are 52 px high; the offsets 6, 19 and 20 centre the 40 px cover, the 14 px
            // title and the 12 px bar in them.
            const double row = y + 28 + 14 + i * 52;
            _box(p, tracks, row + 6, 40, 40, 6);
            _text(p, tracks + 52, row + 19, kTopTrackWidths[std::size_t(i)]);
            _box(p, w - 20 - 32, row + 20, 32, 12, 4, theme::skeleton::bone);
        }
        // The tab labels and a row of cards.
        y += 320 + 36;
        // The block above is 28 + 16 + 276 = 320 px high, which puts y at 196 + 356 = 552 here.
        _text(p, 0, y + 8, 56, 20);
        _text(p, 56 + 28, y + 8, 96, 20);
        y += 28 + 16;
        const double side = cardSide(w);
        for (int i = 0; i < 6; ++i) _box(p, i * (side + 20), y, side, side, 14);
    });
}

void ArtistSkeleton::resizeEvent(QResizeEvent*)
{
    const int top = back_->geometry().bottom() + 1 + kArtistBelowBack;
    shines_[0]->setGeometry(kSide, top, std::max(0, width() - 2 * kSide), std::max(0, height() - top));
}

// ---- Playlist ---------------------------------------------------------------

namespace {
constexpr int kPanelTop = 84;
constexpr int kPanelWidth = 340;
constexpr int kPanelHeight = 600;
// Equals 40 + 340 + 32, the panel's right edge plus a gap; it has to be changed by hand along with
// kSide or kPanelWidth.
constexpr int kListLeft = 412;
}  // namespace

PlaylistSkeleton::PlaylistSkeleton(AppState& app, QWidget* parent) : PageSkeleton(app, parent)
{
    addShine([](QPainter& p, const QSizeF&) {
        const QColor& bone = theme::skeleton::bone;
        // The panel itself takes the card colour, so the blocks on it are passed the bone colour
        // to stand out.
        _box(p, 0, 0, kPanelWidth, kPanelHeight, 32);
        // The panel's column, 20 px inside it.
        _box(p, 20, 20, 300, 300, 16, bone);
        _text(p, 20, 344, 220, 22);
        _dot(p, 20, 380, 24, bone);
        _text(p, 20 + 24 + 8, 380 + (24 - 13) / 2.0, 88, 13);
        _text(p, 20, 422, 260, 12);
        _text(p, 20, 442, 200, 12);
        // The buttons at the column's foot, 4 px above the margin.
        const double buttons = kPanelHeight - 20 - 4 - 48;
        _box(p, 20, buttons, 112, 48, 24, bone);
        for (int i = 0; i < 2; ++i) _dot(p, 20 + 112 + 10 + i * 58, buttons, 48, bone);
    });
    addShine([](QPainter& p, const QSizeF& size) {
        const double w = size.width();
        // The search field and three sort labels at the right end.
        _box(p, 0, 0, 240, 40, 20);
        double x = w;
        // Runs from right to left, 24 px apart: at a width of 700 the labels start at 640, 556 and
        // 500, the narrow one leftmost.
        for (int label : {60, 60, 32}) {
            x -= label;
            _text(p, x, 13, label);
            x -= 24;
        }
        _text(p, 12, 61, 240, 12);
        _divider(p, 81, w);
        _rows(p, QRectF(0, 93, w, size.height() - 93), 4, 52, 40);
    });
}

void PlaylistSkeleton::resizeEvent(QResizeEvent*)
{
    // The panel keeps its full size on a small page and is simply cut off there, while the list
    // shrinks with the page, down to 0.
    shines_[0]->setGeometry(kSide, kPanelTop, kPanelWidth, kPanelHeight);
    shines_[1]->setGeometry(kListLeft, kPanelTop, std::max(0, width() - kSide - kListLeft),
                            std::max(0, height() - kPanelTop));
}
