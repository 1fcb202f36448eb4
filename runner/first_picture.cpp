#include "first_picture.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace runner {

namespace {

// Watches the native window for its first exposure. The widget paints and
// flushes while the exposure is delivered, so work queued from here runs
// after the picture is on screen.
class ExposureWatch : public QObject {
public:
    ExposureWatch(QWindow* window, std::function<void()> work)
        : QObject(window), window_(window), work_(std::move(work))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed()) {
            window_->removeEventFilter(this);
            QMetaObject::invokeMethod(
                window_, [work = std::move(work_)] { work(); }, Qt::QueuedConnection);
            deleteLater();
        }
        return false;
    }

private:
    QWindow* window_;
    std::function<void()> work_;
};

}  // namespace

void afterFirstPicture(QWidget* window, std::function<void()> work)
{
    QWindow* handle = window->windowHandle();
    if (!handle) return;
    if (handle->isExposed())
        QMetaObject::invokeMethod(handle, std::move(work), Qt::QueuedConnection);
    else
        new ExposureWatch(handle, std::move(work));
}

}  // namespace runner
