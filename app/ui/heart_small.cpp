/*
 * Draws the small like toggle and drives its pop. The free functions pick the icon, colour and
 * label from the state and paint the heart. HeartSmall passes them its liked flag, hover and
 * scale, and its HeartPop holds the spring behind that scale. A change of the flag or the first
 * show restarts the spring, and painting reads its current value.
 */
#include "ui/heart_small.h"

#include <QPainter>

#include "l10n/app_localizations.h"
#include "ui/icons.h"
#include "ui/theme_player_tokens.h"

namespace heart_small {

QString iconName(bool liked) { return liked ? QStringLiteral("heart-filled") : QStringLiteral("heart"); }

QColor iconColor(bool liked, bool hovered, std::optional<QColor> idle)
{
    if (liked) return theme::heart_small::liked;
    if (hovered) return theme::heart_small::hover;
    return idle.value_or(theme::heart_small::idle);
}

QString label(const AppLocalizations& l10n, bool liked) { return liked ? l10n.actionUnlike() : l10n.actionLike(); }

void paint(QPainter& painter, const QRectF& box, bool liked, bool hovered, double scale, std::optional<QColor> idle)
{
    const QRectF square(box.center() - QPointF(kBox / 2, kBox / 2), QSizeF(kBox, kBox));
    painter.save();
    // Moving the centre to the origin before scaling and back afterwards makes the heart grow in
    // place instead of shifting away from the painter's origin.
    painter.translate(square.center());
    painter.scale(scale, scale);
    painter.translate(-square.center());
    Ico(iconName(liked), kIcon, iconColor(liked, hovered, idle)).paintCentered(painter, square);
    painter.restore();
}

}  // namespace heart_small

HeartPop::HeartPop(QWidget* owner, std::function<void()> onChange) : spring_(owner, 1.0, std::move(onChange)) {}

void HeartPop::start(bool liked)
{
    spring_.set(liked ? heart_small::kLikedFrom : heart_small::kUnlikedFrom);
    spring_.animateTo(1.0, theme::heart_small::popMs, SpringCurve{theme::heart_small::popBounce});
}

HeartSmall::HeartSmall(bool liked, std::function<void()> action, std::optional<QColor> idle, QWidget* parent)
    : Tap(parent), liked_(liked), idle_(idle), pop_(this)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setOnTap(std::move(action));
    syncLabel();
    resize(sizeHint());
}

QSize HeartSmall::sizeHint() const { return QSize(int(heart_small::kBox), int(heart_small::kBox)); }

void HeartSmall::setLiked(bool liked)
{
    // An unchanged value must not replay the pop.
    if (liked == liked_) return;
    liked_ = liked;
    pop_.start(liked_);
    syncLabel();
    update();
}

void HeartSmall::showEvent(QShowEvent* event)
{
    Tap::showEvent(event);
    // Qt sends a show event each time the widget is shown again, so the flag keeps this pop to the
    // first one.
    if (shown_) return;
    shown_ = true;
    pop_.start(liked_);
}

void HeartSmall::syncLabel() { setTooltip(heart_small::label(AppLocalizations::of(this), liked_)); }

// Both factors multiply: pressed at the start of a like, 1.4 x 0.85 gives 1.19.
double HeartSmall::currentScale() const { return pop_.scale() * (pressed() ? heart_small::kPressScale : 1.0); }

QColor HeartSmall::iconColor() const { return heart_small::iconColor(liked_, hovered(), idle_); }

void HeartSmall::paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool)
{
    heart_small::paint(painter, rect, liked_, hovered, currentScale(), idle_);
}
