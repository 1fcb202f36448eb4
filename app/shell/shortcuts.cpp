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

#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "ui/overlay_host.h"

QString toString(ShortcutGroup group)
{
    return group == ShortcutGroup::playback ? QStringLiteral("ShortcutGroup.playback")
                                            : QStringLiteral("ShortcutGroup.ui");
}

bool KeyActivator::accepts(const QKeyEvent& event) const
{
    if (event.type() != QEvent::KeyPress || event.key() != key) return false;
    const Qt::KeyboardModifiers mods = event.modifiers();
    return mods.testFlag(Qt::ControlModifier) == ctrl && mods.testFlag(Qt::ShiftModifier) == shift &&
           mods.testFlag(Qt::AltModifier) == alt && mods.testFlag(Qt::MetaModifier) == meta;
}

namespace shortcuts {

KeyActivator _cmd(Qt::Key key, bool alt) { return KeyActivator{key, true, false, alt, false}; }

bool _do(const std::function<void()>& callback)
{
    callback();
    return true;
}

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

namespace {

using Caps = QList<std::optional<QString>>;
using L = AppLocalizations;

AppShortcut row(QString id, ShortcutGroup group, std::function<QString(const L&)> label, Caps caps,
                QList<KeyActivator> activators, std::function<bool(AppState&)> action, bool typing = false,
                bool repeat = false)
{
    return AppShortcut{
        std::move(id), group, std::move(label), std::move(caps), std::move(activators), std::move(action),
        typing,        repeat};
}

KeyActivator plain(Qt::Key key) { return KeyActivator{key, false, false, false, false}; }
KeyActivator shifted(Qt::Key key) { return KeyActivator{key, false, true, false, false}; }

QList<AppShortcut> buildTable()
{
    const QString cmd = QStringLiteral("⌘");
    const QString alt = QStringLiteral("⌥");
    const QString shift = QStringLiteral("⇧");
    const QString right = QStringLiteral("→");
    const QString left = QStringLiteral("←");
    const QString up = QStringLiteral("↑");
    const QString down = QStringLiteral("↓");
    const auto pb = ShortcutGroup::playback;
    const auto ui = ShortcutGroup::ui;
    QList<AppShortcut> t;
    t << row("playPause", pb, &L::shortcutPlayPause, {QStringLiteral("SPACE")}, {plain(Qt::Key_Space)},
             [](AppState& s) { return _do([&] { s.togglePlay(); }); });
    t << row("next", pb, &L::actionNext, {cmd, right}, {_cmd(Qt::Key_Right)},
             [](AppState& s) { return _do([&] { s.next(); }); });
    t << row("prev", pb, &L::actionPrev, {cmd, left}, {_cmd(Qt::Key_Left)},
             [](AppState& s) { return _do([&] { s.prev(); }); });
    t << row(
        "seekForward", pb, &L::shortcutSeekForward, {shift, right}, {shifted(Qt::Key_Right)},
        [](AppState& s) { return _do([&] { s.seekBy(5); }); }, false, true);
    t << row(
        "seekBackward", pb, &L::shortcutSeekBackward, {shift, left}, {shifted(Qt::Key_Left)},
        [](AppState& s) { return _do([&] { s.seekBy(-5); }); }, false, true);
    t << row(
        "volumeUp", pb, &L::shortcutVolumeUp, {cmd, up}, {_cmd(Qt::Key_Up)},
        [](AppState& s) { return _do([&] { s.volumeBy(0.1); }); }, false, true);
    t << row(
        "volumeDown", pb, &L::shortcutVolumeDown, {cmd, down}, {_cmd(Qt::Key_Down)},
        [](AppState& s) { return _do([&] { s.volumeBy(-0.1); }); }, false, true);
    t << row("mute", pb, &L::shortcutMute, {alt, cmd, down}, {_cmd(Qt::Key_Down, true)},
             [](AppState& s) { return _do([&] { s.toggleMute(); }); });
    t << row("shuffle", pb, &L::actionShuffle, {cmd, QStringLiteral("S")}, {_cmd(Qt::Key_S)},
             [](AppState& s) { return _do([&] { s.toggleShuffle(); }); });
    t << row("repeat", pb, &L::shortcutRepeat, {cmd, QStringLiteral("R")}, {_cmd(Qt::Key_R)},
             [](AppState& s) { return _do([&] { s.toggleRepeat(); }); });
    t << row("likeCurrent", pb, &L::shortcutLikeCurrent, {cmd, QStringLiteral("L")}, {_cmd(Qt::Key_L)},
             [](AppState& s) { return _do([&] { s.toggleLike(); }); });
    t << row("nowPlaying", ui, &L::miniOpenNowPlaying, {cmd, QStringLiteral("P")}, {_cmd(Qt::Key_P)},
             [](AppState& s) { return _do([&] { s.nowPlayingOpen() ? s.closeNowPlaying() : s.openNowPlaying(); }); });
    t << row(
        "dismiss", ui, &L::shortcutDismissOverlay, {QStringLiteral("Esc")}, {plain(Qt::Key_Escape)},
        [](AppState& s) {
            if (!s.nowPlayingOpen()) return false;
            s.closeNowPlaying();
            return true;
        },
        true);
    t << row(
        "search", ui, &L::navSearch, {cmd, QStringLiteral("F")}, {_cmd(Qt::Key_F)},
        [](AppState& s) {
            return _do([&] {
                s.closeNowPlaying();
                s.focusSearch();
            });
        },
        true);
    t << row("back", ui, &L::shortcutBack, {cmd, QStringLiteral("[")}, {_cmd(Qt::Key_BracketLeft)},
             [](AppState& s) { return _do([&] { s.back(); }); });
    t << row("forward", ui, &L::shortcutForward, {cmd, QStringLiteral("]")}, {_cmd(Qt::Key_BracketRight)},
             [](AppState& s) { return _do([&] { s.forward(); }); });
    t << row("settings", ui, &L::navSettings, {cmd, QStringLiteral(",")}, {_cmd(Qt::Key_Comma)}, [](AppState& s) {
        return _do([&] {
            s.closeNowPlaying();
            s.go(QStringLiteral("/settings"));
        });
    });
    t << row("switchTab", ui, &L::shortcutSwitchTab, {cmd, QStringLiteral("1"), std::nullopt, QStringLiteral("4")},
             {_cmd(Qt::Key_1), _cmd(Qt::Key_2), _cmd(Qt::Key_3), _cmd(Qt::Key_4)}, [](AppState&) { return true; });
    return t;
}

}  // namespace

const QList<AppShortcut>& appShortcuts()
{
    static const QList<AppShortcut> table = buildTable();
    return table;
}

QList<std::optional<QString>> keysFor(const AppShortcut& shortcut, const AppLocalizations& messages)
{
    QList<std::optional<QString>> out;
    for (const std::optional<QString>& cap : shortcut.keyCaps) {
        if (!cap)
            out << std::nullopt;
        else if (*cap == QStringLiteral("SPACE"))
            out << messages.shortcutSpaceKey();
        else if (*cap == QStringLiteral("⌘"))
            out << QStringLiteral("Ctrl");
        else if (*cap == QStringLiteral("⌥"))
            out << QStringLiteral("Alt");
        else if (*cap == QStringLiteral("⇧"))
            out << QStringLiteral("Shift");
        else
            out << cap;
    }
    return out;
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
            if (event.isAutoRepeat() && !shortcut.allowRepeat) return true;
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
