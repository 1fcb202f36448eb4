#pragma once

// The toast layer: the current text of the process-wide toast as a pill
// centred along the layer's bottom edge. Every new text, or an empty toast,
// is a new pill that fades in while rising from half its height below its
// place, while the old one fades out sinking the same way (200 ms, linear).
// The layer lets the pointer through; the shell sets its left, right and
// bottom edges.

#include <QWidget>
#include <optional>

#include "ui/keyed_switcher.h"

class ToastView : public QWidget {
    Q_OBJECT

public:
    static constexpr double kHeight = 36;
    static constexpr double kMaxWidth = 560;
    static constexpr double kInset = 18;
    // Room above the pill for its shadow and its slide.
    static constexpr int kRoom = 40;

    explicit ToastView(QWidget* parent = nullptr);

    // The text shown, or none.
    const std::optional<QString>& text() const { return text_; }
    // The pill of a text in a layer of the size: where it stands once in.
    static QRectF pillRect(const QString& text, QSizeF layer);
    const motion::KeyedSwitcher& switcher() const { return switcher_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    std::optional<QString> text_;
    int serial_ = 0;
    motion::KeyedSwitcher switcher_;
};
