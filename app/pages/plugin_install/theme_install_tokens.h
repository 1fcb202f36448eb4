#pragma once

// The named look of the plug-in install dialog (see ui/theme_tokens.h; the
// card, chips, rows and fields are the plug-in dialogs' own).

#include <QColor>

#include "ui/theme_tokens.h"

namespace theme::plugin_install {

inline constexpr int stepMs = 160;

// The link step.
inline const QColor disc = colors::softFill;
inline constexpr QColor discIcon = colors::text;
inline constexpr QColor title = colors::text;
inline constexpr QColor prompt = colors::text3;
inline constexpr QColor input = colors::text;
inline constexpr QColor placeholder = colors::text3;
inline constexpr QColor clear = colors::text3;
inline constexpr QColor clearHover = colors::text;
inline constexpr QColor error = colors::danger;
inline const QColor hint = wa(0.40);
inline constexpr QColor link = colors::text3;
inline constexpr QColor linkHover = colors::text;

// The review step.
inline const QColor sourceFill = wa(0.08);
inline constexpr QColor sourceIcon = colors::text2;
inline constexpr QColor sourceLabel = colors::text;
inline constexpr QColor sourceLine = colors::text3;
inline constexpr QColor description = colors::text3;
inline constexpr QColor blocked = colors::danger;
inline constexpr QColor caution = rgba(0xFFF5B14C);
inline constexpr QColor note = colors::text3;

}  // namespace theme::plugin_install
