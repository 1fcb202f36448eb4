#include "ui/tag_badge.h"

#include <QPainter>
#include <cmath>

#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace {

using theme::Ts;

constexpr QRgb kInk = 0xFF0B0B0D;
constexpr QRgb kLight = 0xFFF7F7F8;

theme::Tx tagText(const QString& text, bool selected)
{
    return theme::tx(text, 13, Ts().w(700).f(theme::F::semi).c(QColor::fromRgba(selected ? kInk : kLight)),
                     theme::TxOptions(1, Qt::AlignCenter));
}

theme::Tx badgeText(const QString& text, bool accent)
{
    return theme::tx(text, 11, accent ? Ts().w(700).c(QColor::fromRgba(kInk)) : Ts().w(600).c(theme::wa(0.8)),
                     theme::TxOptions(1, Qt::AlignCenter));
}

// The width a one-line text takes when nothing limits it.
int naturalWidth(const theme::Tx& text) { return int(std::ceil(text.sizeFor(1e6).width())); }

}  // namespace

UiTag::UiTag(QString text, std::function<void()> onTap, bool selected, QWidget* parent)
    : Tap(parent), text_(std::move(text)), selected_(selected), scale_(this, 0.95), fill_(this, QColor())
{
    fill_.set(targetFill());
    setOnTap(std::move(onTap));
    setAccessibleName(text_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void UiTag::setText(QString text)
{
    if (text_ == text) return;
    text_ = std::move(text);
    setAccessibleName(text_);
    updateGeometry();
    update();
}

void UiTag::setSelected(bool selected)
{
    if (selected_ == selected) return;
    selected_ = selected;
    onStatesChanged();
}

QColor UiTag::targetFill() const
{
    if (selected_) return QColor::fromRgba(kLight);
    return theme::wa(hovered() ? 0.20 : 0.08);
}

QSize UiTag::sizeHint() const { return {naturalWidth(tagText(text_, selected_)) + 2 * kInset, kHeight}; }

void UiTag::onStatesChanged()
{
    scale_.update(pressed(), false);
    fill_.animateTo(targetFill(), kFillMs);
    update();
}

void UiTag::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    scale_.apply(painter, rect);
    theme::squircle(14).fill(fill_.value()).paint(painter, rect);
    tagText(text_, selected_).paint(painter, rect.adjusted(kInset, 0, -kInset, 0));
}

UiBadge::UiBadge(QString text, bool accent, QWidget* parent) : QWidget(parent), text_(std::move(text)), accent_(accent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void UiBadge::setText(QString text)
{
    if (text_ == text) return;
    text_ = std::move(text);
    updateGeometry();
    update();
}

void UiBadge::setAccent(bool accent)
{
    if (accent_ == accent) return;
    accent_ = accent;
    updateGeometry();
    update();
}

QSize UiBadge::sizeHint() const { return {naturalWidth(badgeText(text_, accent_)) + 2 * kInset, kHeight}; }

void UiBadge::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    theme::squircle(6).fill(accent_ ? theme::accent : theme::wa(0.12)).paint(painter, box);
    badgeText(text_, accent_).paint(painter, box.adjusted(kInset, 0, -kInset, 0));
}
