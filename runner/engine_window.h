#pragma once

#include <memory>

#include "platform/font_change_watcher.h"
#include "shell/ui_engine.h"
#include "win32_window.h"

namespace runner {

// The program's main window: while it is created it starts the
// user-interface engine with the project, registers the native plug-ins,
// embeds the engine's view, and shows itself once the view has drawn its
// first frame. It reloads the engine's fonts when the system's fonts
// change. It cannot be made smaller than 1280 × 800 logical pixels
// scaled to its monitor.
class EngineWindow : public Win32Window {
    Q_OBJECT

public:
    explicit EngineWindow(EngineProject project);
    ~EngineWindow() override;

    // Null until the window is created and again after it is torn down.
    EngineViewController* controller() const { return controller_.get(); }

protected:
    bool onWindowCreated() override;
    void onWindowDestroyed() override;

private:
    void applyMinimumSize();

    EngineProject project_;
    std::unique_ptr<EngineViewController> controller_;
    // Installed or removed fonts make the engine reload its fonts.
    platform::FontChangeWatcher fonts_;
};

// Registers the native plug-ins with `engine`, in their fixed order.
void attachNativePlugins(UiEngine& engine);

}  // namespace runner
