/*
 * Flows cards left to right and starts a new row when the next one would cross the right edge. One
 * routine both measures and places, so the height reported to the parent layout agrees with the
 * positions set on resize.
 */
#include "pages/source/card_wrap.h"

#include <algorithm>

#include "ui/overhang.h"

namespace remote {

CardWrap::CardWrap(QList<Card*> cards, QWidget* parent) : QWidget(parent), cards_(std::move(cards))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    overhang::set(this, kRoom);
    for (Card* card : cards_) card->setParent(this);
}

QRect CardWrap::rowsRect() const { return rect().marginsRemoved(QMargins(kRoom, kRoom, kRoom, kRoom)); }

int CardWrap::layoutFor(int width, bool place) const
{
    width = std::max(1, width);
    int x = 0;
    int top = 0;
    int rowBottom = 0;
    for (Card* card : cards_) {
        const QSize size = card->sizeHint() - QSize(2 * Card::kRoom, 2 * Card::kRoom);
        // With cards 160 wide in 500, the third would end at 360 + 160 = 520 and wraps. The x > 0
        // test keeps a card wider than the row from wrapping forever onto empty rows' starts: it
        // stands alone.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            top = rowBottom + kDown;
        }
        // The card's room and the wrap's are the same.
        if (place) card->move(x, top);
        rowBottom = std::max(rowBottom, top + size.height());
        x += size.width() + kAcross;
    }
    return rowBottom;
}

int CardWrap::heightForWidth(int width) const { return layoutFor(width - 2 * kRoom, false) + 2 * kRoom; }

QSize CardWrap::sizeHint() const
{
    const int w = width() > 0 ? width() : 1000;
    return QSize(w, heightForWidth(w));
}

void CardWrap::resizeEvent(QResizeEvent*) { layoutFor(width() - 2 * kRoom, true); }

}  // namespace remote
