/*
 * Runs the app's keyboard shortcuts from one event filter on the application object, active
 * between attach() and detach(). eventFilter() takes key events at the window, leaves Escape to an
 * open overlay and gives the rest to _onKey(). A true result consumes the key; false lets it
 * travel on to the focused widget.
 */
#include "shell/shortcuts.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>

#include "state/app_state.h"
#include "ui/overlay_host.h"

namespace shortcuts {

// Climbs from the focused widget, as focus may sit on a child of the field. The nearest field
// decides, and a read-only one does not count as typing.
bool _typing()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto* line = qobject_cast<QLineEdit*>(w)) return !line->isReadOnly();
        if (auto* text = qobject_cast<QTextEdit*>(w)) return !text->isReadOnly();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return !plain->isReadOnly();
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) return !spin->isReadOnly();
        if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->isEditable();
    }
    return false;
}

}  // namespace shortcuts

ShortcutHandler::ShortcutHandler(AppState& app, QObject* parent) : QObject(parent), app_(app) {}

ShortcutHandler::~ShortcutHandler() { detach(); }

void ShortcutHandler::attach()
{
    if (attached_ || !QCoreApplication::instance()) return;
    QCoreApplication::instance()->installEventFilter(this);
    attached_ = true;
}

void ShortcutHandler::detach()
{
    if (!attached_) return;
    // The application object may already be gone when the handler is destroyed.
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    attached_ = false;
}

bool ShortcutHandler::_onKey(const QKeyEvent& event)
{
    if (event.type() != QEvent::KeyPress) return false;
    const bool typing = shortcuts::_typing();
    for (const AppShortcut& shortcut : shortcuts::appShortcuts()) {
        if (typing && !shortcut.allowWhileTyping) continue;
        for (const KeyActivator& activator : shortcut.activators) {
            if (!activator.accepts(event)) continue;
            // A held key is consumed without acting again, so its repeats do not reach the focused
            // widget.
            if (event.isAutoRepeat() && !shortcut.allowRepeat) return true;
            // The digit counts visible tabs, not tab ids: with tabs {0, 2}, key 2 gives i = 1 and
            // opens tab 2. Key 4 then opens nothing but is still consumed.
            if (activator.key >= Qt::Key_1 && activator.key <= Qt::Key_4) {
                const int i = activator.key - Qt::Key_1;
                const QList<int> tabs = app_.visibleTabs();
                if (i < tabs.size()) {
                    app_.closeNowPlaying();
                    app_.goTab(tabs[i]);
                }
                return true;
            }
            return shortcut.action(app_);
        }
    }
    return false;
}

namespace {

// Escape belongs to the topmost overlay of the window first.
bool overlayTakesEscape(QObject* window)
{
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        // The filter sees the native window, so the widget is found through its window handle.
        if (top->windowHandle() != window) continue;
        const auto hosts = top->findChildren<OverlayHost*>();
        for (OverlayHost* host : hosts)
            if (host->takesEscape()) return true;
    }
    return false;
}

}  // namespace

bool ShortcutHandler::eventFilter(QObject* watched, QEvent* event)
{
    // A key event from the window system reaches its window first and is then
    // passed on to the focused widget; taking it at the window sees each key
    // once, before any view.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWindowType()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && overlayTakesEscape(watched)) return false;
        return _onKey(*key);
    }
    return QObject::eventFilter(watched, event);
}
