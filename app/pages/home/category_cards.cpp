/*
 * Draws the category cards and arranges them either in one scrolling row or wrapped over several
 * rows. A change of selection or of the expanded flag goes through setState, which deletes the
 * cards, builds them again in the holder for that mode and then scrolls to the selection. Taps are
 * reported through onPick_ and onExpand_ and change nothing here by themselves. The scroll bar is
 * the source for the edge flags, which in turn decide the fade; scroll_ drives the bar during a
 * reveal.
 */
#include "pages/home/category_cards.h"

#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "l10n/l10n.h"
#include "pages/home/category_dot.h"
#include "pages/home/theme_home_tokens.h"
#include "ui/buttons.h"
#include "ui/squircle.h"
#include "ui/text.h"

namespace home_sections {

namespace {

constexpr double kTitleSize = 16;

theme::Tx titleText(const QString& title, QColor color)
{
    return theme::tx(title, kTitleSize, theme::Ts().w(700).f(theme::F::semi).c(color));
}

}  // namespace

GroupCard::GroupCard(Choice choice, bool selected, std::function<void()> onTap, QWidget* parent)
    : Tap(parent),
      choice_(std::move(choice)),
      selected_(selected),
      scale_(this, theme::category::cardPressScale),
      fill_(this,
            {.rest = theme::category::cardRest,
             .hover = theme::category::cardHover,
             .selected = theme::category::selectedFill},
            theme::category::fillMs)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(choice_.title);
    setOnTap(std::move(onTap));
    // The card starts in its final colour; going through follow instead is for later changes of
    // state.
    fill_.jumpTo({.selected = selected_});
    setFixedSize(sizeHint());
}

QColor GroupCard::dotColor() const { return categoryDot(choice_.title, selected_); }

QColor GroupCard::titleColor() const { return selected_ ? theme::category::selectedInk : theme::colors::text; }

QSize GroupCard::sizeHint() const
{
    // The huge width keeps the title from being wrapped or cut while it is measured. A text of
    // 40.3 px gives 16 + 8 + 10 + 41 + 18 = 93.
    const double text = titleText(choice_.title, titleColor()).sizeFor(1e6).width();
    return QSize(kLeftInset + kDot + kDotGap + int(std::ceil(text)) + kRightInset, kHeight);
}

QRectF GroupCard::dotRect() const { return QRectF(kLeftInset, (height() - kDot) / 2.0, kDot, kDot); }

void GroupCard::onStatesChanged()
{
    scale_.update(pressed(), false);
    fill_.follow({.hovered = hovered(), .selected = selected_});
    update();
}

void GroupCard::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    if (rect.width() < 1) return;
    painter.setRenderHint(QPainter::Antialiasing);
    // The scale goes on the painter before the drawing, so the pill, dot and title shrink
    // together.
    scale_.apply(painter, rect);
    theme::squircle(theme::category::cardRadius).fill(fill_.value()).paint(painter, rect);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor());
    painter.drawEllipse(dotRect());
    const theme::Tx title = titleText(choice_.title, titleColor());
    const double left = kLeftInset + kDot + kDotGap;
    const double h = title.lineHeight();
    title.paint(painter, QRectF(left, (rect.height() - h) / 2, std::max(0.0, rect.width() - left - kRightInset), h));
}

}  // namespace home_sections

using home_sections::GroupCard;

CategoryCards::CategoryCards(QList<Choice> choices, int selectedIndex, std::function<void(int)> onPick, bool expanded,
                             std::function<void(bool)> onExpand, QWidget* parent)
    : QWidget(parent),
      choices_(std::move(choices)),
      selected_(selectedIndex),
      onPick_(std::move(onPick)),
      expanded_(expanded),
      onExpand_(std::move(onExpand)),
      strip_(new QScrollArea(this)),
      row_(new QWidget),
      wrap_(new QWidget(this)),
      fade_(new QGraphicsOpacityEffect(strip_)),
      toggle_(new IconBtn(QString(), BtnSize::m, this)),
      scroll_(this, 0.0, [this] { strip_->horizontalScrollBar()->setValue(int(std::lround(scroll_.value()))); })
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    strip_->setFrameShape(QFrame::NoFrame);
    strip_->setFocusPolicy(Qt::NoFocus);
    strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row keeps the size relayout gives it; a resizable one would be fitted to the viewport by
    // the scroll area.
    strip_->setWidgetResizable(false);
    strip_->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of row_, which was made without a parent.
    strip_->setWidget(row_);
    row_->setAutoFillBackground(false);
    fade_->setOpacity(1.0);
    fade_->setEnabled(false);
    strip_->setGraphicsEffect(fade_);
    QScrollBar* bar = strip_->horizontalScrollBar();
    // Both signals are needed: the value changes on scrolling, the range when the row or the strip
    // changes size.
    connect(bar, &QScrollBar::valueChanged, this, [this] { _edges(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { _edges(); });
    toggle_->setOnTap([this] {
        // The button just asks for the opposite state; expanded_ changes when the owner calls
        // setState.
        if (onExpand_) onExpand_(!expanded_);
    });
    rebuild();
}

void CategoryCards::setState(int selectedIndex, bool expanded)
{
    if (selectedIndex == selected_ && expanded == expanded_) return;
    selected_ = selectedIndex;
    expanded_ = expanded;
    rebuild();
    // The reveal waits for the event loop, so it works with the new cards' positions.
    revealAfterFrame(true);
}

void CategoryCards::rebuild()
{
    qDeleteAll(cards_);
    cards_.clear();
    QWidget* holder = expanded_ ? wrap_ : row_;
    for (int i = 0; i < choices_.size(); ++i) {
        auto* card = new GroupCard(
            choices_[i], i == selected_,
            [this, i] {
                if (onPick_) onPick_(i);
            },
            holder);
        // Qt leaves a child hidden when it is added to a parent already on screen, so the card is
        // shown explicitly.
        card->show();
        cards_ << card;
    }
    toggle_->setIcon(expanded_ ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"));
    toggle_->setTooltip(expanded_ ? l10n::L().actionCollapse() : l10n::L().actionExpandAllCategories());
    strip_->setVisible(!expanded_);
    wrap_->setVisible(expanded_);
    relayout();
}

// An index outside the list, such as -1, gives null rather than a failed access.
GroupCard* CategoryCards::selectedCard() const { return cards_.value(selected_, nullptr); }

int CategoryCards::offset() const { return strip_->horizontalScrollBar()->value(); }

int CategoryCards::cardsWidth(int width) const { return std::max(1, width - kGap - toggle_->sizeHint().width()); }

int CategoryCards::wrapHeight(int width, bool place) const
{
    int x = 0;
    int y = 0;
    for (GroupCard* card : cards_) {
        const QSize size = card->sizeHint();
        // The test for x > 0 keeps a card wider than the whole width on its own row instead of
        // leaving an empty row before it. Cards of 90, 120 and 100 px in 240 px: the second ends
        // at 222, the third would start at 234 and so goes to x 0, y 60, for a height of 108.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += GroupCard::kHeight + kGap;
        }
        if (place) card->move(x, y);
        x += size.width() + kGap;
    }
    return cards_.isEmpty() ? kHeight : y + GroupCard::kHeight;
}

int CategoryCards::heightForWidth(int width) const
{
    return expanded_ ? std::max(kHeight, wrapHeight(cardsWidth(width), false)) : kHeight;
}

QSize CategoryCards::sizeHint() const
{
    const int w = width() > 0 ? width() : 1000;
    return QSize(w, heightForWidth(w));
}

void CategoryCards::relayout()
{
    const int free = cardsWidth(width());
    const QSize button = toggle_->sizeHint();
    toggle_->setGeometry(free + kGap, (kHeight - button.height()) / 2, button.width(), button.height());
    if (expanded_) {
        const int h = wrapHeight(free, true);
        wrap_->setGeometry(0, 0, free, h);
    } else {
        int x = 0;
        for (GroupCard* card : cards_) {
            card->move(x, 0);
            x += card->sizeHint().width() + kGap;
        }
        // The gap after the last card is taken off again; with no cards x - kGap is -12, so the
        // minimum of 1 applies.
        row_->resize(std::max(1, x - kGap), kHeight);
        strip_->setGeometry(0, 0, free, kHeight);
    }
    // Until it is given a size the strip keeps the height it was given.
    const int total = heightForWidth(width());
    if (testAttribute(Qt::WA_Resized) && height() != total) {
        // The new height can bring a resize and so another relayout, which then finds the height
        // right and stops there.
        setFixedHeight(total);
        updateGeometry();
    }
    _edges();
    // _edges returns early when its flags are unchanged, but the mode or the strip's width may
    // have changed, so the fade is set here in any case.
    applyFade();
}

void CategoryCards::_edges()
{
    const QScrollBar* bar = strip_->horizontalScrollBar();
    // One pixel of slack at either end counts as the end: with a maximum of 200, a value of 199 no
    // longer scrolls right.
    const bool left = bar->value() > 1;
    const bool right = bar->value() < bar->maximum() - 1;
    if (left == canScrollLeft_ && right == canScrollRight_) return;
    canScrollLeft_ = left;
    canScrollRight_ = right;
    applyFade();
}

void CategoryCards::applyFade()
{
    const bool on = !expanded_ && (canScrollLeft_ || canScrollRight_);
    fade_->setEnabled(on);
    if (!on) return;
    const double visible = std::max(1, strip_->width());
    // The gradient's stops are fractions of the width: 48 of 480 px is 0.1, so the strip is opaque
    // from 0.1 to 0.9. The cap of 0.5 keeps the two inner stops from crossing when the strip is
    // narrower than 96 px.
    const double f = std::min(0.5, kFade / visible);
    const auto alpha = [](bool faded) { return faded ? theme::colors::clear : theme::colors::black; };
    QLinearGradient mask(0, 0, visible, 0);
    mask.setColorAt(0, alpha(canScrollLeft_));
    mask.setColorAt(f, theme::colors::black);
    mask.setColorAt(1 - f, theme::colors::black);
    mask.setColorAt(1, alpha(canScrollRight_));
    fade_->setOpacityMask(mask);
}

void CategoryCards::_reveal(bool animated)
{
    if (!isVisible()) return;
    _edges();
    GroupCard* card = selectedCard();
    if (!card || expanded_) return;
    const QScrollBar* bar = strip_->horizontalScrollBar();
    // QRect's centre is a whole pixel: 46 for a 93 px card at 0, where the true middle is 46.5.
    const double centre = card->geometry().center().x() + 0.5;
    // With a viewport of 400 px, a centre at 300 gives 100, while one at 150 gives -50 and is held
    // at 0.
    const double target = std::clamp(centre - strip_->viewport()->width() / 2.0, 0.0, double(bar->maximum()));
    if (!animated) {
        scroll_.set(target);
        return;
    }
    // The bar may have been moved without scroll_, so an idle animation first takes over its
    // value; a running one carries on from where it is.
    if (!scroll_.running()) scroll_.set(bar->value());
    scroll_.animateTo(target, theme::category::revealMs, motion::Curve::easeOutCubic());
}

void CategoryCards::revealAfterFrame(bool animated)
{
    // With this as the context object, Qt drops the call if the widget is destroyed first.
    QTimer::singleShot(0, this, [this, animated] { _reveal(animated); });
}

void CategoryCards::resizeEvent(QResizeEvent*) { relayout(); }

// The first showEvent looks at this offset, so it has to be set before then; a negative one counts
// as none.
void CategoryCards::startAt(int offset) { startOffset_ = offset; }

void CategoryCards::showEvent(QShowEvent*)
{
    // Later shows leave the scroll position as it is.
    if (revealed_) return;
    revealed_ = true;
    if (startOffset_ < 0) {
        revealAfterFrame(false);
        return;
    }
    QTimer::singleShot(0, this, [this] {
        // Sets the old offset before sliding, so the animation starts from there.
        scroll_.set(startOffset_);
        _reveal(true);
    });
}
