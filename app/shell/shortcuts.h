#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class AppLocalizations;
class AppState;
class QKeyEvent;

enum class ShortcutGroup { playback, ui };

// "ShortcutGroup.playback", "ShortcutGroup.ui".
QString toString(ShortcutGroup group);

// One key that runs a shortcut: the trigger key and the state each of Ctrl,
// Shift, Alt and Meta must be in. Num Lock (the keypad flag) is ignored.
struct KeyActivator {
    Qt::Key key = Qt::Key_unknown;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;

    bool accepts(const QKeyEvent& event) const;
};

struct AppShortcut {
    QString id;
    ShortcutGroup group = ShortcutGroup::playback;
    std::function<QString(const AppLocalizations&)> label;
    // As shown; a null entry marks a range between its neighbours.
    QList<std::optional<QString>> keyCaps;
    QList<KeyActivator> activators;
    // True when the key event counts as handled.
    std::function<bool(AppState&)> action;
    bool allowWhileTyping = false;
    bool allowRepeat = false;
};

namespace shortcuts {

// The program's shortcuts, in the order they are tried and listed.
const QList<AppShortcut>& appShortcuts();

// The key caps made readable: the command, Alt and Shift glyphs become the
// key names and "SPACE" the space bar's name; null entries stay null.
QList<std::optional<QString>> keysFor(const AppShortcut& shortcut, const AppLocalizations& messages);

// Ctrl down, Shift and Meta up, Alt as asked.
KeyActivator _cmd(Qt::Key key, bool alt = false);

// Runs the callback; the key counts as handled.
bool _do(const std::function<void()>& callback);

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
