#pragma once

// The named look of link texts: lines of artist and album names whose linked
// parts light up and underline under the pointer (see ui/theme_tokens.h).

#include <QColor>

#include "ui/theme_tokens.h"

namespace theme {

namespace link {
// The hovered segment when the line names no colour of its own.
inline constexpr QColor hover = colors::text;
}  // namespace link

}  // namespace theme
