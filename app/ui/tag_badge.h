#pragma once

// Chips and labels: UiTag, the tappable chip of category lists and search
// words, and UiBadge, a small label such as a source name or a result kind.

#include <QWidget>
#include <functional>

#include "ui/motion.h"
#include "ui/press_scale.h"
#include "ui/state_fill.h"
#include "ui/tap.h"

class UiTag : public Tap {
    Q_OBJECT

public:
    static constexpr int kHeight = 28;
    static constexpr int kInset = 12;

    UiTag(QString text, std::function<void()> onTap, bool selected = false, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    bool selected() const { return selected_; }
    void setText(QString text);
    void setSelected(bool selected);
    // The fill the face shows now (it animates towards its state's colour).
    QColor fill() const { return fill_.value(); }
    double scale() const { return scale_.value(); }

    QSize sizeHint() const override;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    QString text_;
    bool selected_;
    PressScale scale_;
    StateFill fill_;
};

class UiBadge : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 20;
    static constexpr int kInset = 6;

    UiBadge(QString text, bool accent = false, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    bool accent() const { return accent_; }
    void setText(QString text);
    void setAccent(bool accent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    bool accent_;
};
