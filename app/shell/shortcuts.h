#pragma once

#include <QObject>

#include "state/app_shortcuts.h"

class AppState;
class QKeyEvent;

namespace shortcuts {

// Whether the widget holding the keyboard focus is an editable text field or
// lies inside one.
bool _typing();

}  // namespace shortcuts

// The program's one keyboard-shortcut handler. Between attach() and detach()
// it sees every key event the window system delivers to the process, before
// the focused view does and whatever view has the focus.
class ShortcutHandler : public QObject {
    Q_OBJECT

public:
    explicit ShortcutHandler(AppState& app, QObject* parent = nullptr);
    ~ShortcutHandler() override;

    void attach();
    void detach();
    bool isAttached() const { return attached_; }

protected:
    // One key press, repeat or release; true when it was handled, which keeps
    // it from the focused view.
    virtual bool _onKey(const QKeyEvent& event);

    bool eventFilter(QObject* watched, QEvent* event) override;

    AppState& app_;

private:
    bool attached_ = false;
};
