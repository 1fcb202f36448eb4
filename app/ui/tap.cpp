/*
 * Turns pointer events and menu ownership into state flags and keeps drawing, hover tip and
 * accessibility in step with them. setHovered(), setPressed() and the menu owner's notifier drop
 * repeats and then go through changed(), which updates the tip, calls the virtual
 * onStatesChanged() and emits the signal. Click actions run last in their handlers or under a
 * guard, since a callback may destroy the target. The accessibility adapter stores no state of its
 * own and reads the widget each time it is asked.
 */
#include "ui/tap.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "core/lifetime.h"
#include "ui/menu_owner.h"
#include "ui/resting_pointer.h"
#include "ui/tip.h"

namespace {

// A target with a tap or secondary-tap action is a button (or a toggle with
// its state), enabled only when it has a tap action; one with neither is
// announced as nothing.
class TapAccessible : public QAccessibleWidget {
public:
    explicit TapAccessible(Tap* tap)
        : QAccessibleWidget(tap, tap->toggled() ? QAccessible::CheckBox : QAccessible::Button)
    {}

    Tap* tap() const { return static_cast<Tap*>(widget()); }

    QAccessible::Role role() const override
    {
        if (!tap()->hasOnTap() && !tap()->hasOnSecondaryTap()) return QAccessible::NoRole;
        return tap()->toggled() ? QAccessible::CheckBox : QAccessible::Button;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.disabled = !tap()->hasOnTap();
        if (tap()->toggled()) {
            s.checkable = true;
            s.checked = *tap()->toggled();
        }
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        // The tooltip is looked up first, so it wins over an accessible name set directly, as
        // UiTag does with its text.
        if (t == QAccessible::Name && tap()->tooltip()) return *tap()->tooltip();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* tapFactory(const QString& className, QObject* object)
{
    // Qt asks with the object's own class name and then with those of its bases until a factory
    // answers, so a UiTag gets here as "Tap".
    if (className != QLatin1String("Tap")) return nullptr;
    if (auto* tap = qobject_cast<Tap*>(object)) return new TapAccessible(tap);
    return nullptr;
}

}  // namespace

Tap::Tap(QWidget* parent) : QWidget(parent)
{
    resting_pointer::watch();
    // A function-local static runs its initialiser once, so the factory is installed once however
    // many targets are made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(tapFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    connect(&menu::menuOwner(), &menu::OwnerNotifier::changed, this, [this] {
        // Each target hears of every owner change; comparing with the remembered flag lets only
        // the one that gained or lost the menu update itself.
        const bool owned = menu::menuOwner().value() == this;
        if (owned == menuOwned_) return;
        menuOwned_ = owned;
        changed();
    });
}

Tap::~Tap()
{
    // Gives up the menu, so that a destroyed target does not stay its owner.
    if (menu::menuOwner().value() == this) menu::menuOwner().setValue(nullptr);
}

void Tap::setBuilder(Builder builder)
{
    builder_ = std::move(builder);
    update();
}

void Tap::setToggled(std::optional<bool> toggled)
{
    if (toggled_ == toggled) return;
    toggled_ = toggled;
    syncAccessibility();
    // Skips changed(): the tip does not depend on the toggle, and statesChanged() is not emitted
    // for it.
    onStatesChanged();
}

void Tap::setOnTap(std::function<void()> onTap)
{
    onTap_ = std::move(onTap);
    // Having a tap action decides the disabled state that TapAccessible reports.
    syncAccessibility();
}

void Tap::setOnDoubleTap(std::function<void()> onDoubleTap) { onDoubleTap_ = std::move(onDoubleTap); }

void Tap::setOnSecondaryTap(std::function<void(QPoint)> onSecondaryTap)
{
    onSecondaryTap_ = std::move(onSecondaryTap);
    syncAccessibility();
}

void Tap::setTooltip(std::optional<QString> tooltip)
{
    tooltip_ = std::move(tooltip);
    setAccessibleName(tooltip_.value_or(QString()));
    syncTip();
}

void Tap::setOnCover(bool onCover)
{
    onCover_ = onCover;
    syncTip();
}

void Tap::setCursorShape(Qt::CursorShape shape) { setCursor(shape); }

void Tap::setOnHover(std::function<void(bool)> onHover) { onHover_ = std::move(onHover); }

void Tap::syncAccessibility()
{
    if (!QAccessible::isActive()) return;
    QAccessible::State changedStates;
    // The event names which states may have changed, not their values; those are read through
    // TapAccessible.
    changedStates.checked = true;
    changedStates.disabled = true;
    QAccessibleStateChangeEvent event(this, changedStates);
    QAccessible::updateAccessibility(&event);
}

void Tap::setHovered(bool hovered)
{
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    resting_pointer::hovered(this, hovered);
    changed();
    // Follows the pointer alone: gaining or losing the menu does not call it.
    if (onHover_) onHover_(hovered);
}

void Tap::setPressed(bool pressed)
{
    if (pressed_ == pressed) return;
    pressed_ = pressed;
    changed();
}

void Tap::changed()
{
    syncTip();
    onStatesChanged();
    emit statesChanged();
}

void Tap::onStatesChanged() { update(); }

void Tap::syncTip()
{
    // Tips only inside a scope; the tooltip still labels the target.
    if (!tooltip_ || !TipScope::enabled(this)) {
        if (tip_) tip_->update(QString(), false);
        return;
    }
    if (!tip_) tip_ = new TipAnchor(this);
    // Uses hovered_ and not hovered(), so owning the open menu does not by itself count as
    // hovering for the tip.
    tip_->update(*tooltip_, hovered_ && !pressed_, onCover_);
}

void Tap::paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed)
{
    if (builder_) builder_(painter, rect, hovered, pressed);
}

void Tap::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintContent(painter, QRectF(rect()), hovered(), pressed_);
}

void Tap::enterEvent(QEnterEvent*) { setHovered(true); }

void Tap::leaveEvent(QEvent*) { setHovered(false); }

void Tap::hideEvent(QHideEvent*)
{
    // A target hidden in mid-press does not come back pressed, and a release that still arrives
    // finds wasPressed false and runs nothing.
    setPressed(false);
    setHovered(false);
}

void Tap::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    doubleTapped_ = false;
    setPressed(true);
}

void Tap::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const bool inside = rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        const bool wasPressed = pressed_;
        // The release that ends a double click already had its action.
        const bool tap = wasPressed && inside && !doubleTapped_ && onTap_;
        // The flags are settled before the callback, which may destroy this target. The copy keeps
        // the running function alive even if the callback replaces onTap_, and no member is
        // touched after the call.
        doubleTapped_ = false;
        setPressed(false);
        if (!tap) return;
        auto call = onTap_;
        call();
        return;
    }
    if (event->button() == Qt::RightButton && inside && onSecondaryTap_) {
        // The callback may destroy the target, so ownership is taken only if it is still there.
        const lifetime::Guard alive(this);
        onSecondaryTap_(mapTo(window(), event->position().toPoint()));
        // A callback that opens a menu cleared the owner first; now it is us.
        if (alive) menu::menuOwner().setValue(this);
    }
}

// Qt sends press, release, double click, release. With both actions set, onTap_ runs on the first
// release, onDoubleTap_ runs here, and doubleTapped_ keeps the second release silent; without a
// double-tap action onTap_ runs on both releases.
void Tap::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    // The second press of a double click: with a double-tap action it is that
    // action alone; without one it is a tap like any other.
    doubleTapped_ = bool(onDoubleTap_);
    setPressed(true);
    if (!onDoubleTap_) return;
    auto call = onDoubleTap_;
    call();
}
