#pragma once

// The playlist page's filter box, 240 by 40: the search icon, the input
// with its placeholder and, while there is text, a button that clears it.
// Its fill is white at 8 %, 12 % while the input has focus; a press
// anywhere on the box focuses the input.

#include <QWidget>
#include <functional>

#include "ui/motion.h"

class InputBox;
class Tap;

namespace playlist {

class PlaylistFilterBox : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 40;
    static constexpr int kInset = 12;
    static constexpr int kIconSize = 18;
    static constexpr int kIconGap = 8;
    static constexpr int kClearSize = 18;

    // onChanged gets every change of the text, onFocus every change of focus.
    PlaylistFilterBox(const QString& text, std::function<void(const QString&)> onChanged,
                      std::function<void(bool focused)> onFocus, QWidget* parent = nullptr);

    InputBox* input() const { return input_; }
    Tap* clearButton() const { return clear_; }
    QColor fill() const { return fill_.value(); }

    QSize sizeHint() const override { return QSize(kWidth, kHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutContent();

    InputBox* input_;
    Tap* clear_;
    std::function<void(const QString&)> onChanged_;
    std::function<void(bool)> onFocus_;
    motion::AnimatedValue<QColor> fill_;
};

}  // namespace playlist
