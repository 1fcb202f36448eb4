#pragma once

// The latest release beside the artist's top tracks. The latest release
// takes a 400 px column when there is one; the top tracks take the rest.
// Collapsed, five tracks show; the section title offers "All" (and then
// "Collapse") once there are six or more. Playing a row plays the whole
// top-track list from that row.

#include <QWidget>
#include <functional>

#include "pages/artist/artist_data.h"

class AppState;
class SectionTitle;
class TrackRowHost;

namespace artist {

class LatestCard;

class Top : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLatestColumn = 400;
    static constexpr int kColumnGap = 56;
    static constexpr int kTitleGap = 16;
    static constexpr int kCollapsed = 5;

    // `expanded` is read and flipped through the page's state; `onHeight`
    // asks the page to lay out again when the height changes.
    Top(AppState& app, ArtistData data, bool* expanded, std::function<void()> onHeight, QWidget* parent = nullptr);

    LatestCard* latestCard() const { return latest_; }
    SectionTitle* hotTitle() const { return hotTitle_; }
    // The top tracks shown, null without any.
    TrackRowHost* rows() const { return rows_; }
    bool expanded() const { return *expanded_; }

    int heightFor(int width) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildRows();
    void place();
    void playRow(int index);

    AppState& app_;
    ArtistData data_;
    bool* expanded_;
    std::function<void()> onHeight_;
    SectionTitle* latestTitle_ = nullptr;
    LatestCard* latest_ = nullptr;
    SectionTitle* hotTitle_ = nullptr;
    TrackRowHost* rows_ = nullptr;
};

}  // namespace artist
