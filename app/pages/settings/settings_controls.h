#pragma once

// The small controls of the settings page: an accent swatch, the drop-down
// button of the language row and an entry of the tab list.

#include <QColor>

#include "ui/motion.h"
#include "ui/state_fill.h"
#include "ui/tap.h"

namespace settings {

// A filled 24 px circle in a 32 px ring that shows while it is selected; a
// hovered swatch that is not selected grows a little.
class Swatch : public Tap {
    Q_OBJECT

public:
    static constexpr int kSize = 32;
    static constexpr double kDot = 24;
    static constexpr double kHoverScale = 1.12;

    Swatch(QColor colour, QWidget* parent = nullptr);

    // The ring fades in or out unless animate is off.
    void setSelected(bool selected, bool animate = true);
    bool selected() const { return selected_; }
    // The ring's opacity and the circle's scale drawn now.
    double ring() const { return ring_.value(); }
    double scale() const { return scale_.value(); }

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    QColor colour_;
    bool selected_ = false;
    motion::AnimatedValue<double> ring_;
    motion::AnimatedValue<double> scale_;
};

// A 172 x 40 button with a text and a chevron; lighter while hovered.
class DropDown : public Tap {
    Q_OBJECT

public:
    explicit DropDown(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    QString text_;
    StateFill fill_;
};

// One entry of the tab list: icon and label, filled and bold while selected,
// lighter while hovered.
class NavEntry : public Tap {
    Q_OBJECT

public:
    NavEntry(QString icon, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setSelected(bool selected);
    const QString& label() const { return label_; }
    bool selected() const { return selected_; }

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    void follow();

    QString icon_;
    QString label_;
    bool selected_ = false;
    StateFill fill_;
    StateFill text_;
};

}  // namespace settings
