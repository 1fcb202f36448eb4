#pragma once

// A person's pointer on the journey's window: every action aims at a point of
// a widget as seen on screen and reaches whatever is drawn on top there, the
// way the window system would deliver it. An action fails (returns false)
// when another view covers the point, so a step never clicks through a part
// that would hide its target.

#include <QPoint>
#include <QWidget>
#include <optional>

namespace journey {

// The deepest widget the pointer reaches at a point of `target`, or null when
// the point lies outside the window.
QWidget* widgetUnder(QWidget* target, QPoint at);
// The pointer at that point reaches `target` itself or one of its children.
bool reaches(QWidget* target, QPoint at);

// The pointer enters at the point (default: the middle) and rests there.
bool hoverOn(QWidget* target, std::optional<QPoint> at = std::nullopt);
// A left click, or a double click, at the point (default: the middle).
bool clickOn(QWidget* target, std::optional<QPoint> at = std::nullopt);
bool doubleClickOn(QWidget* target, std::optional<QPoint> at = std::nullopt);
// A right click at the point (default: the middle), which opens menus.
bool secondaryClickOn(QWidget* target, std::optional<QPoint> at = std::nullopt);
// Presses at `from`, moves in `steps` steps to `to` with the button held and
// releases there; the views under `from` get the whole drag, as a grab does.
bool dragOn(QWidget* target, QPoint from, QPoint to, int steps = 8);
// Turns the wheel by whole notches at the point: positive away from the
// person (up), negative towards.
bool wheelOn(QWidget* target, QPoint at, int notches);

// A key press and release from the keyboard: the window system hands it to
// the window, which passes it on to the widget holding the focus.
void pressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Types into the focused text field: Latin text key by key through the
// window, other text the way an input method enters it (a composition of
// `reading`, when given, then the committed text).
void typeText(QWidget* field, const QString& text, const QString& reading = QString());

}  // namespace journey
