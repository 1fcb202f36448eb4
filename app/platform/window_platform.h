#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <functional>
#include <optional>

class QScreen;
class QWidget;

// What the main window takes from the operating system beyond Qt: the
// process's console and COM apartment, the window class, the monitor's
// resolution, the user's light or dark preference and the title bar that
// follows it.
namespace platform {

// Joins the console of the process that started the program. A Linux program
// already shares its parent's terminal, so there is nothing to do.
void attachParentConsole();

// COM for an apartment-threaded main thread; Linux has no COM.
void initializeCom();
void uninitializeCom();

// The window class every top-level window of the program shares; its icon is
// the windows' icon. Registering an already registered class does no harm.
bool registerWindowClass(const QIcon& icon);
void unregisterWindowClass();
// Gives the registered class, and so every window of it, `icon`.
void setWindowClassIcon(const QIcon& icon);

// Dots per inch of a screen, 96 meaning 100 %.
int screenDpi(const QScreen* screen);

// Asks whether the user prefers light applications, without waiting for the
// answer: `callback` gets true for light, false for dark, none when the
// desktop does not say (no setting service running, no preference, no answer
// in time), always on the main loop and once, unless `context` is gone by
// then. On Linux this is the desktop portal's colour-scheme setting; a portal
// that is not running is not started just to ask.
void readLightPreference(QObject* context, std::function<void(std::optional<bool>)> callback);

// The colour-scheme setting's value (0 no preference, 1 dark, 2 light) as a
// light preference.
std::optional<bool> lightPreferenceFromColorScheme(uint colorScheme);

// Asks the window manager for a dark or a light title bar. On X11 this is the
// window's _GTK_THEME_VARIANT property; elsewhere nothing happens.
void setDarkTitleBar(QWidget* window, bool dark);

// Moves a created top-level window so that its top-left corner lies at
// `position` in the screen's device pixels. Qt places windows in its own
// device-independent pixels, which at some scale factors cannot reach every
// device pixel (at 125 %, 10 lands on 12.5, shown at 13). On X11 the window
// is moved directly; elsewhere nothing happens.
void placeWindowInDevicePixels(QWidget* window, QPoint position);

// Calls `callback` on the main loop whenever the desktop's colour preference
// changes, for as long as `context` lives.
void onColorPreferenceChanged(QObject* context, std::function<void()> callback);

}  // namespace platform
