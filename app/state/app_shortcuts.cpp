/*
 * Holds the table of keyboard shortcuts and turns their key caps into text for display. Each entry
 * joins the activators that match a key event, a label looked up in the current language, the caps
 * to show and an action on the store. An action returns whether it handled the key. The caps are
 * stored as symbols and translated only in keysFor(), so the table itself depends on no language.
 */
#include "state/app_shortcuts.h"

#include <QKeyEvent>

#include "l10n/app_localizations.h"
#include "state/app_state.h"
#include "state/routes.h"

QString toString(ShortcutGroup group)
{
    return group == ShortcutGroup::playback ? QStringLiteral("ShortcutGroup.playback")
                                            : QStringLiteral("ShortcutGroup.ui");
}

bool KeyActivator::accepts(const QKeyEvent& event) const
{
    // Auto-repeated presses also arrive as KeyPress and match here; telling them apart is left to
    // the caller.
    if (event.type() != QEvent::KeyPress || event.key() != key) return false;
    const Qt::KeyboardModifiers mods = event.modifiers();
    // Each of the four modifiers must be exactly as stated, held or not held. Ctrl+Alt+Down
    // therefore matches mute but not volumeDown, which wants Alt released. Other modifier flags,
    // such as the keypad one, are not compared.
    return mods.testFlag(Qt::ControlModifier) == ctrl && mods.testFlag(Qt::ShiftModifier) == shift &&
           mods.testFlag(Qt::AltModifier) == alt && mods.testFlag(Qt::MetaModifier) == meta;
}

namespace shortcuts {

// The shortcuts drawn with ⌘ are matched by Qt's Ctrl modifier, with Shift and Meta required to be
// up.
KeyActivator _cmd(Qt::Key key, bool alt) { return KeyActivator{key, true, false, alt, false}; }

// Wraps an action that has no result of its own: the key counts as handled whatever the callback
// did.
bool _do(const std::function<void()>& callback)
{
    callback();
    return true;
}

namespace {

using Caps = QList<std::optional<QString>>;
using L = AppLocalizations;

// The two trailing flags in the rows below are typing, then repeat. A row ending in "false, true"
// has only repeat set, one ending in a single "true" only typing.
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
    // keysFor() recognises the three modifier symbols and SPACE by their exact text, so a change
    // to one of them here must be made there too.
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
    // The two seek rows and the two volume rows are the ones with repeat set, as their small steps
    // suit a held key. The toggles leave it off, since a held key would flip them back and forth.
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
    // Shares the Down key with volumeDown; only the Alt requirement keeps the two apart.
    t << row("mute", pb, &L::shortcutMute, {alt, cmd, down}, {_cmd(Qt::Key_Down, true)},
             [](AppState& s) { return _do([&] { s.toggleMute(); }); });
    t << row("shuffle", pb, &L::actionShuffle, {cmd, QStringLiteral("S")}, {_cmd(Qt::Key_S)},
             [](AppState& s) { return _do([&] { s.toggleShuffle(); }); });
    t << row("repeat", pb, &L::shortcutRepeat, {cmd, QStringLiteral("R")}, {_cmd(Qt::Key_R)},
             [](AppState& s) { return _do([&] { s.toggleRepeat(); }); });
    t << row("likeCurrent", pb, &L::shortcutLikeCurrent, {cmd, QStringLiteral("L")}, {_cmd(Qt::Key_L)},
             [](AppState& s) { return _do([&] { s.toggleLike(); }); });
    // One key does both: it closes the view when it is open and opens it otherwise.
    t << row("nowPlaying", ui, &L::miniOpenNowPlaying, {cmd, QStringLiteral("P")}, {_cmd(Qt::Key_P)},
             [](AppState& s) { return _do([&] { s.nowPlayingOpen() ? s.closeNowPlaying() : s.openNowPlaying(); }); });
    t << row(
        "dismiss", ui, &L::shortcutDismissOverlay, {QStringLiteral("Esc")}, {plain(Qt::Key_Escape)},
        [](AppState& s) {
            // With nothing to dismiss the action reports the key as not handled, so Esc stays
            // available to others. This is why the row does not use _do(), which would always
            // claim it.
            if (!s.nowPlayingOpen()) return false;
            s.closeNowPlaying();
            return true;
        },
        true);
    t << row(
        "search", ui, &L::navSearch, {cmd, QStringLiteral("F")}, {_cmd(Qt::Key_F)},
        [](AppState& s) {
            return _do([&] {
                // Called without asking whether the view is open, unlike in the dismiss row; the
                // settings row does the same before it changes the route.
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
            s.go(Route::settings().text());
        });
    });
    // One row covers four keys. Its action receives only the store, not the digit pressed, so it
    // selects no tab and merely reports the key as handled. The caps name the first and last
    // digit, with an empty entry between them standing for the range.
    t << row("switchTab", ui, &L::shortcutSwitchTab, {cmd, QStringLiteral("1"), std::nullopt, QStringLiteral("4")},
             {_cmd(Qt::Key_1), _cmd(Qt::Key_2), _cmd(Qt::Key_3), _cmd(Qt::Key_4)}, [](AppState&) { return true; });
    return t;
}

}  // namespace

const QList<AppShortcut>& appShortcuts()
{
    // Built at the first call and kept until the program ends, so references to its entries stay
    // valid. Labels are functions of the messages, so a change of language needs no new table.
    static const QList<AppShortcut> table = buildTable();
    return table;
}

// Gives the caps in the table's order, with the modifier symbols replaced by key names: mute's ⌥ ⌘
// ↓ becomes Alt, Ctrl, ↓, and switchTab becomes Ctrl, 1, an empty entry, 4. Arrows, letters and
// other caps pass through unchanged.
QList<std::optional<QString>> keysFor(const AppShortcut& shortcut, const AppLocalizations& messages)
{
    QList<std::optional<QString>> out;
    for (const std::optional<QString>& cap : shortcut.keyCaps) {
        // The empty entry has to be handled first, because the comparisons after it dereference
        // the cap.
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
