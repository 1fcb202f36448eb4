#pragma once

#include <QList>
#include <QWidget>

#include "pages/source/source_card.h"

namespace remote {

// Cards in rows, 20 px apart across and 24 px between rows. The widget holds
// the cards' room around the rows (an overhang for the column it stands in).
class CardWrap : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAcross = 20;
    static constexpr int kDown = 24;
    static constexpr int kRoom = Card::kRoom;

    // Takes the cards.
    explicit CardWrap(QList<Card*> cards, QWidget* parent = nullptr);

    const QList<Card*>& cards() const { return cards_; }
    // The rows inside the widget's room.
    QRect rowsRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the cards (when asked) and returns the height the rows take at
    // the width of the rows.
    int layoutFor(int width, bool place) const;

    QList<Card*> cards_;
};

}  // namespace remote
