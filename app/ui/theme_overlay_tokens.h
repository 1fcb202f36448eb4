#pragma once

// The named look of what floats over the window: hover tips, context menus,
// dialog cards and action dialogs (see ui/theme_tokens.h).

#include <QColor>
#include <QList>
#include <QPointF>

#include "ui/squircle.h"
#include "ui/theme_tokens.h"

namespace theme {

// TipPill: a dark pill above a control; translucent black without shadow over artwork.
namespace tip {
inline constexpr QColor fill = rgba(0xFF2E2E33);
inline const QColor coverFill = ba(0.75);
inline constexpr QColor label = colors::text;
inline const BoxShadow shadow{ba(0.4), QPointF(0, 6), 16};
inline constexpr double radius = 15;
inline constexpr int fadeMs = 140;
}  // namespace tip

// MenuPanel: one panel of a context menu.
namespace menu_panel {
inline constexpr QColor fill = rgba(0xFF17171A);
inline const QColor outline = colors::outline;
inline const BoxShadow shadow{ba(0.5), QPointF(0, 12), 32};
inline constexpr QColor rowHover = rgba(0xFF232327);
inline constexpr QColor label = colors::text;
inline constexpr QColor icon = colors::text2;
inline constexpr QColor danger = colors::rose;
inline constexpr QColor chevron = colors::text3;
inline constexpr QColor subtitle = colors::text2;
inline constexpr QColor divider = rgba(kDark.line);
inline constexpr double radius = 14;
inline constexpr double rowRadius = 8;
inline constexpr double coverRadius = 6;
inline constexpr int enterMs = 160;
inline constexpr int hoverMs = 80;
}  // namespace menu_panel

// The modal dialog card over its barrier.
namespace dialog_card {
inline constexpr QColor fill = colors::card;
inline const QColor outline = colors::outline;
inline const BoxShadow shadow{ba(0.6), QPointF(0, 20), 48};
inline const QColor barrier = ba(0.65);
inline constexpr QColor body = colors::text2;
inline constexpr double radius = 24;
inline constexpr int entranceMs = 180;
}  // namespace dialog_card

// The action dialog: a disc with the icon, title, message and two buttons.
namespace action_dialog {
inline constexpr QColor fill = colors::card;
inline const QColor outline = colors::outline;
inline const QList<BoxShadow> shadows{BoxShadow(ba(0.6), QPointF(0, 24), 64, -8), BoxShadow(ba(0.4), QPointF(0, 2), 8)};
inline const QColor barrier = ba(0.6);
inline const QColor disc = colors::softFill;
inline constexpr QColor dangerDisc = rgba(0x29E5484D);
inline const QColor message = wa(0.6);
inline constexpr double radius = 28;
inline constexpr int entranceMs = 200;
}  // namespace action_dialog

}  // namespace theme
