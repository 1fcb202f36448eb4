#pragma once

// A journey's program: a fresh support folder, the real root view in a
// top-level window of a person's size, shown and exposed, and its end the way
// a person ends it (the window's close), after which nothing of it is left.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "state/app_state.h"
#include "support/temp_env.h"

class Melvanto;
class Shell;

namespace journey {

inline constexpr int kWindowWidth = 1280;
inline constexpr int kWindowHeight = 800;
// How long a step waits for what a person waits for: long, since the suite
// runs everything at once on a busy machine (only a failing wait takes it).
inline constexpr int kStepWaitMs = 20000;

// The top-level window. Like the program's own window, a close hides it and
// then deletes the root view inside it (the root's disposal shuts the
// program's work down).
class JourneyFrame : public QWidget {
public:
    JourneyFrame();
    void setRoot(Melvanto* root);
    Melvanto* root() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<Melvanto> root_;
};

class JourneyWindow {
public:
    // A fresh home with its log open and libmpv's output muted; the window
    // opens with open(), so files may be put in the home first.
    JourneyWindow();
    ~JourneyWindow();
    JourneyWindow(const JourneyWindow&) = delete;
    JourneyWindow& operator=(const JourneyWindow&) = delete;

    const TempHome& home() const { return home_; }

    // Builds the root view in the window, shows it and waits until it is
    // exposed and active; false when it did not show.
    bool open(AppStateOptions options = {});

    QWidget* window() const { return frame_.get(); }
    // Null once the window was closed.
    Melvanto* root() const;
    // Read-only use: what the screen should say. Steps go through widgets.
    AppState& app() const;
    // The shell inside the root view, and the page it shows now.
    Shell* shell() const;
    QWidget* currentPage() const;
    // The current page as a T, or null while another page shows.
    template <typename T>
    T* page() const
    {
        return qobject_cast<T*>(currentPage());
    }

    // Closes the window as a person does and waits until the root view is
    // gone and no plug-in worker process is left; false if either stays.
    bool closeAndWait(int timeoutMs = 30000);

    // The program's log so far (app.log in the home's support folder).
    QString logText() const;
    // Its error lines (level E).
    QStringList logErrors() const;

private:
    TempHome home_;
    ScopedEnv audioOutput_;
    std::unique_ptr<JourneyFrame> frame_;
    bool stateGone_ = false;
};

// Finds the first visible widget of type T below `root` whose `pick` answers
// true, or null.
template <typename T, typename Pick>
T* findShown(QWidget* root, Pick pick)
{
    if (!root) return nullptr;
    for (T* widget : root->findChildren<T*>()) {
        if (widget->isVisible() && pick(widget)) return widget;
    }
    return nullptr;
}

}  // namespace journey
