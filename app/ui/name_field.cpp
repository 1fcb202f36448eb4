/*
 * Splits a fixed-height rounded box between a child InputBox and a counter that the field paints
 * itself. An edit reported by the input reaches changed(), which refreshes the submit flag and
 * schedules a repaint; the repaint then reads the input's text again for the counter. resizeEvent
 * and paintEvent both take their split from counterWidth(), so the insets and that width must stay
 * in step between them.
 */
#include "ui/name_field.h"

#include <QLineEdit>
#include <QPainter>
#include <cmath>

#include "ui/input_box.h"
#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

namespace {

using theme::Ts;

theme::Tx counterTx(const QString& text)
{
    return theme::tx(text, 12, Ts().w(600).c(theme::name_field::counter).tnum(),
                     theme::TxOptions(1, Qt::AlignRight | Qt::AlignVCenter));
}

}  // namespace

NameField::NameField(const QString& placeholder, int maxLength, QWidget* parent)
    : QWidget(parent), maxLength_(maxLength)
{
    setFixedHeight(kHeight);
    InputBox::Options options;
    options.maxLength = maxLength;
    options.placeholder = placeholder;
    options.fontSize = 15;
    options.fontWeight = 500;
    options.autofocus = true;
    options.onChanged = [this](const QString&) { changed(); };
    options.onSubmitted = [this](const QString& text) {
        if (onSubmitted_) onSubmitted_(text.trimmed());
    };
    input_ = new InputBox(std::move(options), this);
}

QLineEdit* NameField::editor() const { return input_->editor(); }

QString NameField::text() const { return input_->text(); }

QString NameField::counterText() const
{
    return QString::number(input_box::graphemeCount(input_->text())) + QStringLiteral(" / ") +
           QString::number(maxLength_);
}

void NameField::focusInput() { input_->editor()->setFocus(Qt::OtherFocusReason); }

QSize NameField::sizeHint() const { return {336, kHeight}; }

double NameField::counterWidth() const
{
    // Room for the widest counter, so the input does not move while typing.
    const QString widest = QString::number(maxLength_) + QStringLiteral(" / ") + QString::number(maxLength_);
    // With a maximum of 40 this measures "40 / 40". Rounding up leaves a whole number, so the
    // int() in resizeEvent cuts nothing off.
    return std::ceil(counterTx(widest).sizeFor(1000).width());
}

void NameField::changed()
{
    // Spaces alone leave the flag false, although the counter, which reads the untrimmed text,
    // still counts them.
    canSubmit_.setValue(!input_->text().trimmed().isEmpty());
    update();
}

void NameField::resizeEvent(QResizeEvent*)
{
    // A counter 50 wide in a field of 336 gives right = 20 + 50 + 12 = 82, and the input gets 336
    // - 20 - 82 = 234. The lower bound of 1 keeps the width positive in a very narrow field.
    const int right = kInset + int(counterWidth()) + kGap;
    input_->setGeometry(kInset, 0, std::max(1, width() - kInset - right), height());
}

void NameField::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    theme::squircle(theme::name_field::radius).fill(theme::name_field::fill).paint(painter, QRectF(rect()));
    const double counter = counterWidth();
    counterTx(counterText()).paint(painter, QRectF(width() - kInset - counter, 0, counter, height()));
}
