/*
 * Provides the heading, pager buttons, card fills and play count pill. Head leaves its action
 * buttons to a layout at the right end and paints its texts by hand in the width that remains, so
 * the text rectangles follow the buttons' geometry. PlaysPill does its measuring and painting in
 * static functions, which its own widget uses as well, so a pill drawn inside another view looks
 * the same.
 */
#include "pages/home/section_parts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "l10n/formatting.h"
#include "l10n/l10n.h"
#include "pages/home/theme_home_tokens.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/squircle.h"
#include "ui/text.h"

namespace {

constexpr double kSubtitleGap = 12;

theme::Tx sectionTitleText(const QString& text) { return theme::tx(text, 20, theme::Ts().w(700).f(theme::F::semi)); }

theme::Tx subtitleText(const QString& text)
{
    return theme::tx(text, 13, theme::Ts().w(500).c(theme::home_head::subtitle));
}

theme::Tx countText(qint64 count)
{
    return theme::tx(home_sections::playsText(count), 11, theme::Ts().w(700).c(theme::plays_pill::ink).tnum());
}

// The pill's insets, icon and gap.
constexpr double kPillLeft = 7;
constexpr double kPillRight = 8;
constexpr double kPillIcon = 16;
constexpr double kPillGap = 4;

}  // namespace

namespace home_sections {

QColor _card() { return theme::home_card::rest; }
QColor _cardHover() { return theme::home_card::hover; }

QString playsText(qint64 count) { return l10n::formatShortCount(count, l10n::currentLocale()); }

QList<QWidget*> _pager(bool nextEnabled, std::function<void()> onNext, std::function<void()> onPrev, bool prevEnabled,
                       QWidget* parent)
{
    auto* prev = new IconBtn(QStringLiteral("chevron-left"), BtnSize::s, parent);
    prev->setTooltip(l10n::L().actionPrevPage());
    prev->setOnTap(std::move(onPrev));
    prev->setEnabled(prevEnabled);
    // The gap is a widget of its own because Head lays out its actions with no spacing.
    auto* gap = new QWidget(parent);
    gap->setFixedSize(8, 1);
    auto* next = new IconBtn(QStringLiteral("chevron-right"), BtnSize::s, parent);
    next->setTooltip(l10n::L().actionNextPage());
    next->setOnTap(std::move(onNext));
    next->setEnabled(nextEnabled);
    // The order matters to callers: Shelf::rebuildHead picks the buttons out again by the indexes
    // 0 and 2.
    return {prev, gap, next};
}

}  // namespace home_sections

Head::Head(QString title, QString subtitle, QList<QWidget*> actions, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), subtitle_(std::move(subtitle)), actions_(std::move(actions))
{
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch takes the free width and pushes the actions to the right end. Adding an action
    // to the layout also makes this heading its parent, so the action is deleted together with it.
    row->addStretch(1);
    for (QWidget* action : std::as_const(actions_)) row->addWidget(action, 0, Qt::AlignVCenter);
}

double Head::textWidth() const
{
    double right = width();
    // A child reports itself as not visible while the heading is hidden, so until the heading
    // shows every action counts. After that a hidden action gives its room back to the texts. The
    // leftmost counted action sets the limit.
    for (QWidget* action : actions_)
        if (action->isVisible() || !isVisible()) right = std::min<double>(right, action->geometry().left());
    return std::max(0.0, right);
}

QRectF Head::titleRect() const
{
    const theme::Tx title = sectionTitleText(title_);
    const double w = title.widthIn(textWidth());
    const double h = title.lineHeight();
    return w <= 0 ? QRectF() : QRectF(0, (height() - h) / 2, w, h);
}

QRectF Head::subtitleRect() const
{
    if (subtitle_.isEmpty()) return {};
    const theme::Tx subtitle = subtitleText(subtitle_);
    const QRectF title = titleRect();
    // The title takes its width first and the subtitle gets the rest. With 300 available and a
    // title 100 wide, the subtitle starts at 112 and may take 188. Without a title it starts at 0,
    // with no gap before it.
    const double left = title.isEmpty() ? 0 : title.right() + kSubtitleGap;
    const double w = textWidth() - left <= 0 ? 0 : subtitle.widthIn(textWidth() - left);
    const double h = subtitle.lineHeight();
    return w <= 0 ? QRectF() : QRectF(left, (height() - h) / 2, w, h);
}

QSize Head::sizeHint() const
{
    // The huge width lets the text be measured at its natural length, so the hint asks for enough
    // room to show both texts uncut.
    double w = sectionTitleText(title_).sizeFor(1e6).width();
    if (!subtitle_.isEmpty()) w += kSubtitleGap + subtitleText(subtitle_).sizeFor(1e6).width();
    for (QWidget* action : actions_) w += action->sizeHint().width();
    return QSize(int(std::ceil(w)), kHeight);
}

void Head::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (const QRectF r = titleRect(); !r.isEmpty()) sectionTitleText(title_).paint(painter, r);
    if (const QRectF r = subtitleRect(); !r.isEmpty()) subtitleText(subtitle_).paint(painter, r);
}

// The count is set before the body runs, as sizeHint measures its text. The size is then fixed for
// the widget's life.
PlaysPill::PlaysPill(qint64 count, QWidget* parent) : QWidget(parent), count_(count) { setFixedSize(sizeHint()); }

QSizeF PlaysPill::sizeFor(qint64 count)
{
    // The fixed parts add up to 7 + 16 + 4 + 8 = 35. A text 20.3 wide gives 55.3, which sizeHint
    // rounds up to 56 so that no part of a pixel is lost.
    return QSizeF(kPillLeft + kPillIcon + kPillGap + countText(count).sizeFor(1e6).width() + kPillRight, kHeight);
}

QSize PlaysPill::sizeHint() const
{
    const QSizeF size = sizeFor(count_);
    return QSize(int(std::ceil(size.width())), kHeight);
}

void PlaysPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), count_, devicePixelRatioF());
}

void PlaysPill::paint(QPainter& painter, const QRectF& box, qint64 count, double ratio)
{
    // The painter may belong to another view in the middle of its own painting, so the pen, brush
    // and render hint are put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::plays_pill::fill);
    painter.drawPath(theme::squirclePath(box, theme::plays_pill::radius));
    painter.drawPixmap(QPointF(box.left() + kPillLeft, box.top() + (box.height() - kPillIcon) / 2),
                       icons::pixmap(QStringLiteral("headphones"), kPillIcon, theme::plays_pill::ink, ratio));
    const theme::Tx text = countText(count);
    const double h = text.lineHeight();
    // The text box is one pixel wider than what the insets leave, so a box of exactly the measured
    // size does not cut the text over a small difference.
    text.paint(painter, QRectF(box.left() + kPillLeft + kPillIcon + kPillGap, box.top() + (box.height() - h) / 2,
                               box.width() - kPillLeft - kPillIcon - kPillGap - kPillRight + 1, h));
    painter.restore();
}
