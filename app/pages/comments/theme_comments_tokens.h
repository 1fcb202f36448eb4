#pragma once

// The look of the comments pane and the composer: colours, corner radii and
// durations. The accent colour (a liked thumb, the composer's cursor) is the
// theme's current one and read where it is drawn.

#include <QColor>

#include "ui/theme_tokens.h"

namespace theme::comments {

// The sort tabs of the header.
inline const QColor tabActive = wa(1.0);
inline const QColor tabHover = wa(0.75);
inline const QColor tabRest = wa(0.5);
inline constexpr int tabMs = 120;

// The comment count at the header's right end.
inline const QColor count = wa(0.5);
// The line that stands in for the list (loading, empty, the error) and the
// loading row at the list's end.
inline const QColor status = wa(0.45);

// A comment row.
inline const QColor author = wa(0.7);
inline const QColor text = wa(0.92);
inline const QColor time = wa(0.4);
inline const QColor likeRest = wa(0.55);
inline constexpr double likeOpacity = 0.9;
inline constexpr double likeHoverOpacity = 1.0;
inline const QColor replyRest = wa(0.55);
inline const QColor replyHover = wa(0.85);

// The avatar without a picture: a circle with the name's first character.
inline const QColor avatarFill = wa(0.14);
inline const QColor avatarLetter = wa(0.8);

// A quoted comment: the bar along it, the name and the text.
inline const QColor quoteBar = wa(0.2);
inline constexpr double quoteBarRadius = 1;
inline const QColor quoteName = wa(0.75);
inline const QColor quoteText = wa(0.55);

// The list fades out towards its bottom edge: fully drawn down to this
// share of its height, transparent at the bottom.
inline constexpr double fadeFrom = 0.85;
inline constexpr QColor maskOpaque = colors::black;
inline constexpr QColor maskClear = colors::clear;

// The composer over the whole window.
inline constexpr QColor backdrop = rgba(0xF20B0B0D);
inline constexpr int composerFadeMs = 200;
inline constexpr double coverRadius = 8;
inline const QColor caption = wa(0.5);
inline constexpr QColor title = colors::white;
inline constexpr QColor fieldText = colors::white;
inline const QColor placeholder = wa(0.3);
inline constexpr double cursorWidth = 3;
inline constexpr double cursorRadius = 1.5;
inline constexpr double selectionAlpha = 0.35;
inline const QColor counter = wa(0.4);

}  // namespace theme::comments
