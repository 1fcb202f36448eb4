#pragma once

#include "music/models.h"
#include "pages/common/page_scroll.h"
#include "pages/source/browse_sections.h"

class AppState;

// The home page's body: the header views, then the sections of the record.
class BrowseBody : public remote::Scroll {
    Q_OBJECT

public:
    BrowseBody(AppState& app, const QString& sourceId, const QString& key, const Browse& browse, QList<QWidget*> header,
               QWidget* parent = nullptr);
    const remote::SectionViews& shown() const { return shown_; }

private:
    remote::SectionViews shown_;
};
