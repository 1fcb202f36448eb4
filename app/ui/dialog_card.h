#pragma once

// The modal dialog card: one at a time for the whole program, over a dark
// barrier that closes it when tapped, closed also by its close button and by
// Escape. Its content comes from a builder that receives the close function.

#include <QWidget>
#include <functional>

#include "ui/modal_layer.h"

namespace dialog {

inline constexpr int kWidth = 480;
inline constexpr int kMaxHeight = 560;
inline constexpr int kInsetLeft = 32;
inline constexpr int kInsetTop = 28;
inline constexpr int kInsetRight = 32;
inline constexpr int kInsetBottom = 32;
inline constexpr int kHeaderGap = 16;

// Closes the card it belongs to while that card is open; does nothing after.
using Close = std::function<void()>;
using Builder = std::function<QWidget*(Close close)>;

// Shows a card in the overlay of the context's window, closing any open card
// first (at once, without animation). Returns the card's close function.
Close showDialogCard(QWidget* context, const Builder& builder, const QString& title, int width = kWidth);

// A card of the default width whose content is the text, scrolling inside the
// card when it is long.
Close showTextDialog(QWidget* context, const QString& title, const QString& text);

class Card;

// The whole-window entry of an open card: the barrier and the card in its middle.
class Layer : public ModalLayer {
    Q_OBJECT

public:
    Layer(int width, QString title);

    Card* card() const { return card_; }
    void setContent(QWidget* content);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutCard();

    Card* card_;
};

// The card: its title row, then the content, which shrinks so the card stays
// within kMaxHeight.
class Card : public QWidget {
    Q_OBJECT

public:
    Card(int width, QString title, QWidget* parent);

    const QString& title() const { return title_; }
    QWidget* content() const { return content_; }
    QWidget* closeButton() const { return closeButton_; }
    void setContent(QWidget* content);
    void setCloseButton(QWidget* button);

    // The card's height when it may be at most maxHeight high.
    int heightFor(int maxHeight) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();
    int headerHeight() const;
    int naturalContentHeight() const;
    int innerWidth() const;

    int width_;
    QString title_;
    QWidget* content_ = nullptr;
    QWidget* closeButton_ = nullptr;
};

}  // namespace dialog
