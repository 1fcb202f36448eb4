/*
 * Shows a playlist as a card that lifts on hover. The lift moves box(), and both the painting and
 * the play button's place are measured from it, so the tap target stays under the drawn face. The
 * button draws nothing itself: its state changes repaint the card, which calls paintFace. Palette
 * and artwork both come from the card's cover.
 */
#include "pages/library/playlist_card.h"

#include <QPainter>
#include <cmath>

#include "core/async.h"
#include "covers/cover_color.h"
#include "l10n/l10n.h"
#include "pages/library/theme_library_tokens.h"
#include "state/app_state.h"
#include "ui/icons.h"
#include "ui/menu.h"
#include "ui/playlist_menu.h"
#include "ui/squircle.h"
#include "ui/text.h"

namespace library {

namespace {

const QString kPlaylistCardLog = QStringLiteral("library: ");

// Only peeks at palettes already known and falls back otherwise, so the result can be used without
// a null check.
CoverPaletteRef paletteOf(const QString& cover)
{
    if (cover.isEmpty()) return CoverPalette::fallback();
    CoverPaletteRef known = CoverColors::instance().peek(cover);
    return known ? known : CoverPalette::fallback();
}

}  // namespace

PlaylistPlayButton::PlaylistPlayButton(QWidget* card)
    : Tap(card), press_(card, theme::playlist_card::playPressScale, theme::playlist_card::playHoverScale)
{
    setTooltip(l10n::L().actionPlay());
    resize(int(kSize), int(kSize));
}

void PlaylistPlayButton::onStatesChanged()
{
    press_.update(pressed(), hovered());
    // The button's own paintContent is empty, so a new press or hover look appears only when the
    // card repaints.
    if (parentWidget()) parentWidget()->update();
}

void PlaylistPlayButton::paintFace(QPainter& painter, QPointF topLeft, bool darkText) const
{
    const QRectF face(topLeft, QSizeF(kSize, kSize));
    // Keeps the press scale from reaching what the card paints afterwards.
    painter.save();
    press_.apply(painter, face);
    painter.setPen(Qt::NoPen);
    painter.setBrush(darkText ? theme::playlist_card::playDark : theme::playlist_card::playLight);
    painter.drawEllipse(face);
    Ico(QStringLiteral("play"), kIcon, darkText ? theme::playlist_card::playLight : theme::playlist_card::playDark)
        .paintCentered(painter, face);
    painter.restore();
}

// The members are set in the order they are declared: card_ takes over the argument before
// palette_ and art_ read the cover from it, and play_ exists before the animations whose callback
// moves it.
PlaylistCardView::PlaylistCardView(AppState& app, PlaylistCard card, QString route, PlayAction play, double width,
                                   QWidget* parent)
    : Tap(parent),
      app_(app),
      card_(std::move(card)),
      route_(std::move(route)),
      playAction_(std::move(play)),
      width_(std::max(1.0, width)),
      palette_(paletteOf(card_.cover)),
      art_(this, card_.cover),
      play_(new PlaylistPlayButton(this)),
      lift_(this, 0.0, [this] { lookChanged(); }),
      shadow_(this, 0.0, [this] { lookChanged(); }),
      artScale_(this, 1.0)
{
    // The page builds its cards again on every change, each with the palette
    // known by then: a card built before its cover's palette takes it once known.
    if (palette_ == CoverPalette::fallback() && !card_.cover.isEmpty())
        connect(&CoverColors::instance(), &CoverColors::changed, this, [this] {
            CoverPaletteRef known = CoverColors::instance().peek(card_.cover);
            // The signal may be about another cover, so the card goes on listening until its own
            // palette is known, then disconnects.
            if (!known) return;
            palette_ = std::move(known);
            disconnect(&CoverColors::instance(), &CoverColors::changed, this, nullptr);
            update();
        });
    setCursorShape(Qt::PointingHandCursor);
    setAccessibleName(card_.name);
    setOnTap([this] { app_.go(route_); });
    setOnSecondaryTap([this](QPoint at) { openMenu(at); });
    play_->setOnTap([this] {
        // Without a play action the tap does nothing.
        if (playAction_) async::start(playAction_(), kPlaylistCardLog);
    });
    play_->setOnSecondaryTap([this](QPoint at) { openMenu(at); });
    resize(sizeHint());
    placePlayButton();
}

QSize PlaylistCardView::sizeHint() const
{
    // The height includes the lift, so the card can rise inside its own widget. Fractions round
    // up: a width of 200.3 gives 201.
    return {int(std::ceil(width_)), int(std::ceil(kHeight + theme::playlist_card::lift))};
}

void PlaylistCardView::setCardWidth(double width)
{
    // Clamped before the comparison, so two widths below 1 count as no change.
    width = std::max(1.0, width);
    if (width == width_) return;
    width_ = width;
    updateGeometry();
    placePlayButton();
    update();
}

QRectF PlaylistCardView::box() const { return {0, theme::playlist_card::lift - lift_.value(), width_, kHeight}; }

void PlaylistCardView::onStatesChanged()
{
    const bool on = hovered();
    lift_.animateTo(on ? theme::playlist_card::lift : 0.0, theme::playlist_card::hoverMs,
                    motion::Curve::easeOutCubic());
    shadow_.animateTo(on ? 1.0 : 0.0, theme::playlist_card::hoverMs, motion::Curve::linear());
    // Unlike the lift and the shadow, the artwork's scale has no lookChanged callback: it moves
    // neither the button nor the box.
    artScale_.animateTo(on ? theme::playlist_card::artScale : 1.0, theme::playlist_card::artScaleMs,
                        motion::Curve::easeOutCubic());
    update();
}

void PlaylistCardView::lookChanged()
{
    // The button is a real child widget, so it has to be moved along with the rising box.
    placePlayButton();
    update();
    if (onLook_) onLook_();
}

void PlaylistCardView::resizeEvent(QResizeEvent* event)
{
    Tap::resizeEvent(event);
    placePlayButton();
}

// Centres the button in the band under the artwork. The band is 314 - 16 - 206 = 92 high, so the
// button starts (92 - 44) / 2 = 24 below its top. On a card 300 wide, x is 300 - 8 - 12 - 44 =
// 236. Widgets sit on whole pixels, hence the rounding.
void PlaylistCardView::placePlayButton()
{
    const QRectF b = box();
    const double bandTop = b.top() + kInset + kArtHeight;
    const double bandHeight = kHeight - 2 * kInset - kArtHeight;
    const double x = b.right() - kInset - kTextInset - PlaylistPlayButton::kSize;
    const double y = bandTop + (bandHeight - PlaylistPlayButton::kSize) / 2;
    play_->move(int(std::round(x)), int(std::round(y)));
}

void PlaylistCardView::openMenu(QPoint windowPos)
{
    AppState* app = &app_;
    // A copy goes to the menu, because the play button and later menus still need the action.
    PlayAction play = playAction_;
    menu::showMenu(this, windowPos,
                   menus::playlistMenu(this, *app, card_.cover, card_.subtitle, std::move(play), card_.name));
}

void PlaylistCardView::paintContent(QPainter& painter, const QRectF&, bool, bool)
{
    if (width_ < 1) return;
    const QRectF b = box();
    theme::squircle(theme::playlist_card::radius).fill(palette_->tone).paint(painter, b);

    const QRectF artBox(b.left() + kInset, b.top() + kInset, b.width() - 2 * kInset, kArtHeight);
    _art(painter, art_, theme::squirclePath(artBox, theme::playlist_card::artRadius), artBox, 48, artScale_.value());

    const double bandTop = artBox.bottom();
    const double bandHeight = kHeight - 2 * kInset - kArtHeight;
    const double textLeft = b.left() + kInset + kTextInset;
    // Leaves room for the button and a gap before it. On a card 300 wide the text runs from 20 to
    // 224, which is 204; below a width of 97 the clamp on the next line holds it at 1.
    const double textRight = b.right() - kInset - kTextInset - PlaylistPlayButton::kSize - kTextInset;
    const double textWidth = std::max(1.0, textRight - textLeft);
    const theme::Tx name = theme::tx(card_.name, 20, theme::Ts().w(800).f(theme::F::semi).c(palette_->onTone));
    QColor sub = palette_->onTone;
    sub.setAlphaF(float(theme::playlist_card::subtitleAlpha));
    const theme::Tx subtitle = theme::tx(card_.subtitle, 12, theme::Ts().w(600).c(sub));
    const double nameHeight = name.heightFor(textWidth);
    const double subHeight = subtitle.heightFor(textWidth);
    // Centres name, gap and subtitle as one block: heights of 24 and 16 in the band of 92 leave
    // (92 - 24 - 6 - 16) / 2 = 23 above. A name that wraps moves the block up.
    const double top = bandTop + (bandHeight - nameHeight - kTextGap - subHeight) / 2;
    name.paint(painter, QRectF(textLeft, top, textWidth, nameHeight));
    subtitle.paint(painter, QRectF(textLeft, top + nameHeight + kTextGap, textWidth, subHeight));

    // Must use the same place as placePlayButton. It is not rounded here, so the face glides with
    // the lift and may sit up to half a pixel off the tap target.
    play_->paintFace(painter,
                     QPointF(b.right() - kInset - kTextInset - PlaylistPlayButton::kSize,
                             bandTop + (bandHeight - PlaylistPlayButton::kSize) / 2),
                     palette_->darkText());
}

}  // namespace library
