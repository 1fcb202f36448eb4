#pragma once

// The named look of the plug-in dialogs and their parts: the dialog card over
// its barrier, chips, permission rows, fields, the red text button and the
// texts of the settings dialog (see ui/theme_tokens.h).

#include <QColor>
#include <QPointF>

#include "ui/squircle.h"
#include "ui/theme_tokens.h"

namespace theme::plugin_dialog {

inline constexpr QColor fill = colors::card;
inline const QColor outline = colors::outline;
inline const BoxShadow shadow{ba(0.6), QPointF(0, 20), 48};
inline const QColor barrier = ba(0.65);
inline constexpr double radius = 24;
inline constexpr int entranceMs = 200;
inline constexpr int resizeMs = 200;
// The card keeps this much of the window's height free.
inline constexpr int windowMargin = 64;

inline constexpr QColor title = colors::text;
inline constexpr QColor subtitle = colors::text3;
inline constexpr QColor sectionLabel = colors::text2;
inline constexpr QColor rule = colors::surface2;
inline constexpr QColor hint = colors::text3;

// InfoChip.
inline const QColor chipFill = colors::softFill;
inline constexpr QColor chipLabel = colors::text2;
inline constexpr double chipRadius = 8;

// PermRow.
inline const QColor permDisc = colors::softFill;
inline constexpr QColor permIcon = colors::text;
inline constexpr QColor permTitle = colors::text;
inline constexpr QColor permDetail = colors::text3;

// FieldShell: lighter while focused.
inline const QColor fieldFill = wa(0.05);
inline const QColor fieldFocusFill = wa(0.10);
inline constexpr double fieldRadius = 12;
inline constexpr int fieldMs = timing::fillMs;

// DangerTextBtn.
inline constexpr QColor danger = colors::danger;
inline constexpr QColor dangerHover = rgba(0x1AE5484D);
inline constexpr QColor dangerRest = rgba(0x00E5484D);
inline constexpr double dangerRadius = 12;
inline constexpr int dangerMs = timing::fillMs;

// The settings dialog: field labels, help, the input, the drop-down and the account card.
inline constexpr QColor fieldLabel = colors::text2;
inline constexpr QColor help = colors::text3;
inline constexpr QColor input = colors::text;
inline constexpr QColor placeholder = colors::text3;
inline const QColor dropFill = colors::softFill;
inline const QColor dropHover = colors::softHover;
inline constexpr double dropRadius = 12;
inline const QColor accountFill = wa(0.04);
inline constexpr double accountRadius = 16;
inline const QColor avatarFill = colors::softFill;
inline constexpr QColor avatarIcon = colors::text2;
inline constexpr QColor accountName = colors::text;
inline constexpr QColor accountHint = colors::text3;
inline constexpr QColor linkHover = colors::white;

}  // namespace theme::plugin_dialog
