#pragma once

// The page of one artist of a source: the back button, the header with the
// round picture, the name and the actions, the latest release beside the
// top tracks, the discography in tabs and the similar artists, in one
// vertical scroll. Past 200 px of scrolling the compact bar shows over the
// top. The page loads nothing: the source route hands it complete data, and
// hands the same state to the page it builds for a refreshed value of the
// same artist, so the chosen tab, the expanded top tracks, the follow state
// the user chose and the scroll positions stay.

#include <QMap>
#include <QWidget>
#include <memory>
#include <optional>

#include "pages/artist/artist_data.h"
#include "ui/cover.h"

class AppState;
class BackBtn;
class FadeIn;
class QScrollArea;

namespace artist {

class Actions;
class CompactBar;
class Discography;
class SimilarArtists;
class Top;

// What the page remembers while it is shown, across refreshed data.
struct ArtistPageState {
    int scroll = 0;
    bool compact = false;
    int tab = 0;
    // The follow state the user chose; it goes before the data's.
    std::optional<bool> followOverride;
    // Each discography tab's horizontal position, made on first use.
    QMap<int, int> discOffsets;
    bool expanded = false;
};

class ArtistPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSide = 40;
    static constexpr int kTop = 20;
    static constexpr int kBottom = 140;
    static constexpr int kBlockGap = 48;
    static constexpr int kHeaderGap = 24;
    static constexpr double kPicture = 148;
    static constexpr int kActions = 48;
    static constexpr double kNameSize = 60;
    // Past this offset the compact bar shows.
    static constexpr int kCompactAfter = 200;
    static constexpr int kTopDelayMs = 60;

    ArtistPage(AppState& app, ArtistData data, QString key, std::shared_ptr<ArtistPageState> state = {},
               QWidget* parent = nullptr);
    ~ArtistPage() override;

    const QString& key() const { return key_; }
    const ArtistData& data() const { return data_; }
    const ArtistPageState& state() const { return *state_; }
    std::shared_ptr<ArtistPageState> sharedState() const { return state_; }

    // The override when the user chose, else the data's.
    bool following() const;
    // What a tap on the follow button does.
    void _toggleFollow();

    QScrollArea* scrollArea() const { return scroll_; }
    BackBtn* backButton() const { return back_; }
    Actions* actions() const { return actions_; }
    CompactBar* compactBar() const { return bar_; }
    // Null when the page has no such block.
    Top* top() const { return top_; }
    Discography* discography() const { return disc_; }
    SimilarArtists* similar() const { return similar_; }
    // Where the blocks lie in the scrolled column.
    QRect headerBox() const { return header_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class ArtistHeader;

    void syncFollow();
    void layoutColumn();
    void scrolled(int offset);
    void paintHeader(QPainter& painter, CoverArt& picture) const;
    QCoro::Task<void> follow(bool wanted);

    AppState& app_;
    ArtistData data_;
    QString key_;
    std::shared_ptr<ArtistPageState> state_;

    QScrollArea* scroll_;
    QWidget* column_;
    BackBtn* back_;
    Actions* actions_;
    FadeIn* topFade_ = nullptr;
    Top* top_ = nullptr;
    Discography* disc_ = nullptr;
    SimilarArtists* similar_ = nullptr;
    CompactBar* bar_;
    FadeIn* headerFade_;
    QRect header_;
    bool placing_ = false;
};

}  // namespace artist
