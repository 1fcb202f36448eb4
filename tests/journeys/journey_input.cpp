/*
 * Drives widgets with made-up pointer, wheel and key events. Each pointer action first resolves
 * its target and point to the topmost widget there and gives up with false when that is neither
 * the target nor inside it. It then sends the leave and enter events a moving pointer would cause,
 * and only then the action itself. The widget last entered is kept in one static pointer shared by
 * all actions, so the order of calls decides who hears a leave. The keyboard functions take no
 * part in this.
 */
#include "journeys/journey_input.h"

#include <QApplication>
#include <QEnterEvent>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

namespace journey {

namespace {

struct PointerHit {
    QWidget* widget = nullptr;
    // In the coordinates of `widget`, which may be a child of the target asked for.
    QPoint local;
};

PointerHit pointerHitOn(QWidget* target, std::optional<QPoint> at)
{
    if (!target || !target->isVisible()) return {};
    const QPoint point = at.value_or(target->rect().center());
    QWidget* hit = widgetUnder(target, point);
    // A sibling lying on top, or the bare window behind the target, counts as a miss; a child of
    // the target is a hit.
    if (!hit || (hit != target && !target->isAncestorOf(hit))) return {};
    // Goes up to the window and down again because `hit` can sit several levels below the target,
    // each with its own origin.
    return {hit, hit->mapFrom(target->window(), target->mapTo(target->window(), point))};
}

// The widget the pointer was last over: it and its ancestors that do not
// hold the new widget hear that the pointer left, as the window system says.
QPointer<QWidget>& pointerWidget()
{
    // A QPointer turns null when its widget is destroyed, so a view closed between two actions
    // gets no leave event.
    static QPointer<QWidget> widget;
    return widget;
}

void pointerEnters(const PointerHit& hit)
{
    QWidget* previous = pointerWidget();
    // Going from a button in panel A to a label in panel B of the same window, the button and A
    // get a leave; the window holds the label too, so the loop stops there.
    for (QWidget* left = previous; left && left != hit.widget && !left->isAncestorOf(hit.widget);
         left = left->parentWidget()) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(left, &leave);
    }
    pointerWidget() = hit.widget;
    QEnterEvent enter(hit.local, hit.widget->mapTo(hit.widget->window(), hit.local),
                      hit.widget->mapToGlobal(hit.local));
    QApplication::sendEvent(hit.widget, &enter);
}

void pointerMoves(QWidget* widget, QPointF local, Qt::MouseButtons buttons)
{
    // A move changes no button, hence NoButton; `buttons` holds those kept down, which is what
    // makes it a drag.
    QMouseEvent move(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

}  // namespace

QWidget* widgetUnder(QWidget* target, QPoint at)
{
    if (!target) return nullptr;
    QWidget* window = target->window();
    const QPoint inWindow = target->mapTo(window, at);
    if (!window->rect().contains(inWindow)) return nullptr;
    // childAt gives null where no child lies at the point, and there the window itself is what the
    // pointer touches.
    QWidget* hit = window->childAt(inWindow);
    return hit ? hit : window;
}

bool reaches(QWidget* target, QPoint at) { return pointerHitOn(target, at).widget != nullptr; }

bool hoverOn(QWidget* target, std::optional<QPoint> at)
{
    const PointerHit hit = pointerHitOn(target, at);
    if (!hit.widget) return false;
    pointerEnters(hit);
    pointerMoves(hit.widget, hit.local, Qt::NoButton);
    return true;
}

bool clickOn(QWidget* target, std::optional<QPoint> at)
{
    const PointerHit hit = pointerHitOn(target, at);
    if (!hit.widget) return false;
    pointerEnters(hit);
    QTest::mouseClick(hit.widget, Qt::LeftButton, {}, hit.local);
    return true;
}

bool secondaryClickOn(QWidget* target, std::optional<QPoint> at)
{
    const PointerHit hit = pointerHitOn(target, at);
    if (!hit.widget) return false;
    pointerEnters(hit);
    QTest::mouseClick(hit.widget, Qt::RightButton, {}, hit.local);
    return true;
}

bool doubleClickOn(QWidget* target, std::optional<QPoint> at)
{
    const PointerHit hit = pointerHitOn(target, at);
    if (!hit.widget) return false;
    pointerEnters(hit);
    // A person's double click: press, release, then the second press
    // arrives as a double click, and its release.
    QTest::mouseClick(hit.widget, Qt::LeftButton, {}, hit.local);
    QTest::mouseDClick(hit.widget, Qt::LeftButton, {}, hit.local);
    return true;
}

bool dragOn(QWidget* target, QPoint from, QPoint to, int steps)
{
    const PointerHit hit = pointerHitOn(target, from);
    if (!hit.widget) return false;
    pointerEnters(hit);
    QTest::mousePress(hit.widget, Qt::LeftButton, {}, hit.local);
    const QPointF start = hit.local;
    // `from` and `to` are in the target's coordinates, but their difference is the same in those
    // of the hit widget.
    const QPointF end = start + QPointF(to - from);
    // At least one step, which also keeps the division below from being by zero.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        // From x = 10 to x = 50 in 8 steps the moves land on 15, 20 and so on to 50, so the last
        // one is exactly at the end.
        pointerMoves(hit.widget, start + (end - start) * (double(i) / steps), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Goes to the widget that got the press, even when the end lies outside it.
    QTest::mouseRelease(hit.widget, Qt::LeftButton, {}, end.toPoint());
    return true;
}

bool wheelOn(QWidget* target, QPoint at, int notches)
{
    const PointerHit hit = pointerHitOn(target, at);
    if (!hit.widget) return false;
    pointerEnters(hit);
    const int step = notches > 0 ? 1 : -1;
    // With -3 notches, i runs 0, -1, -2 and sends three events of -120, one notch each; with 0
    // nothing is turned, yet the call succeeds.
    for (int i = 0; i != notches; i += step) {
        QWheelEvent wheel(hit.local, hit.widget->mapToGlobal(QPointF(hit.local)), QPoint(), QPoint(0, 120 * step),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(hit.widget, &wheel);
        QCoreApplication::processEvents();
    }
    return true;
}

void pressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The handle is null until the window has a native one; the key then goes straight to the
    // widget.
    QWindow* handle = window->window()->windowHandle();
    if (handle)
        QTest::keyClick(handle, key, modifiers);
    else
        QTest::keyClick(window, key, modifiers);
}

void typeText(QWidget* field, const QString& text, const QString& reading)
{
    bool latin = true;
    // One character outside ASCII, such as an accented letter, sends the whole text by the input
    // method path.
    for (const QChar c : text) latin = latin && c.unicode() < 0x80;
    if (latin && field->window()->windowHandle()) {
        // These keys go to the window, so `field` must hold the focus or another widget receives
        // them.
        for (const QChar c : text) QTest::keyClick(field->window()->windowHandle(), c.toLatin1());
        return;
    }
    if (!reading.isEmpty()) {
        QInputMethodEvent composing(reading, {});
        QApplication::sendEvent(field, &composing);
        QCoreApplication::processEvents();
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(field, &commit);
}

}  // namespace journey
