/*
 * Lays out and paints one comment from top to bottom: name, text, optional quote, controls line.
 * controlsTop() and paintEvent() add up the same heights separately, so a change to the order or
 * the gaps has to be made in both, or the time drifts away from the controls beside it.
 * heightForWidth() builds on controlsTop() too, and placeControls() puts the child controls there
 * after a resize or a new comment.
 */
#include "pages/comments/comment_row.h"

#include <QPainter>
#include <cmath>

#include "l10n/l10n.h"
#include "pages/comments/comment_controls.h"
#include "pages/comments/comment_time.h"
#include "pages/comments/quote.h"
#include "pages/comments/theme_comments_tokens.h"
#include "ui/text.h"

namespace comments {

namespace {

namespace comments_look = theme::comments;

theme::Tx nameText(const QString& name)
{
    return theme::tx(name, CommentRow::kNameFont, theme::Ts().w(700).c(comments_look::author));
}

theme::Tx bodyText(QString text)
{
    // Outside text, drawn plain; its own line breaks are kept.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return theme::tx(text, CommentRow::kTextFont, theme::Ts().w(500).c(comments_look::text).h(1.5),
                     theme::TxOptions(std::nullopt));
}

theme::Tx timeLabel(const QString& time)
{
    return theme::tx(time, CommentRow::kTimeFont, theme::Ts().w(500).c(comments_look::time),
                     theme::TxOptions(1, Qt::AlignVCenter));
}

}  // namespace

CommentRow::CommentRow(Comment comment, std::function<void()> like, std::function<void()> reply, QWidget* parent)
    : QWidget(parent), avatar_(this), like_(new LikeControl(this)), onLike_(std::move(like))
{
    if (reply) reply_ = new ReplyControl(std::move(reply), this);
    setComment(comment);
}

void CommentRow::setComment(const Comment& comment)
{
    comment_ = comment;
    time_ = commentTime(comment_.time, l10n::L());
    avatar_.set(comment_.userName, comment_.userImageUrl, kAvatar);
    // Passes a copy of onLike_, as each later setComment() needs it again.
    like_->set(comment_.liked, comment_.likes, onLike_);
    setAccessibleName(authorText());
    updateGeometry();
    // The like control's width follows its count, so it is placed anew even when the row keeps its
    // size and no resize event comes.
    placeControls();
    update();
}

QString CommentRow::authorText() const
{
    return comment_.userName.isEmpty() ? l10n::L().commentAnonymous() : comment_.userName;
}

// At the full width the column is 760 - 32 - 12 = 716; the lower bound keeps a very narrow row
// from measuring text at zero or less.
double CommentRow::columnWidth(double width) const { return std::max(1.0, width - kAvatar - kAvatarGap); }

double CommentRow::controlsTop(double width) const
{
    const double column = columnWidth(width);
    double y = nameText(authorText()).lineHeight() + kTextGap + bodyText(comment_.text).sizeFor(column).height();
    if (comment_.replyTo) y += kQuoteGap + Quote(*comment_.replyTo, kQuoteFont).heightFor(column);
    return y + kControlsGap;
}

int CommentRow::heightForWidth(int width) const
{
    const double w = std::max(1, width);
    // A short comment still leaves room for the avatar. With the controls starting at 60, the
    // height is max(32, 60 + 20) + 28 = 108.
    return int(std::ceil(std::max(kAvatar, controlsTop(w) + kControlsHeight) + kBottom));
}

QSize CommentRow::sizeHint() const { return {int(kWidth), heightForWidth(int(kWidth))}; }

void CommentRow::resizeEvent(QResizeEvent*) { placeControls(); }

void CommentRow::placeControls()
{
    const double top = controlsTop(width());
    // Works inwards from the right edge. In a row 760 wide with Reply 40 wide, Reply starts at 720
    // and the like control ends at 700; without Reply it ends at 760.
    double right = width();
    if (reply_) {
        const QSize size = reply_->sizeHint();
        reply_->setGeometry(int(std::round(right - size.width())), int(std::round(top)), size.width(),
                            int(kControlsHeight));
        right -= size.width() + kReplyGap;
    }
    const QSize size = like_->sizeHint();
    like_->setGeometry(int(std::round(right - size.width())), int(std::round(top)), size.width(), int(kControlsHeight));
}

void CommentRow::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    avatar_.paint(p, QPointF(0, 0));
    const double left = kAvatar + kAvatarGap;
    const double column = columnWidth(width());
    const theme::Tx name = nameText(authorText());
    double y = 0;
    name.paint(p, QRectF(left, y, column, name.lineHeight()));
    y += name.lineHeight() + kTextGap;
    const theme::Tx body = bodyText(comment_.text);
    const double bodyHeight = body.sizeFor(column).height();
    body.paint(p, QRectF(left, y, column, bodyHeight));
    y += bodyHeight;
    if (comment_.replyTo) {
        const Quote quote(*comment_.replyTo, kQuoteFont);
        const double quoteHeight = quote.heightFor(column);
        quote.paint(p, QRectF(left, y + kQuoteGap, column, quoteHeight));
        y += kQuoteGap + quoteHeight;
    }
    y += kControlsGap;
    // The time gets the space left of the like control, less a gap, so it relies on
    // placeControls() having run for the current width.
    const double controlsLeft = like_->geometry().left();
    timeLabel(time_).paint(p, QRectF(left, y, std::max(1.0, controlsLeft - left - kReplyGap), kControlsHeight));
}

}  // namespace comments
