#pragma once

// Which home-section view draws a section of a source's home or discover
// page, chosen by the section's style.

#include <QString>

#include "music/models.h"

class AppState;
class QWidget;

namespace home_sections {

// The view of the section, or null when no home-section view draws it: its
// style is none of the known ones, or the lists that style shows are empty
// (a section never falls through to another style). Styles compare exactly.
QWidget* homeSection(AppState& app, const QString& sourceId, const Section& section, QWidget* parent = nullptr);

}  // namespace home_sections
