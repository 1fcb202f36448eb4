#pragma once

// The header control of the playlists tab: text tabs that choose the
// playlist filter (all, own, saved).

#include "ui/text_tabs.h"

class AppState;

namespace library {

class PlaylistTabs : public TextTabs {
    Q_OBJECT

public:
    static constexpr double kGap = 20;

    explicit PlaylistTabs(AppState& app, QWidget* parent = nullptr);

private:
    void refresh();

    AppState& app_;
};

}  // namespace library
