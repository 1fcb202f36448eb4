/*
 * Paints a heart icon for a liked or unliked state and bounces it with a spring when the state
 * changes. Here only setLiked changes the state, which also picks the icon, its colour and the
 * tooltip; a tap is handed to onTap.
 */
#include "ui/heart_button.h"

#include <QPainter>

#include "l10n/app_localizations.h"
#include "ui/icons.h"
#include "ui/theme.h"

HeartButton::HeartButton(bool liked, std::function<void()> onTap, double iconSize, double boxSize, QColor idle,
                         QWidget* parent)
    : Tap(parent), liked_(liked), iconSize_(iconSize), boxSize_(boxSize), idle_(idle), spring_(this, 1.0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setOnTap(std::move(onTap));
    // setLiked returns early on an unchanged state, so the first tooltip has to be set here.
    syncLabel();
    resize(sizeHint());
}

QSize HeartButton::sizeHint() const { return QSize(int(boxSize_), int(boxSize_)); }

void HeartButton::setLiked(bool liked)
{
    if (liked == liked_) return;
    liked_ = liked;
    // Jumps to the starting scale first; without it a spring resting at 1 would have no way to
    // travel.
    spring_.set(liked ? kLikedFrom : kUnlikedFrom);
    spring_.animateTo(1.0, theme::heart::springMs, SpringCurve{theme::heart::springBounce});
    syncLabel();
    update();
}

void HeartButton::syncLabel()
{
    const AppLocalizations& l = AppLocalizations::of(this);
    setTooltip(liked_ ? l.actionUnlike() : l.actionLike());
}

// Press and bounce multiply, so pressing during a bounce does not cut the spring short.
double HeartButton::currentScale() const { return spring_.value() * (pressed() ? kPressScale : 1.0); }

QString HeartButton::iconName() const { return liked_ ? QStringLiteral("heart-filled") : QStringLiteral("heart"); }

QColor HeartButton::iconColor() const
{
    if (liked_) return theme::heart::liked;
    return hovered() ? theme::heart::hover : idle_;
}

void HeartButton::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    const QRectF box(rect.center() - QPointF(boxSize_ / 2, boxSize_ / 2), QSizeF(boxSize_, boxSize_));
    const double s = currentScale();
    // Scaling about the box centre keeps the heart in place; without the two moves it would shift
    // towards or away from the painter's origin.
    painter.translate(box.center());
    painter.scale(s, s);
    painter.translate(-box.center());
    Ico(iconName(), iconSize_, iconColor()).paintCentered(painter, box);
}
