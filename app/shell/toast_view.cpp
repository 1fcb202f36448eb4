/*
 * Draws the current toast text as a pill and animates the change from one text to the next. A
 * change of the process-wide toast calls follow(), which raises a serial number and gives the
 * switcher a new painter under that key. paintEvent() only passes the widget's rectangle on, so
 * the switcher decides which pills are drawn and how far along they are.
 */
#include "shell/toast_view.h"

#include <QPainter>
#include <cmath>

#include "core/toast.h"
#include "ui/shadow_painter.h"
#include "ui/text.h"
#include "ui/theme_shell_tokens.h"

namespace {

theme::Tx label(const QString& text)
{
    return theme::Tx(text, theme::ts(13, theme::Ts().w(700).c(theme::toast::label)), theme::TxOptions(1));
}

}  // namespace

ToastView::ToastView(QWidget* parent)
    : QWidget(parent),
      switcher_(this, {.durationMs = theme::toast::switchMs,
                       .transition = motion::switch_transition::fadeSlide(QPointF(0, kHeight / 2), false)})
{
    setObjectName(QStringLiteral("toast_view"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // The empty box first, so the first text comes in animated.
    switcher_.show(QString::number(serial_), {});
    connect(&misc::toast(), &misc::ToastNotifier::changed, this, &ToastView::follow);
    // Picks up a toast that was set before this view existed, since the signal reports only later
    // changes.
    follow();
}

QRectF ToastView::pillRect(const QString& text, QSizeF layer)
{
    // The text is measured with ample room, then rounded up and padded: a text 100.3 wide gives
    // 101 + 36 = 137. In a layer 800 wide that pill starts at 331.5. Longer texts stop at
    // kMaxWidth or at the layer's width, and a layer of zero width still gives a pill 1 wide.
    const double natural = std::ceil(label(text).sizeFor(kMaxWidth * 4).width()) + 2 * kInset;
    const double width = std::min({kMaxWidth, natural, std::max(1.0, layer.width())});
    return QRectF((layer.width() - width) / 2, layer.height() - kHeight, width, kHeight);
}

void ToastView::follow()
{
    const std::optional<QString>& value = misc::toast().value();
    // An unchanged value starts no new animation. The serial test lets the constructor's call
    // through, when text_ and the toast may both be empty.
    if (value == text_ && serial_ > 0) return;
    text_ = value;
    ++serial_;
    motion::KeyedSwitcher::Painter pill;
    // With no text the painter stays empty, so the old pill leaves and nothing takes its place.
    if (value && !value->isEmpty()) {
        // The painter keeps its own copy, because it can still be drawing this text after text_
        // has moved on to the next one.
        const QString text = *value;
        pill = [text](QPainter& painter, const QRectF& rect) {
            const QRectF box = pillRect(text, rect.size()).translated(rect.topLeft());
            painter.setRenderHint(QPainter::Antialiasing);
            theme::squircle(theme::toast::radius)
                .fill(theme::toast::fill)
                .shadow(theme::toast::shadow)
                .paint(painter, box);
            const theme::Tx line = label(text);
            const double lineHeight = line.lineHeight();
            line.paint(painter, QRectF(box.left() + kInset, box.top() + (kHeight - lineHeight) / 2,
                                       box.width() - 2 * kInset, lineHeight));
        };
    }
    switcher_.show(QString::number(serial_), pill);
}

void ToastView::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    switcher_.paint(painter, QRectF(rect()));
}
