#pragma once

// The one tap target of the interface: tracks hover and press and gives both
// to its content, shows the click cursor, routes single, double and secondary
// clicks, stays highlighted while the context menu it opened is shown, shows
// a hover tip inside a tip scope and is announced to accessibility as a
// button or a toggle. Hover follows the pointer also when the targets move
// under a resting one (ui/resting_pointer.h).

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/tip.h"

class Tap : public QWidget {
    Q_OBJECT

public:
    // Draws the content for the current states into the target's rectangle.
    using Builder = std::function<void(QPainter& painter, const QRectF& rect, bool hovered, bool pressed)>;

    explicit Tap(QWidget* parent = nullptr);
    ~Tap() override;

    void setBuilder(Builder builder);
    // When set, the target is a toggle in that state; none: a button.
    void setToggled(std::optional<bool> toggled);
    void setOnTap(std::function<void()> onTap);
    void setOnDoubleTap(std::function<void()> onDoubleTap);
    // Receives the pointer's position in the window.
    void setOnSecondaryTap(std::function<void(QPoint windowPos)> onSecondaryTap);
    // The hover tip's text and the accessibility label.
    void setTooltip(std::optional<QString> tooltip);
    void setOnCover(bool onCover);
    void setCursorShape(Qt::CursorShape shape);
    void setOnHover(std::function<void(bool hovered)> onHover);

    // What the content is drawn with: hovered includes owning the open menu.
    bool hovered() const { return hovered_ || menuOwned_; }
    bool pressed() const { return pressed_; }
    bool pointerInside() const { return hovered_; }
    bool menuOwned() const { return menuOwned_; }
    const std::optional<bool>& toggled() const { return toggled_; }
    const std::optional<QString>& tooltip() const { return tooltip_; }
    bool hasOnTap() const { return bool(onTap_); }
    bool hasOnSecondaryTap() const { return bool(onSecondaryTap_); }
    // The tip shown for this target, when there is one.
    TipAnchor* tipAnchor() const { return tip_; }

signals:
    // Hover, press or menu ownership changed.
    void statesChanged();

protected:
    // Paints the content; the default calls the builder.
    virtual void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed);
    // Called after a state change; the default repaints.
    virtual void onStatesChanged();

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class RestingPointer;

    void setHovered(bool hovered);
    void setPressed(bool pressed);
    void syncTip();
    void syncAccessibility();
    void changed();

    Builder builder_;
    std::optional<bool> toggled_;
    std::function<void()> onTap_;
    std::function<void()> onDoubleTap_;
    std::function<void(QPoint)> onSecondaryTap_;
    std::optional<QString> tooltip_;
    bool onCover_ = false;
    std::function<void(bool)> onHover_;
    bool hovered_ = false;
    bool pressed_ = false;
    bool menuOwned_ = false;
    // The button went down as the second click of a double click.
    bool doubleTapped_ = false;
    QPointer<TipAnchor> tip_;
};
