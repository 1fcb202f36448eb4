#include "win32_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "app_icon.h"
#include "backing_store_warmup.h"
#include "first_picture.h"
#include "platform/window_platform.h"
#include "window_scaling.h"

namespace runner {

namespace {

int liveCount = 0;
bool classRegistered = false;
// The class is registered without its icon: drawing the icon in every size
// and handing it to the window system takes as long as a good part of the
// start, so it waits until the first window has shown its first picture.
bool classIconPending = false;

QScreen* screenNearest(QPoint point)
{
    if (QScreen* screen = QGuiApplication::screenAt(point)) return screen;
    QScreen* nearest = QGuiApplication::primaryScreen();
    qint64 best = -1;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        const qint64 dx = point.x() < area.left()    ? area.left() - point.x()
                          : point.x() > area.right() ? point.x() - area.right()
                                                     : 0;
        const qint64 dy = point.y() < area.top()      ? area.top() - point.y()
                          : point.y() > area.bottom() ? point.y() - area.bottom()
                                                      : 0;
        const qint64 distance = dx * dx + dy * dy;
        if (best < 0 || distance < best) {
            best = distance;
            nearest = screen;
        }
    }
    return nearest;
}

}  // namespace

Win32Window::Win32Window()
{
    ++liveCount;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

Win32Window::~Win32Window()
{
    --liveCount;
    closeWindow();
}

int Win32Window::liveWindowCount() { return liveCount; }

bool Win32Window::isClassRegistered() { return classRegistered; }

bool Win32Window::open(const QString& title, QPoint origin, QSize size)
{
    closeWindow();
    if (!classRegistered) {
        // A failed registration shows as a window that cannot be created.
        platform::registerWindowClass(QIcon());
        classRegistered = true;
        classIconPending = true;
    }

    QScreen* screen = screenNearest(origin);
    const int dpi = platform::screenDpi(screen);
    const QRect physical = scaledWindowRect(origin, size, dpi);
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;

    setWindowTitle(title);
    setGeometry(toDeviceIndependent(physical, ratio));
    // The origin is the corner of the window's frame, as where a system puts
    // a new window: with a title bar above the client area it stays on the screen.
    move(geometry().topLeft());
    create();
    if (!windowHandle() || !windowHandle()->handle()) return false;
    hasWindow_ = true;
    backingStoreWarmup_ = warmUpBackingStore(this);
    if (screen) windowHandle()->setScreen(screen);
    // Qt rounds its own coordinates times the ratio; where no whole
    // coordinate of its own gives the scaled origin, place the window in
    // device pixels.
    const QPoint placed = (QPointF(geometry().topLeft()) * ratio).toPoint();
    if (placed != physical.topLeft()) platform::placeWindowInDevicePixels(this, physical.topLeft());

    applyTitleBarTheme(this);
    if (!followsColorPreference_) {
        followsColorPreference_ = true;
        platform::onColorPreferenceChanged(this, [this] {
            if (hasWindow_) applyTitleBarTheme(this);
        });
    }
    return onWindowCreated();
}

void Win32Window::closeWindow()
{
    if (closing_) return;
    closing_ = true;
    onWindowDestroyed();
    backingStoreWarmup_.waitForFinished();
    if (hasWindow_) {
        hasWindow_ = false;
        hide();
        destroy();
    }
    content_ = nullptr;
    if (liveCount == 0 && classRegistered) {
        platform::unregisterWindowClass();
        classRegistered = false;
        classIconPending = false;
    }
    closing_ = false;
}

QRect Win32Window::clientBounds() const { return contentsRect(); }

void Win32Window::attachContent(QWidget* content)
{
    content_ = content;
    if (!content) return;
    layout()->addWidget(content);
    content->setGeometry(clientBounds());
    content->setFocus();
}

bool Win32Window::reveal()
{
    const bool wasVisible = isVisible();
    backingStoreWarmup_.waitForFinished();
    showNormal();
    if (classIconPending)
        afterFirstPicture(this, [] {
            if (!classIconPending) return;
            classIconPending = false;
            platform::setWindowClassIcon(appIcon());
        });
    return wasVisible;
}

void Win32Window::applyTitleBarTheme(QWidget* window)
{
    // The answer may come after the window is shown, or after it is gone.
    platform::readLightPreference(window, [window](std::optional<bool> light) {
        if (light && window->internalWinId()) platform::setDarkTitleBar(window, !*light);
    });
}

bool Win32Window::onWindowCreated() { return true; }

void Win32Window::onWindowDestroyed() {}

void Win32Window::closeEvent(QCloseEvent* event)
{
    event->accept();
    // The window goes once the close has been handled; then, when asked, the
    // event loop ends.
    QMetaObject::invokeMethod(
        this,
        [this] {
            closeWindow();
            if (exitOnClose_) QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

void Win32Window::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && content_) content_->setFocus();
    QWidget::changeEvent(event);
}

}  // namespace runner
