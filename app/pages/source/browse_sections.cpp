/*
 * Turns a browse record into a flat, ordered list of widgets. The record is filtered and bounded
 * first; each kept section then goes to the home-section factory, and to the generic builder when
 * that returns null. The layout entries gathered on the way are stored in one call at the end.
 */
#include "pages/source/browse_sections.h"

#include <QWidget>

#include "l10n/l10n.h"
#include "pages/common/notice.h"
#include "pages/home/home_section.h"
#include "pages/home/layout_spec.h"
#include "pages/source/browse_bounds.h"
#include "pages/source/remote_home_page.h"
#include "pages/source/section_views.h"

namespace remote {

namespace {

QWidget* browseGapBox(int height)
{
    auto* box = new QWidget;
    box->setFixedHeight(height);
    return box;
}

}  // namespace

QList<Section> keptSections(const Browse& browse)
{
    QList<Section> out;
    qsizetype items = 0;
    for (const Section& s : browse.sections) {
        // Checked before a section is added, so the total may pass kMaxPageItems: with 399 items
        // so far, a section of 60 tracks still enters with 40 and makes 439, and the next one
        // stops the loop.
        if (out.size() == kMaxSections || items >= kMaxPageItems) break;
        if (s.modes.isEmpty() && s.tracks.isEmpty() && s.albums.isEmpty() && s.artists.isEmpty() &&
            s.playlists.isEmpty())
            continue;
        out << boundedSection(s);
        items += itemCount(out.last());
    }
    return out;
}

QList<QWidget*> browseSections(AppState& app, const QString& sourceId, const QString& key, const Browse& browse,
                               const std::optional<QString>& family, SectionViews* shown)
{
    const QList<Section> sections = keptSections(browse);
    if (sections.isEmpty()) return {new Notice(l10n::L().remoteNoContent())};
    QList<QWidget*> views;
    QStringList spec;
    bool first = true;
    for (const Section& section : sections) {
        QWidget* view = home_sections::homeSection(app, sourceId, section);
        if (view) {
            if (const auto entry = RemoteHomePage::_spec(section)) spec << *entry;
            // Only home-section views get a gap box here; generic views are added just as _section
            // returns them.
            views << browseGapBox(first ? kFirstSectionGap : kSectionGap) << view;
            if (shown) shown->home << view;
        } else {
            const QList<QWidget*> generic = _section(app, sourceId, section);
            views << generic;
            if (shown) shown->generic << generic;
        }
        // Cleared after a generic section too, so a home-section view that follows one gets the 48
        // px gap.
        first = false;
    }
    home_layout::remember(app, key, family, spec);
    return views;
}

}  // namespace remote
