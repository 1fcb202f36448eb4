/*
 * A round button painted from its diameter, growing under the pointer and shrinking while pressed,
 * with the fade and vertical shift its owner sets through setLook.
 */
#include "pages/artist/play_disc.h"

#include <QPainter>
#include <QPainterPath>

#include "l10n/app_localizations.h"
#include "pages/artist/theme_artist_tokens.h"
#include "ui/icons.h"

namespace artist {

PlayDisc::PlayDisc(double diameter, std::function<void()> onPlay, QWidget* parent) : Tap(parent), diameter_(diameter)
{
    setOnTap(std::move(onPlay));
    setTooltip(AppLocalizations::of(this).actionPlay());
    resize(sizeHint());
}

void PlayDisc::setLook(double opacity, double dy)
{
    // An owner may call this at each animation step; equal values cause no repaint.
    if (opacity == opacity_ && dy == dy_) return;
    opacity_ = opacity;
    dy_ = dy;
    update();
}

// Rounded up so that a fractional diameter fits: 56.5 gives 57.
QSize PlayDisc::sizeHint() const { return {int(std::ceil(diameter_)), int(std::ceil(diameter_))}; }

void PlayDisc::paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed)
{
    // At zero opacity nothing is painted, but the widget is not hidden by this.
    if (opacity_ <= 0) return;
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplied, so an opacity already set on the painter still counts.
    painter.setOpacity(painter.opacity() * opacity_);
    const double scale = pressed ? 0.92 : hovered ? 1.04 : 1.0;
    QRectF face(rect.left(), rect.top() + dy_, diameter_, diameter_);
    // Scaled about the centre: a 56 px disc is 58.24 px wide when hovered and 51.52 px when
    // pressed. Pressed wins when both hold.
    face = QRectF(face.center().x() - diameter_ * scale / 2, face.center().y() - diameter_ * scale / 2,
                  diameter_ * scale, diameter_ * scale);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::artist::playDisc);
    painter.drawEllipse(face);
    // For 56 px this is round(23.52) = 24. It ignores the scale, so the icon keeps its size while
    // the disc changes.
    const double icon = std::round(diameter_ * 0.42);
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap shown = icons::pixmap(QStringLiteral("play"), icon, theme::artist::playDiscIcon, ratio);
    painter.drawPixmap(QRectF(face.center().x() - icon / 2 + 1, face.center().y() - icon / 2, icon, icon), shown,
                       QRectF(shown.rect()));
}

}  // namespace artist
