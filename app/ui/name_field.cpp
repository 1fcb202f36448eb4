#include "ui/name_field.h"

#include <QLineEdit>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <cmath>

#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace {

using theme::Ts;

int graphemes(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

theme::Tx counterTx(const QString& text)
{
    return theme::tx(text, 12, Ts().w(600).c(theme::wa(0.35)).tnum(),
                     theme::TxOptions(1, Qt::AlignRight | Qt::AlignVCenter));
}

}  // namespace

NameField::NameField(const QString& placeholder, int maxLength, QWidget* parent)
    : QWidget(parent), editor_(new QLineEdit(this)), maxLength_(maxLength)
{
    setFixedHeight(kHeight);
    editor_->setFrame(false);
    editor_->setPlaceholderText(placeholder);
    editor_->setMaxLength(maxLength);
    connect(editor_, &QLineEdit::textChanged, this, [this] { changed(); });
    connect(editor_, &QLineEdit::returnPressed, this, [this] {
        if (onSubmitted_) onSubmitted_(text().trimmed());
    });
}

QString NameField::text() const { return editor_->text(); }

QString NameField::counterText() const
{
    return QString::number(graphemes(editor_->text())) + QStringLiteral(" / ") + QString::number(maxLength_);
}

void NameField::focusInput() { editor_->setFocus(Qt::OtherFocusReason); }

QSize NameField::sizeHint() const { return {336, kHeight}; }

double NameField::counterWidth() const
{
    // Room for the widest counter, so the input does not move while typing.
    const QString widest = QString::number(maxLength_) + QStringLiteral(" / ") + QString::number(maxLength_);
    return std::ceil(counterTx(widest).sizeFor(1000).width());
}

void NameField::changed()
{
    canSubmit_.setValue(!editor_->text().trimmed().isEmpty());
    update();
}

void NameField::resizeEvent(QResizeEvent*)
{
    const int right = kInset + int(counterWidth()) + kGap;
    editor_->setGeometry(kInset, 0, std::max(1, width() - kInset - right), height());
}

void NameField::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    theme::squircle(kRadius).fill(theme::wa(0.08)).paint(painter, QRectF(rect()));
    const double counter = counterWidth();
    counterTx(counterText()).paint(painter, QRectF(width() - kInset - counter, 0, counter, height()));
}
