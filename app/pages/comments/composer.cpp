/*
 * Runs the composer on two flags, posting and closing. Typing leads to rebuild(), which sets the
 * post button's label and enabled state and lays out the children; send() sets posting and starts
 * post(), which either clears the flag after a failure or calls close(). The animation's callback
 * is applyFade(), and there the close action runs once the fade-out has reached zero. fieldTop()
 * and paintEvent() compute the header and quote from the same constants, so a change to one needs
 * the same change in the other.
 */
#include "pages/comments/composer.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>

#include "core/async.h"
#include "core/lifetime.h"
#include "core/toast.h"
#include "l10n/l10n.h"
#include "pages/comments/comment_error.h"
#include "pages/comments/composer_field.h"
#include "pages/comments/quote.h"
#include "pages/comments/theme_comments_tokens.h"
#include "ui/buttons.h"
#include "ui/text.h"

namespace comments {

namespace {

namespace comments_look = theme::comments;

theme::Tx captionText(const QString& text)
{
    return theme::tx(text, Composer::kCaptionFont, theme::Ts().w(600).c(comments_look::caption));
}

theme::Tx titleText(const QString& text)
{
    return theme::tx(text, Composer::kTitleFont, theme::Ts().w(700).f(theme::F::wide).c(comments_look::title));
}

theme::Tx counterLabel(const QString& text)
{
    return theme::tx(text, Composer::kCounterFont, theme::Ts().w(600).c(comments_look::counter).tnum(),
                     theme::TxOptions(1, Qt::AlignVCenter));
}

}  // namespace

Composer::Composer(data::Track track, std::shared_ptr<CommentFeed> feed, std::optional<Comment> replyTo,
                   QWidget* parent)
    : QWidget(parent),
      track_(std::move(track)),
      feed_(std::move(feed)),
      replyTo_(std::move(replyTo)),
      cover_(this),
      avatar_(this),
      field_(new ComposerField(this)),
      cancel_(new Btn(l10n::L().actionCancel(), BtnSize::l, BtnKind::secondary, this)),
      post_(new Btn(QString(), BtnSize::l, BtnKind::primary, this)),
      anim_(this, 0.0, [this] { applyFade(); })
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    cover_.setUrl(track_.imageUrl);
    if (replyTo_) avatar_.set(replyTo_->userName, replyTo_->userImageUrl, kHeaderArt);
    field_->setPlaceholderText(replyTo_ ? l10n::L().commentReplyPlaceholder(replyTo_->userName)
                                        : l10n::L().commentPlaceholder());
    setFocusProxy(field_);
    cancel_->setOnTap([this] { close(); });
    post_->setOnTap([this] { send(); });
    connect(field_, &QPlainTextEdit::textChanged, this, &Composer::rebuild);
    setGraphicsEffect(new QGraphicsOpacityEffect(this));
    // Sets the opacity to 0 before the first paint, so the composer does not flash up ahead of the
    // fade.
    applyFade();
    rebuild();
    anim_.animateTo(1.0, comments_look::composerFadeMs, motion::Curve::linear());
}

QString Composer::counterText() const
{
    return QString::number(field_->count()) + QStringLiteral(" / ") + QString::number(ComposerField::kLimit);
}

bool Composer::ready() const { return !field_->toPlainText().trimmed().isEmpty() && !state_.posting; }

void Composer::rebuild()
{
    const QString label = state_.posting ? l10n::L().commentPosting()
                          : replyTo_     ? l10n::L().commentReply()
                                         : l10n::L().commentPost();
    post_->setLabel(label);
    post_->setEnabled(ready());
    layoutChildren();
    update();
}

// The animated value moves linearly and the easing is applied here, so close() can read the value
// as the share of the fade's time that has passed.
void Composer::applyFade()
{
    const double opacity = motion::Curve::easeOutCubic()(anim_.value());
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (opacity >= 1 && !state_.closing) {
        // Settled: draw directly from now on.
        if (effect) setGraphicsEffect(nullptr);
    } else {
        if (!effect) {
            effect = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(effect);
        }
        effect->setOpacity(opacity);
    }
    if (state_.closing && !anim_.running() && anim_.value() <= 0 && !closed_) {
        // closed_ keeps the action to one run, though close() and the animation can both get here.
        // The call stays the last step because the action may remove this composer.
        closed_ = true;
        if (onClose_) onClose_();
    }
}

void Composer::close()
{
    if (state_.closing) return;
    state_.closing = true;
    // Back the way it came, in the time the way in took so far.
    const int ms = int(std::round(comments_look::composerFadeMs * anim_.value()));
    anim_.animateTo(0.0, ms, motion::Curve::linear());
    // Applied at once, without waiting for an animation step: closing from full opacity has to put
    // back the effect that was dropped when the fade-in settled.
    applyFade();
}

void Composer::send()
{
    if (!ready()) return;
    // Set before the post starts, so that a second tap or Meta+Enter is turned down by ready().
    state_.posting = true;
    rebuild();
    async::start(post(field_->toPlainText().trimmed()), QStringLiteral("comments: "));
}

QCoro::Task<void> Composer::post(QString text)
{
    // Between the wait on the source and co_await alive no member may be touched, as the composer
    // may be gone by then. The reply flag is copied beforehand for that reason.
    const lifetime::Guard alive(this);
    // Kept in the frame: the composer may close and go while the source answers.
    const std::shared_ptr<CommentFeed> feed = feed_;
    const bool reply = replyTo_.has_value();
    // A catch block cannot contain co_await, so the failure is stored and handled below.
    std::optional<QString> failure;
    try {
        QCoro::Task<void> posting = feed->post(text, replyTo_);
        co_await std::move(posting);
    } catch (const std::exception& error) {
        failure = _err(error, l10n::L().commentPostFailed());
    }
    if (failure) {
        // The toast comes before the wait on alive, so that the result is reported even when the
        // composer was closed meanwhile.
        misc::showToast(*failure);
        co_await alive;
        state_.posting = false;
        rebuild();
        co_return;
    }
    misc::showToast(reply ? l10n::L().commentReplyPosted() : l10n::L().commentPosted());
    co_await alive;
    // posting stays set, so the text cannot be sent again during the fade-out.
    close();
}

// Keeps at least 1 by 1 in a small window. At 1440 by 900 it gives x 120, y 152, 1200 wide and 580
// high.
QRect Composer::content() const
{
    const QRect area = rect().adjusted(kSide, kTop, -kSide, -kBottom);
    return QRect(area.topLeft(), QSize(std::max(1, area.width()), std::max(1, area.height())));
}

// For a new comment the field starts at 152 + 56 + 40 = 248. A reply adds the gap and the quote's
// height, measured at the width paintEvent() uses; rounding up keeps the field clear of a
// fractional height.
int Composer::fieldTop() const
{
    double y = content().top() + kHeaderArt;
    if (replyTo_) {
        const double width = std::min<double>(kFieldWidth, content().width());
        y += kQuoteGap + Quote(CommentQuote{replyTo_->userName, replyTo_->text}, kQuoteFont).heightFor(width);
    }
    return int(std::ceil(y)) + kFieldGap;
}

void Composer::resizeEvent(QResizeEvent*) { layoutChildren(); }

void Composer::layoutChildren()
{
    const QRect area = content();
    const int top = fieldTop();
    // QRect::bottom() is one less than top plus height, hence the + 1. In a window 900 high this
    // is 152 + 580 - 48 = 684, so a new comment's field gets 684 - 248 = 436.
    const int actionsTop = area.bottom() + 1 - kActionsHeight;
    field_->setGeometry(area.left(), top, std::min(kFieldWidth, area.width()), std::max(1, actionsTop - top));
    const QSize post = post_->sizeHint();
    const QSize cancel = cancel_->sizeHint();
    const int right = area.right() + 1;
    post_->setGeometry(right - post.width(), actionsTop + (kActionsHeight - post.height()) / 2, post.width(),
                       post.height());
    // Placed from post_->x(), so the post button's geometry has to be set first.
    cancel_->setGeometry(post_->x() - kButtonGap - cancel.width(), actionsTop + (kActionsHeight - cancel.height()) / 2,
                         cancel.width(), cancel.height());
}

void Composer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), comments_look::backdrop);
    if (width() < 1 || height() < 1) return;
    const QRect area = content();
    const QRectF art(area.left(), area.top(), kHeaderArt, kHeaderArt);
    if (replyTo_)
        avatar_.paint(p, art.topLeft());
    else
        cover_.paint(p, art, comments_look::coverRadius);

    const double textLeft = art.right() + kHeaderGap;
    const double textWidth = std::max(1.0, area.right() + 1 - textLeft);
    const theme::Tx caption = captionText(replyTo_ ? l10n::L().commentReply() : l10n::L().commentWriteTo());
    const theme::Tx title = titleText(
        replyTo_ ? (replyTo_->userName.isEmpty() ? l10n::L().commentAnonymous() : replyTo_->userName) : track_.name);
    const double block = caption.lineHeight() + kCaptionGap + title.lineHeight();
    const double top = art.top() + (kHeaderArt - block) / 2;
    caption.paint(p, QRectF(textLeft, top, textWidth, caption.lineHeight()));
    title.paint(p, QRectF(textLeft, top + caption.lineHeight() + kCaptionGap, textWidth, title.lineHeight()));

    if (replyTo_) {
        const double width = std::min<double>(kFieldWidth, area.width());
        const Quote quote(CommentQuote{replyTo_->userName, replyTo_->text}, kQuoteFont);
        quote.paint(p, QRectF(area.left(), art.bottom() + kQuoteGap, width, quote.heightFor(width)));
    }

    const int actionsTop = area.bottom() + 1 - kActionsHeight;
    counterLabel(counterText())
        .paint(p, QRectF(area.left(), actionsTop, std::max(1, cancel_->x() - area.left()), kActionsHeight));
}

void Composer::mousePressEvent(QMouseEvent* event)
{
    // The backdrop takes every click and does not close the composer.
    event->accept();
    field_->setFocus(Qt::MouseFocusReason);
}

void Composer::wheelEvent(QWheelEvent* event) { event->accept(); }

// Escape and Meta+Enter typed in the text field arrive here too, because ComposerField ignores
// them.
void Composer::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (enter && (event->modifiers() & Qt::MetaModifier)) {
        send();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace comments
