#pragma once

// The views of a browse record's sections, as a source's home page and each
// category of its discover page show them. A section whose style a
// home-section view draws gets that view; any other gets the generic
// section. What the home-section views drew is remembered as the page's
// layout, so the next visit's placeholders take its shape.

#include <QList>
#include <QString>
#include <optional>

#include "music/models.h"

class AppState;
class QWidget;

namespace remote {

// A home-section view stands 32 px below what precedes it when it is the
// first section shown, 48 px otherwise.
inline constexpr int kFirstSectionGap = 32;
inline constexpr int kSectionGap = 48;

// The views that browseSections made, by kind, for those who look into a page.
struct SectionViews {
    // The home-section views in page order.
    QList<QWidget*> home;
    // The views of generic sections in page order.
    QList<QWidget*> generic;
};

// The sections kept: those holding any mode, track, album, artist or
// playlist, each bounded, as many as the page's bounds take
// (browse_bounds.h).
QList<Section> keptSections(const Browse& browse);

// The views of the kept sections, with their gaps, top to bottom; with none
// kept, the "Nothing here yet." notice alone (and nothing remembered).
// Remembers the layout under the key and, when given, the family key.
QList<QWidget*> browseSections(AppState& app, const QString& sourceId, const QString& key, const Browse& browse,
                               const std::optional<QString>& family = std::nullopt, SectionViews* shown = nullptr);

}  // namespace remote
