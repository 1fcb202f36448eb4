#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

// The user-interface engine the runner starts: it runs the application's
// entry function, hosts the view tree the entry function hands to runApp, and
// tells the runner when that tree has drawn its first frame. The runner knows
// only this interface, never the application's own classes.

// What the runner describes to the engine.
struct EngineProject {
    // The engine's asset folder. A relative path is taken from the program's
    // folder; the engine does not start without it.
    QString assetsPath;
    // The application's entry function; empty runs app::main.
    std::function<void(const QList<QByteArray>&)> entrypoint;
    // The program's arguments after its own path, as UTF-8.
    QList<QByteArray> entrypointArgs;
};

class UiEngine;

// What a native plug-in receives to register itself with the engine.
class PluginRegistrar {
public:
    PluginRegistrar(UiEngine& engine, QString pluginName);
    const QString& pluginName() const { return pluginName_; }
    // Records the plug-in as available in this engine.
    void registerPlugin();

private:
    UiEngine& engine_;
    QString pluginName_;
};

class UiEngine : public QObject {
    Q_OBJECT

public:
    // Null when the project cannot start an engine.
    static std::unique_ptr<UiEngine> create(EngineProject project);
    ~UiEngine() override;

    const EngineProject& project() const { return project_; }
    // The resolved asset folder.
    const QString& assetsDir() const { return assetsDir_; }

    // The registrar for one native plug-in, made on first use.
    PluginRegistrar& registrarForPlugin(const QString& pluginName);
    // Plug-in names in the order they registered.
    const QStringList& registeredPlugins() const { return registered_; }

    // Called once, after the next frame of the view tree is drawn.
    void setNextFrameCallback(std::function<void()> callback);

    // Picks up installed or removed system fonts and redraws.
    void reloadSystemFonts();

private:
    friend class PluginRegistrar;
    friend class UiEngineView;
    UiEngine(EngineProject project, QString assetsDir);

    EngineProject project_;
    QString assetsDir_;
    std::vector<std::unique_ptr<PluginRegistrar>> registrars_;
    QStringList registered_;
    std::function<void()> nextFrame_;
};

// The engine's view: the widget that holds the application's root view.
class UiEngineView : public QWidget {
    Q_OBJECT

public:
    explicit UiEngineView(UiEngine& engine);
    ~UiEngineView() override;

    UiEngine& engine() const { return engine_; }
    // The root view handed to runApp; null before.
    QWidget* rootView() const { return root_; }
    // Frames drawn so far.
    int framesDrawn() const { return frames_; }

    // Asks for a frame: the view tree is laid out and painted (off screen while
    // the window is still hidden) on the next turn of the event loop. Without a
    // root view the frame waits for runApp.
    void scheduleFrame();

    // Puts the root view in place; replaces an earlier one.
    void setRootView(QWidget* root);

    // The view whose entry function is running, for runApp.
    static UiEngineView* running();

private:
    void drawFrame();

    UiEngine& engine_;
    QWidget* root_ = nullptr;
    bool frameScheduled_ = false;
    bool frameWanted_ = false;
    int frames_ = 0;
};

// Owns the engine and its view: made at the window's client size, runs the
// application's entry function, and shuts both down when destroyed.
class EngineViewController {
public:
    // Takes the engine over. Null when no engine was given, when the entry
    // function throws or when it leaves no root view.
    static std::unique_ptr<EngineViewController> create(int width, int height, std::unique_ptr<UiEngine> engine);
    ~EngineViewController();
    EngineViewController(const EngineViewController&) = delete;
    EngineViewController& operator=(const EngineViewController&) = delete;

    UiEngine* engine() const { return engine_.get(); }
    UiEngineView* view() const { return view_; }
    // Starts a frame now.
    void forceRedraw();

private:
    explicit EngineViewController(std::unique_ptr<UiEngine> engine);

    std::unique_ptr<UiEngine> engine_;
    UiEngineView* view_ = nullptr;  // owned; may be parented to the window
};

namespace app {

// Makes `root` the root view of the running engine (the entry function's last
// step). Throws StateError outside an engine's entry function.
void runApp(QWidget* root);

}  // namespace app
