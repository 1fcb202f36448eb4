#pragma once

// The named look of the controls: every colour, corner radius and animation
// duration a control of app/ui draws with, grouped per control. Palette
// colours name the dark palette's entry; the others are the design's own.
// Overlays (tips, menus, dialogs) are in ui/theme_overlay_tokens.h, the
// player bar in ui/theme_player_tokens.h. Layout sizes stay with the controls.

#include <QColor>

#include "ui/theme.h"

namespace theme {

// An 0xAARRGGBB value as a colour, also in constant expressions.
constexpr QColor rgba(QRgb value) { return QColor(qRed(value), qGreen(value), qBlue(value), qAlpha(value)); }

// The colour at another alpha (0..1).
inline QColor withAlpha(QColor color, float alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// Colours several controls share.
namespace colors {
inline constexpr QColor text = rgba(kDark.text);
inline constexpr QColor text2 = rgba(kDark.text2);
inline constexpr QColor text3 = rgba(kDark.text3);
// Labels and icons on light fills.
inline constexpr QColor ink = rgba(kDark.bg);
inline constexpr QColor surface = rgba(kDark.surface);
inline constexpr QColor surface2 = rgba(kDark.surface2);
inline constexpr QColor surface3 = rgba(kDark.surface3);
inline constexpr QColor white = rgba(0xFFFFFFFF);
inline constexpr QColor black = rgba(0xFF000000);
// Nothing: cleared buffers and faces that are not drawn.
inline constexpr QColor clear = rgba(0x00000000);
// Liked hearts and destructive menu rows.
inline constexpr QColor rose = rgba(0xFFFF5C7A);
inline constexpr QColor danger = rgba(0xFFE5484D);
// The card of dialogs.
inline constexpr QColor card = rgba(0xFF1C1C1F);
// White over the dark background: the soft faces of buttons, pills and fields.
inline const QColor softFill = wa(0.08);
inline const QColor softHover = wa(0.12);
inline const QColor softPressed = wa(0.04);
// The one-pixel outline of cards and panels and the hairlines under rows.
inline const QColor outline = wa(0.08);
}  // namespace colors

// Durations several controls share.
namespace timing {
// A face's fill or label colour following hover, press and selection.
inline constexpr int fillMs = 120;
// The press spring (PressScale): shrinking while pressed, springing back on release.
inline constexpr int pressMs = 220;
inline constexpr double pressBounce = 0.3;
}  // namespace timing

// Btn and IconBtn: one colour set per kind and form (buttons::_btnColors).
namespace button {
inline constexpr int fillMs = timing::fillMs;
inline constexpr double disabledOpacity = 0.4;
inline constexpr QColor dangerFill = colors::danger;
inline constexpr QColor dangerHoverFill = rgba(0xFFEC5D62);
inline constexpr QColor dangerPressedFill = rgba(0xFFCE3F44);
inline constexpr QColor dangerForeground = colors::white;
inline constexpr QColor primaryFill = colors::text;
inline constexpr QColor primaryHoverFill = colors::white;
inline constexpr QColor primaryPressedFill = rgba(0xFFE4E4E7);
inline constexpr QColor primaryForeground = colors::ink;
// Over a light cover.
inline constexpr QColor primaryLightFill = colors::ink;
inline constexpr QColor primaryLightHoverFill = colors::surface2;
inline constexpr QColor primaryLightPressedFill = colors::surface3;
inline constexpr QColor primaryLightForeground = colors::white;
inline const QColor secondaryFill = colors::softFill;
inline const QColor secondaryHoverFill = colors::softHover;
inline const QColor secondaryPressedFill = colors::softPressed;
inline constexpr QColor secondaryForeground = colors::text;
inline const QColor secondaryLightFill = ba(0.08);
inline const QColor secondaryLightHoverFill = ba(0.12);
inline const QColor secondaryLightPressedFill = ba(0.04);
inline constexpr QColor secondaryLightForeground = colors::ink;
}  // namespace button

// RoundBtn: a translucent circle whose icon springs in.
namespace round_btn {
inline const QColor fill = colors::softFill;
inline const QColor hoverFill = colors::softHover;
inline const QColor pressedFill = colors::softPressed;
inline constexpr QColor likedIcon = colors::rose;
inline constexpr int fillMs = timing::fillMs;
inline constexpr int enterMs = 380;
inline constexpr double enterBounce = 0.3;
}  // namespace round_btn

// UiTag: the chip of category lists and search words.
namespace tag {
inline const QColor fill = colors::softFill;
inline const QColor hoverFill = wa(0.20);
inline constexpr QColor selectedFill = colors::text;
inline constexpr QColor label = colors::text;
inline constexpr QColor selectedLabel = colors::ink;
inline constexpr double radius = 14;
inline constexpr int fillMs = timing::fillMs;
}  // namespace tag

// UiBadge: a small label; the accent form is filled with the accent colour.
namespace badge {
inline const QColor fill = wa(0.12);
inline const QColor label = wa(0.8);
inline constexpr QColor accentLabel = colors::ink;
inline constexpr double radius = 6;
}  // namespace badge

// CoverPill: the selectable pill of the cover-flow tab row.
namespace cover_pill {
inline const QColor fill = colors::softFill;
inline const QColor hoverFill = colors::softHover;
inline const QColor pressedFill = colors::softPressed;
inline constexpr QColor selectedFill = colors::text;
inline constexpr QColor label = colors::text;
inline constexpr QColor selectedLabel = colors::ink;
inline const QColor count = wa(0.5);
inline const QColor selectedCount = ba(0.5);
inline constexpr double radius = 20;
inline constexpr int fillMs = 160;
}  // namespace cover_pill

// TextTab: a label over an underline that shows while selected.
namespace text_tab {
inline constexpr QColor label = colors::text3;
inline constexpr QColor hoverLabel = colors::text2;
inline constexpr QColor selectedLabel = colors::text;
inline constexpr QColor underline = colors::text;
inline constexpr double underlineRadius = 1;
inline constexpr int labelMs = timing::fillMs;
inline constexpr int underlineMs = 150;
}  // namespace text_tab

// LineTab: a 20 px label with a count, a bar under the selected one.
namespace line_tab {
inline constexpr QColor label = colors::text3;
inline constexpr QColor hoverLabel = colors::text2;
inline constexpr QColor selectedLabel = colors::text;
inline constexpr QColor count = colors::text3;
inline constexpr QColor selectedCount = colors::text2;
inline constexpr QColor bar = colors::text;
// Along the bottom of an underlined row.
inline const QColor hairline = colors::outline;
inline constexpr int labelMs = timing::fillMs;
inline constexpr int barMs = 150;
}  // namespace line_tab

// SectionLink: the "All" link of a section title.
namespace section_link {
inline constexpr QColor label = colors::text2;
inline constexpr QColor hoverLabel = colors::text;
inline constexpr int labelMs = timing::fillMs;
}  // namespace section_link

// Toggle: the on/off switch; the on track is the accent colour.
namespace toggle {
inline constexpr QColor track = colors::surface2;
inline constexpr QColor knob = colors::text2;
inline constexpr QColor onKnob = colors::ink;
inline constexpr double trackRadius = 13;
inline constexpr double knobRadius = 10;
inline constexpr int moveMs = 320;
inline constexpr double moveBounce = 0.2;
inline constexpr int knobMs = timing::fillMs;
}  // namespace toggle

// Spinner: an arc that fades in and turns.
namespace spinner {
inline const QColor arc = withAlpha(colors::text, 0.6f);
inline constexpr int fadeMs = 200;
inline constexpr int turnMs = 900;
}  // namespace spinner

// SearchFieldBar: the large search pill, brighter while focused.
namespace search_field {
inline const QColor fill = colors::softFill;
inline const QColor focusedFill = wa(0.11);
inline constexpr double radius = 28;
inline constexpr int fillMs = timing::fillMs;
}  // namespace search_field

// NameField: the name input of the dialogs with its length counter.
namespace name_field {
inline const QColor fill = colors::softFill;
inline const QColor counter = wa(0.35);
inline constexpr double radius = 24;
}  // namespace name_field

// InputBox: the caret and the selection are the accent colour.
namespace input_box {
inline constexpr double caretRadius = 1;
inline constexpr float selectionAlpha = 0.35f;
}  // namespace input_box

// EmptyMessage: dark-palette texts, or white ones over a cover.
namespace empty_message {
inline constexpr QColor title = colors::text;
inline constexpr QColor body = colors::text2;
inline constexpr QColor coverTitle = colors::white;
inline const QColor coverBody = wa(0.6);
}  // namespace empty_message

// The wash under a page header: the cover's deep colour fading out.
namespace cover_wash {
inline constexpr float middleAlpha = 0.55f;
inline constexpr QColor fadeTo = rgba(0x000B0B0D);
}  // namespace cover_wash

// The index cell of a song row: number, play icon or bars, cross-faded.
namespace row_index {
inline constexpr int fadeMs = timing::fillMs;
}  // namespace row_index

// The equaliser bars of the current track.
namespace equaliser {
inline constexpr double barRadius = 0.7;
inline constexpr int periodMs = 6000;
inline constexpr int amplitudeMs = 260;
}  // namespace equaliser

// The entrance of list items and page parts: each waits its step after the
// one before (up to the longest delay), then rises and fades in.
namespace rise {
inline constexpr int riseMs = 360;
inline constexpr int stepMs = 30;
inline constexpr int maxDelayMs = 300;
}  // namespace rise

// NoBars::animateTo, the animated scroll of the pages.
namespace scroll {
inline constexpr int animateMs = 300;
}  // namespace scroll

}  // namespace theme
