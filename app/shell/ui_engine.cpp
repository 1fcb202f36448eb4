/*
 * Starts the application inside a host widget and drives its frames.
 * EngineViewController::create() runs the entry function while its view is marked as the running
 * one, and runApp() uses that mark to find where the root widget goes. A requested frame is drawn
 * from a zero timer, either on screen or into a device that discards it, and then the engine's
 * one-time callback fires. The view holds a reference to the engine, so the engine has to outlive
 * it.
 */
#include "shell/ui_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QVBoxLayout>

#include "core/errors.h"
#include "shell/main.h"
#include "shell/unseen_frame_device.h"
#include "ui/fonts.h"

namespace {

// Set only while an entry function runs inside EngineViewController::create(); at other times it
// is null and runApp() refuses.
UiEngineView* runningView = nullptr;

}  // namespace

PluginRegistrar::PluginRegistrar(UiEngine& engine, QString pluginName)
    : engine_(engine), pluginName_(std::move(pluginName))
{}

void PluginRegistrar::registerPlugin()
{
    // Registering the same name again keeps its first position in the list.
    if (!engine_.registered_.contains(pluginName_)) engine_.registered_.append(pluginName_);
}

std::unique_ptr<UiEngine> UiEngine::create(EngineProject project)
{
    QString dir = project.assetsPath;
    if (dir.isEmpty()) return nullptr;
    // A relative folder is resolved against the program's own folder, not the working directory,
    // so the result does not depend on where the program was started.
    if (QDir::isRelativePath(dir)) dir = QDir(QCoreApplication::applicationDirPath()).filePath(dir);
    if (!QFileInfo(dir).isDir()) return nullptr;
    return std::unique_ptr<UiEngine>(new UiEngine(std::move(project), QDir::cleanPath(dir)));
}

UiEngine::UiEngine(EngineProject project, QString assetsDir)
    : project_(std::move(project)), assetsDir_(std::move(assetsDir))
{}

UiEngine::~UiEngine() = default;

PluginRegistrar& UiEngine::registrarForPlugin(const QString& pluginName)
{
    for (const auto& registrar : registrars_) {
        if (registrar->pluginName() == pluginName) return *registrar;
    }
    // Each registrar has its own heap allocation, so references handed out earlier stay valid when
    // the vector grows.
    registrars_.push_back(std::make_unique<PluginRegistrar>(*this, pluginName));
    return *registrars_.back();
}

// Holds a single callback: setting another before the next frame replaces the one still waiting.
void UiEngine::setNextFrameCallback(std::function<void()> callback) { nextFrame_ = std::move(callback); }

void UiEngine::reloadSystemFonts() { theme::reloadFonts(); }

UiEngineView::UiEngineView(UiEngine& engine) : engine_(engine)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

UiEngineView::~UiEngineView()
{
    if (runningView == this) runningView = nullptr;
}

UiEngineView* UiEngineView::running() { return runningView; }

void UiEngineView::setRootView(QWidget* root)
{
    // Without this test, passing the current root again would delete it and then add a dangling
    // pointer to the layout.
    if (root_ == root) return;
    delete root_;
    root_ = root;
    if (root_) {
        layout()->addWidget(root_);
        // A frame requested before there was a root was only noted in frameWanted_; it is
        // scheduled now.
        if (frameWanted_) scheduleFrame();
    }
}

void UiEngineView::scheduleFrame()
{
    frameWanted_ = true;
    // Several requests within one turn of the event loop share a single timer. Without a root only
    // the wish is kept, for setRootView() to act on.
    if (!root_ || frameScheduled_) return;
    frameScheduled_ = true;
    QTimer::singleShot(0, this, &UiEngineView::drawFrame);
}

void UiEngineView::drawFrame()
{
    // Cleared before painting, so a request made during the paint schedules a further frame
    // instead of being swallowed.
    frameScheduled_ = false;
    // The root may have been removed since the timer was set. frameWanted_ stays true, so the next
    // root gets its frame.
    if (!root_) return;
    frameWanted_ = false;
    if (isVisible()) {
        // repaint() paints at once, where update() would only queue it; the counter and the
        // callback below rely on the paint being over.
        repaint();
    } else {
        // The window is not shown yet: lay out and paint the whole tree, so
        // the first frame exists before anyone sees the window. The paint is
        // kept nowhere: the window's own paint puts the pixels on screen once
        // it shows, and filling a window-sized image, or recording the paint
        // (which encodes every picture drawn), first only delayed that.
        layout()->activate();
        UnseenFrameDevice frame(*this);
        render(&frame);
    }
    ++frames_;
    // The callback is taken out before it is called, so it runs once and may itself set a new one
    // for the following frame.
    if (auto callback = std::exchange(engine_.nextFrame_, nullptr)) callback();
}

std::unique_ptr<EngineViewController> EngineViewController::create(int width, int height,
                                                                   std::unique_ptr<UiEngine> engine)
{
    if (!engine) return nullptr;
    std::unique_ptr<EngineViewController> controller(new EngineViewController(std::move(engine)));
    UiEngineView* view = controller->view_;
    view->resize(width, height);

    const EngineProject& project = controller->engine_->project();
    // The earlier value is kept and put back afterwards, so an entry function that creates another
    // controller still finds its own view when it goes on.
    UiEngineView* previous = std::exchange(runningView, view);
    try {
        if (project.entrypoint)
            project.entrypoint(project.entrypointArgs);
        else
            app::main(project.entrypointArgs);
    } catch (const std::exception& error) {
        runningView = previous;
        qCritical().noquote() << "engine: the application did not start:" << errorText(error);
        return nullptr;
    }
    runningView = previous;
    // An entry function that returned without giving a root counts as a failed start; leaving here
    // destroys the controller with its view and engine.
    if (!view->rootView()) return nullptr;
    return controller;
}

// engine_ is declared before view_ and so is initialised first, which the view's reference to it
// needs.
EngineViewController::EngineViewController(std::unique_ptr<UiEngine> engine)
    : engine_(std::move(engine)), view_(new UiEngineView(*engine_))
{}

EngineViewController::~EngineViewController()
{
    // The view (and the application's root view inside it) goes first: its
    // shut-down may still use the engine.
    delete view_;
    view_ = nullptr;
    engine_.reset();
}

void EngineViewController::forceRedraw() { view_->scheduleFrame(); }

namespace app {

void runApp(QWidget* root)
{
    UiEngineView* view = UiEngineView::running();
    if (!view) {
        // runApp() takes ownership of the root even when it fails, so the caller must not touch
        // the widget after the exception.
        delete root;
        throw StateError(QStringLiteral("runApp outside the engine's entry function"));
    }
    view->setRootView(root);
}

}  // namespace app
