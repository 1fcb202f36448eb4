#include "ui/resting_pointer.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

#include "ui/tap.h"

// Where the pointer rests, in which window, and the tap targets it hovers.
class RestingPointer : public QObject {
public:
    static RestingPointer& instance()
    {
        static auto* watch = new RestingPointer;
        return *watch;
    }

    void hovered(Tap* tap, bool on)
    {
        hovered_.removeAll(nullptr);
        if (on && !hovered_.contains(tap)) hovered_ << tap;
        if (!on) hovered_.removeAll(tap);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // What the window sends on for the move it was told of is known.
        if (telling_ || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
            case QEvent::MouseMove:
                pointer_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
                window_ = widget->window();
                break;
            case QEvent::Enter: {
                // Enters that Qt makes up when widgets show or hide under the
                // pointer may place it elsewhere than the last move did: the
                // place is then unknown until the pointer moves again.
                const QPoint at = static_cast<QEnterEvent*>(event)->globalPosition().toPoint();
                if (event->spontaneous()) {
                    pointer_ = at;
                    window_ = widget->window();
                } else if (at != pointer_) {
                    window_ = nullptr;
                }
                break;
            }
            case QEvent::Leave:
                if (event->spontaneous() && widget->isWindow()) {
                    // Out of the window: what it hovers there is left.
                    leaveWindow(widget);
                    window_ = nullptr;
                } else if (!event->spontaneous() && widget->isVisible() &&
                           widget->rect().contains(widget->mapFromGlobal(pointer_))) {
                    window_ = nullptr;
                }
                break;
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                if (window_ && widget->window() == window_) schedule();
                break;
            default: break;
        }
        return false;
    }

private:
    RestingPointer() : QObject(qApp) { qApp->installEventFilter(this); }

    void schedule()
    {
        if (pending_) return;
        pending_ = true;
        QMetaObject::invokeMethod(
            this, [this] { follow(); }, Qt::QueuedConnection);
    }

    void follow()
    {
        pending_ = false;
        // A held button belongs to a press or a drag: hover stays as it is.
        if (QGuiApplication::mouseButtons() != Qt::NoButton) return;
        // Where the pointer is not known, the enter and leave events decide.
        if (!window_ || !window_->isVisible()) return;
        tellWindow();
        if (!window_) return;
        QList<Tap*> under;
        QWidget* at = window_->childAt(window_->mapFromGlobal(pointer_));
        for (QWidget* w = at; w && w != window_; w = w->parentWidget())
            if (auto* tap = qobject_cast<Tap*>(w); tap && tap->isEnabled()) under << tap;
        const QList<QPointer<Tap>> shown = hovered_;
        for (const QPointer<Tap>& tap : shown)
            if (tap && !under.contains(tap.data())) tap->setHovered(false);
        for (Tap* tap : under) tap->setHovered(true);
    }

    // The window hears a move of the pointer to where it rests: it sends the
    // leave, enter and move events to the widgets now under it, as it does
    // for a move the window system reports.
    void tellWindow()
    {
        QWindow* handle = window_->windowHandle();
        if (!handle) return;
        const QPointF global(pointer_);
        QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(global), global, Qt::NoButton, Qt::NoButton,
                         QGuiApplication::keyboardModifiers());
        telling_ = true;
        QCoreApplication::sendEvent(handle, &move);
        telling_ = false;
    }

    void leaveWindow(const QWidget* window)
    {
        const QList<QPointer<Tap>> shown = hovered_;
        for (const QPointer<Tap>& tap : shown)
            if (tap && tap->window() == window) tap->setHovered(false);
    }

    QPoint pointer_;
    QPointer<QWidget> window_;
    QList<QPointer<Tap>> hovered_;
    bool pending_ = false;
    bool telling_ = false;
};

namespace resting_pointer {

void watch() { RestingPointer::instance(); }

void hovered(Tap* tap, bool on) { RestingPointer::instance().hovered(tap, on); }

}  // namespace resting_pointer
