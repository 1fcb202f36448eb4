#pragma once

// The page of a source route whose source is not registered: the back button
// and, below it, the notice that the plug-in is not loaded. The album,
// artist and playlist routes all show it.

#include "pages/common/page_scroll.h"

class AppState;
class BackBtn;
class Notice;

namespace remote {

class MissingSource : public Scroll {
    Q_OBJECT

public:
    MissingSource(AppState& app, const QString& sourceId, QWidget* parent = nullptr);

    BackBtn* backButton() const { return back_; }
    Notice* notice() const { return notice_; }

private:
    MissingSource(AppState& app, BackBtn* back, Notice* notice, QWidget* parent);

    BackBtn* back_;
    Notice* notice_;
};

}  // namespace remote
