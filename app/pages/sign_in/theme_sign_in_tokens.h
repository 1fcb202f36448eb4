#pragma once

// The named look of the sign-in prompt layer: the barrier over the window,
// the card (as the dialog card) and the white box around the code.

#include <QColor>

#include "ui/theme_overlay_tokens.h"
#include "ui/theme_tokens.h"

namespace theme::sign_in {

inline const QColor barrier = ba(0.65);
inline constexpr QColor card = dialog_card::fill;
inline const QColor outline = dialog_card::outline;
inline const BoxShadow shadow = dialog_card::shadow;
inline constexpr double cardRadius = dialog_card::radius;
inline constexpr QColor status = colors::text2;
// The code is black on white whatever the theme, so every phone reads it.
inline constexpr QColor codeBox = colors::white;
inline constexpr QColor codeInk = colors::black;
inline constexpr QColor failedText = colors::black;
inline constexpr double codeBoxRadius = 16;
inline constexpr int entranceMs = 180;

}  // namespace theme::sign_in
