/*
 * Recognises drags and double clicks from outside the normal widget delivery. The strip is
 * transparent to the mouse, so it filters the events of the top-level QWindow instead. A left
 * press it may take is remembered, the first move far enough from it sends the drag request, and a
 * release forgets it. The filter returns false, so the events still go on to the controls.
 */
#include "shell/drag_window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

#include "shell/window_channel.h"

namespace {

// Whether `widget` is stacked above `strip`: at the first parent they share,
// the branch that holds the widget comes later among the children (Qt paints
// and hits later children on top).
bool stackedAbove(const QWidget* widget, const QWidget* strip)
{
    // Climbs from the strip until a parent also holds the widget. With the strip in child 1 of a
    // panel and a button inside child 3, the branch is child 3, and 3 > 1 puts the button above.
    for (const QWidget* below = strip; below; below = below->parentWidget()) {
        const QWidget* parent = below->parentWidget();
        if (!parent) return false;
        const QWidget* branch = widget;
        while (branch && branch->parentWidget() != parent) branch = branch->parentWidget();
        if (!branch) continue;
        // The widget is the strip, lies inside it or contains it; a parent is painted beneath its
        // children.
        if (branch == below) return false;
        const QObjectList& siblings = parent->children();
        return siblings.indexOf(branch) > siblings.indexOf(below);
    }
    return false;
}

}  // namespace

DragWindow::DragWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("drag_window"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

DragWindow::~DragWindow()
{
    if (watched_) watched_->removeEventFilter(this);
}

bool DragWindow::event(QEvent* event)
{
    // A window has no QWindow handle until it is created natively, so the lookup waits for the
    // show; a new parent may bring another window.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) watchWindow();
    return QWidget::event(event);
}

void DragWindow::watchWindow()
{
    QWindow* handle = window()->windowHandle();
    if (handle == watched_) return;
    if (watched_) watched_->removeEventFilter(this);
    watched_ = handle;
    if (watched_) watched_->installEventFilter(this);
}

bool DragWindow::takes(QPoint windowPos) const
{
    if (!isVisible()) return false;
    const QRect area(mapTo(window(), QPoint(0, 0)), size());
    if (!area.contains(windowPos)) return false;
    // childAt() passes over widgets transparent to the mouse, so it finds the control under or
    // over the strip. Only one stacked above keeps the press from the strip.
    const QWidget* hit = window()->childAt(windowPos);
    return !hit || hit == this || !stackedAbove(hit, this);
}

bool DragWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != watched_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            // A press of another button also drops the remembered one, so that no drag starts from
            // it.
            pressedAt_.reset();
            dragging_ = false;
            if (mouse->button() == Qt::LeftButton && takes(at)) pressedAt_ = at;
            break;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!pressedAt_ || dragging_ || !(mouse->buttons() & Qt::LeftButton)) break;
            // With a drag distance of 10, a move by 6 across and 4 down adds up to 10 and starts
            // the drag; 5 and 4 do not.
            if ((mouse->position().toPoint() - *pressedAt_).manhattanLength() < QApplication::startDragDistance())
                break;
            dragging_ = true;
            window_channel::invokeQuietly(kStartDrag);
            break;
        }
        case QEvent::MouseButtonRelease:
            pressedAt_.reset();
            dragging_ = false;
            break;
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && takes(mouse->position().toPoint()))
                window_channel::invokeQuietly(kZoom);
            break;
        }
        default: break;
    }
    return false;
}
