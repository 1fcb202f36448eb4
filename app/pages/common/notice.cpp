/*
 * Shows a wrapped message below a top gap and, when an action is given, a button under the text.
 * Painting, height-for-width and button placement all measure the text through the same helpers,
 * so they agree on where it ends. A resize or a layout request places the button again.
 */
#include "pages/common/notice.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "pages/common/theme_page_tokens.h"
#include "ui/buttons.h"
#include "ui/text.h"

namespace {

theme::Tx messageText(const QString& message)
{
    return theme::tx(message, Notice::kTextSize, theme::Ts().w(500).c(theme::notice::text),
                     theme::TxOptions(Notice::kMaxLines));
}

}  // namespace

Notice::Notice(QString message, std::optional<QString> action, std::function<void()> onAction, QWidget* parent)
    : QWidget(parent), message_(std::move(message))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (action) {
        button_ = new Btn(*action, BtnSize::m, BtnKind::secondary, this);
        button_->setOnTap(std::move(onAction));
    }
}

// The lower bound keeps the measuring width positive while the widget has no width; a widget 900
// wide still wraps its text at 560.
double Notice::textWidth(int width) const { return std::clamp(double(width), 1.0, double(kMaxTextWidth)); }

double Notice::textHeight(int width) const { return messageText(message_).sizeFor(textWidth(width)).height(); }

QStringList Notice::shownLines() const { return messageText(message_).lines(textWidth(width())); }

int Notice::heightForWidth(int width) const
{
    // A text 34 high with a button 30 high gives 48 + 34 + 16 + 30 = 128, and 82 without a button.
    double height = kTopGap + textHeight(width);
    if (button_) height += kActionGap + button_->sizeHint().height();
    return int(std::ceil(height));
}

QSize Notice::sizeHint() const
{
    const double text = std::min(messageText(message_).sizeFor(kMaxTextWidth).width(), double(kMaxTextWidth));
    const double button = button_ ? button_->sizeHint().width() : 0;
    const int width = int(std::ceil(std::max(text, button)));
    return {width, heightForWidth(width)};
}

void Notice::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double width = textWidth(this->width());
    messageText(message_).paint(painter, QRectF(0, kTopGap, width, textHeight(this->width())));
}

void Notice::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeButton();
}

bool Notice::event(QEvent* event)
{
    // The button's label changed ("Sign In", "Signing in…"): it takes its new width.
    if (event->type() == QEvent::LayoutRequest) {
        placeButton();
        // The button's new size can change this widget's own hints, so the parent's layout has to
        // ask for them again.
        updateGeometry();
    }
    return QWidget::event(event);
}

void Notice::placeButton()
{
    if (!button_) return;
    const QSize size = button_->sizeHint();
    // The same sum as in heightForWidth(), so the button's bottom edge meets the height asked for
    // there.
    button_->setGeometry(0, int(std::ceil(kTopGap + textHeight(width()) + kActionGap)), size.width(), size.height());
}
