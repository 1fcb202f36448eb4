/*
 * Sizes and paints the two controls on top of Tap, which holds the action and the hover state.
 * LikeControl::set() hands its action to Tap, and opacity() later asks hasOnTap() to tell a live
 * thumb from a plain count. Measuring and painting share likeText() and replyText(), so the size
 * hint matches the text drawn.
 */
#include "pages/comments/comment_controls.h"

#include <cmath>

#include "l10n/l10n.h"
#include "pages/comments/count_text.h"
#include "pages/comments/theme_comments_tokens.h"
#include "ui/icons.h"
#include "ui/text.h"

namespace comments {

namespace {

namespace comments_look = theme::comments;

theme::Tx likeText(qint64 likes, QColor color)
{
    return theme::tx(countText(likes), LikeControl::kFont, theme::Ts().w(600).c(color).tnum(),
                     theme::TxOptions(1, Qt::AlignVCenter));
}

theme::Tx replyText(QColor color)
{
    return theme::tx(l10n::L().commentReply(), ReplyControl::kFont, theme::Ts().w(600).c(color),
                     theme::TxOptions(1, Qt::AlignVCenter));
}

}  // namespace

LikeControl::LikeControl(QWidget* parent) : Tap(parent) {}

void LikeControl::set(bool liked, qint64 likes, std::function<void()> onLike)
{
    liked_ = liked;
    likes_ = likes;
    // Read before the move below, which leaves onLike in an unspecified state.
    const bool reacts = bool(onLike);
    setOnTap(std::move(onLike));
    setCursorShape(reacts ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Without an action the state is nullopt, not false, which keeps "can't be liked" apart from
    // "not liked yet".
    setToggled(reacts ? std::optional<bool>(liked) : std::nullopt);
    setAccessibleName(likes > 0 ? countText(likes) : QString());
    updateGeometry();
    update();
}

QColor LikeControl::color() const { return liked_ ? theme::accent : comments_look::likeRest; }

double LikeControl::opacity() const
{
    return hasOnTap() && hovered() ? comments_look::likeHoverOpacity : comments_look::likeOpacity;
}

QSize LikeControl::sizeHint() const
{
    double width = kIcon;
    // The huge limit gives the text its natural width. A count 40.3 wide makes 16 + 6 + 40.3 =
    // 62.3, rounded up to 63 so that it isn't cut.
    if (likes_ > 0) width += kGap + likeText(likes_, comments_look::likeRest).sizeFor(1e6).width();
    return {int(std::ceil(width)), kHeight};
}

void LikeControl::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    painter.save();
    // Multiplied in, so an opacity already set on the painter still counts.
    painter.setOpacity(painter.opacity() * opacity());
    const QColor c = color();
    Ico(QStringLiteral("thumbs-up"), kIcon, c).paint(painter, QPointF(rect.left(), rect.center().y() - kIcon / 2));
    if (likes_ > 0)
        likeText(likes_, c).paint(painter, QRectF(rect.left() + kIcon + kGap, rect.top(),
                                                  std::max(1.0, rect.width() - kIcon - kGap), rect.height()));
    painter.restore();
}

ReplyControl::ReplyControl(std::function<void()> onReply, QWidget* parent) : Tap(parent)
{
    setOnTap(std::move(onReply));
    setCursorShape(Qt::PointingHandCursor);
    setAccessibleName(l10n::L().commentReply());
}

QColor ReplyControl::color() const { return hovered() ? comments_look::replyHover : comments_look::replyRest; }

QSize ReplyControl::sizeHint() const
{
    return {int(std::ceil(replyText(comments_look::replyRest).sizeFor(1e6).width())), kHeight};
}

void ReplyControl::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    replyText(color()).paint(painter, rect);
}

}  // namespace comments
