/*
 * Ties an engine controller's life to the native window. Opening the window builds the controller,
 * registers the plug-ins before the view is embedded, and leaves the showing to the next-frame
 * callback. Teardown drops the controller again, so the font handler tests for null first.
 */
#include "engine_window.h"

#include <QPointer>
#include <QScreen>
#include <QWindow>

#include "platform/window_platform.h"
#include "shell/native_plugins.h"
#include "window_scaling.h"

namespace runner {

EngineWindow::EngineWindow(EngineProject project) : project_(std::move(project))
{
    connect(&fonts_, &platform::FontChangeWatcher::fontsChanged, this, [this] {
        if (controller_) controller_->engine()->reloadSystemFonts();
    });
}

// Reset here because the base destructor's closeWindow() can no longer reach this class's
// onWindowDestroyed(): virtual calls made there stop at the base.
EngineWindow::~EngineWindow() { controller_.reset(); }

bool EngineWindow::onWindowCreated()
{
    if (!Win32Window::onWindowCreated()) return false;
    const QRect bounds = clientBounds();

    // The earlier application shuts down before the new one starts.
    controller_.reset();
    controller_ = EngineViewController::create(bounds.width(), bounds.height(), UiEngine::create(project_));
    if (!controller_) return false;

    attachNativePlugins(*controller_->engine());
    attachContent(controller_->view());

    applyMinimumSize();
    connect(windowHandle(), &QWindow::screenChanged, this, &EngineWindow::applyMinimumSize);

    // The callback is held by the engine, so it checks that the window still exists.
    QPointer<EngineWindow> self(this);
    controller_->engine()->setNextFrameCallback([self] {
        if (self) self->reveal();
    });
    controller_->forceRedraw();
    return true;
}

void EngineWindow::onWindowDestroyed() { controller_.reset(); }

void EngineWindow::applyMinimumSize()
{
    QScreen* screen = windowHandle() ? windowHandle()->screen() : nullptr;
    // At 144 dpi the minimum is 1920 × 1200 physical pixels; a ratio of 1.5 turns that back into
    // 1280 × 800 for Qt.
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    setMinimumSize(toDeviceIndependent(minimumTrackSize(platform::screenDpi(screen)), ratio));
}

void attachNativePlugins(UiEngine& engine)
{
    platform::registerAutoUpdaterPlugin(engine.registrarForPlugin(QLatin1String(platform::kAutoUpdaterPlugin)));
    platform::registerFolderPickerPlugin(engine.registrarForPlugin(QLatin1String(platform::kFolderPickerPlugin)));
    platform::registerMediaPlayerLibsPlugin(engine.registrarForPlugin(QLatin1String(platform::kMediaPlayerLibsPlugin)));
}

}  // namespace runner
