#pragma once

// The album cards, artist rows and playlist rows of the search results. Each
// is one tap target; the artist row holds its follow button.

#include <functional>

#include "music/models.h"
#include "ui/cover.h"
#include "ui/motion.h"
#include "ui/press_scale.h"
#include "ui/state_fill.h"
#include "ui/tap.h"

class Btn;

namespace search_results {

// A 124 px column: the cover (growing a little while hovered), the name and
// the year when the album has one.
class AlbumCard : public Tap {
    Q_OBJECT

public:
    static constexpr double kWidth = 124;
    static constexpr double kNameGap = 8;
    static constexpr double kYearGap = 2;

    AlbumCard(Album album, std::function<void()> onTap, QWidget* parent = nullptr);

    const Album& album() const { return album_; }
    QString yearText() const;
    double coverScale() const { return scale_.value(); }

    QSize sizeHint() const override;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    Album album_;
    CoverArt cover_;
    motion::AnimatedValue<double> scale_;
};

// A round picture, the name, and the follow button when the source can follow.
class ArtistRow : public Tap {
    Q_OBJECT

public:
    static constexpr double kPicture = 48;
    static constexpr double kNameGap = 14;

    // Without onFollow there is no button.
    ArtistRow(Artist artist, bool following, std::function<void()> onTap, std::function<void()> onFollow,
              QWidget* parent = nullptr);

    const Artist& artist() const { return artist_; }
    // The button's text and icon for the state.
    void setFollowing(bool following);
    // The follow button, or null.
    Btn* followButton() const { return follow_; }

    QSize sizeHint() const override;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Artist artist_;
    CoverArt cover_;
    PressScale scale_;
    Btn* follow_ = nullptr;
};

// A 56 px row: the cover, the name and its second line.
class PlaylistRow : public Tap {
    Q_OBJECT

public:
    static constexpr double kHeight = 56;
    static constexpr double kInset = 8;
    static constexpr double kCover = 44;
    static constexpr double kTextGap = 14;
    static constexpr double kMetaGap = 4;

    PlaylistRow(Playlist playlist, QString meta, std::function<void()> onTap, QWidget* parent = nullptr);

    const Playlist& playlist() const { return playlist_; }
    const QString& meta() const { return meta_; }
    QColor fill() const { return fill_.value(); }

    QSize sizeHint() const override;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    Playlist playlist_;
    QString meta_;
    CoverArt cover_;
    StateFill fill_;
};

}  // namespace search_results
