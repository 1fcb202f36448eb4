#pragma once

#include <QList>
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

}  // namespace shortcuts
