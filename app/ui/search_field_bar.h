#pragma once

// The large search field of the search pages: a 56 px pill, brighter while
// focused, with the search icon, the input and, while there is text, a
// clear button. A press anywhere on the pill focuses the input; the field
// taking the focus on its own selects its text, so what is typed next
// replaces the last query.

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

#include "ui/motion.h"

class InputBox;
class Tap;

class SearchFieldBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 56;
    static constexpr int kInset = 20;
    static constexpr int kIconSize = 24;
    static constexpr int kIconGap = 14;
    static constexpr int kClearGap = 12;

    SearchFieldBar(QString placeholder, bool autofocus, std::function<void(const QString&)> onSubmitted,
                   std::function<void()> onClear, QWidget* parent = nullptr);

    InputBox* input() const { return input_; }
    // Gives the input the keyboard focus with its text selected.
    void takeFocus();
    // The clear button; hidden while the text is empty.
    Tap* clearButton() const { return clear_; }
    QColor fill() const { return fill_.value(); }

    QSize sizeHint() const override { return QSize(480, kHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutContent();
    void syncFill();

    InputBox* input_;
    Tap* clear_;
    std::function<void()> onClear_;
    // Focus the input when first shown.
    bool autofocus_;
    motion::AnimatedValue<QColor> fill_;
};
