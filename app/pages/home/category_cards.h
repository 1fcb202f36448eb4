#pragma once

// The discover page's strip of category cards: one card per tab with a
// coloured dot, the selected one light. Collapsed, the cards sit in one
// scrolling row with faded ends and the selected card is scrolled into the
// middle; expanded, they wrap over as many rows as they need. A round button
// at the end switches between the two.

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "music/models.h"
#include "ui/motion.h"
#include "ui/press_scale.h"
#include "ui/state_fill.h"
#include "ui/tap.h"

class IconBtn;
class QGraphicsOpacityEffect;
class QScrollArea;

namespace home_sections {

// A category card: its dot and title on a pill 48 px high.
class GroupCard : public Tap {
    Q_OBJECT

public:
    static constexpr int kHeight = 48;
    static constexpr int kLeftInset = 16;
    static constexpr int kRightInset = 18;
    static constexpr int kDot = 8;
    static constexpr int kDotGap = 10;

    GroupCard(Choice choice, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);

    const Choice& choice() const { return choice_; }
    bool selected() const { return selected_; }
    QColor fill() const { return fill_.value(); }
    QColor dotColor() const;
    QColor titleColor() const;
    double scale() const { return scale_.value(); }
    QRectF dotRect() const;

    QSize sizeHint() const override;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    Choice choice_;
    bool selected_;
    PressScale scale_;
    StateFill fill_;
};

}  // namespace home_sections

class CategoryCards : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 48;
    static constexpr int kGap = 12;
    static constexpr double kFade = 48;

    CategoryCards(QList<Choice> choices, int selectedIndex, std::function<void(int)> onPick, bool expanded,
                  std::function<void(bool)> onExpand, QWidget* parent = nullptr);

    // The strip built again with a new selection or expanded flag; it keeps
    // its offset and scrolls the new selection into the middle.
    void setState(int selectedIndex, bool expanded);
    // A strip that replaces another starts at that one's offset and slides
    // from there to its selection.
    void startAt(int offset);

    // Reads whether the strip can scroll either way.
    void _edges();
    // Scrolls the collapsed strip so the selected card sits in the middle
    // of its visible part, over 360 ms or at once.
    void _reveal(bool animated);

    const QList<Choice>& choices() const { return choices_; }
    int selectedIndex() const { return selected_; }
    bool expanded() const { return expanded_; }
    const QList<home_sections::GroupCard*>& cards() const { return cards_; }
    // The selected card, or null when the index matches none.
    home_sections::GroupCard* selectedCard() const;
    IconBtn* toggle() const { return toggle_; }
    QScrollArea* strip() const { return strip_; }
    int offset() const;
    bool canScrollLeft() const { return canScrollLeft_; }
    bool canScrollRight() const { return canScrollRight_; }
    bool scrolling() const { return scroll_.running(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void relayout();
    void applyFade();
    void revealAfterFrame(bool animated);
    // The free width the cards take beside the toggle.
    int cardsWidth(int width) const;
    // The height of the cards wrapped in the width.
    int wrapHeight(int width, bool place) const;

    QList<Choice> choices_;
    int selected_;
    std::function<void(int)> onPick_;
    bool expanded_;
    std::function<void(bool)> onExpand_;
    bool canScrollLeft_ = false;
    bool canScrollRight_ = false;
    bool revealed_ = false;
    int startOffset_ = -1;
    QScrollArea* strip_;
    QWidget* row_;
    QWidget* wrap_;
    QGraphicsOpacityEffect* fade_;
    IconBtn* toggle_;
    QList<home_sections::GroupCard*> cards_;
    motion::AnimatedValue<double> scroll_;
};
