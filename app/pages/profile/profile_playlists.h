#pragma once

// The profile's playlists: the section title with its "All" link to the
// library's playlists tab, then a wrapping grid of the first eight
// playlists, each a square cover (growing a little under the pointer) above
// its name. A tap opens the playlist; a secondary click its menu.

#include <QList>
#include <QWidget>

#include "music/models.h"
#include "ui/motion.h"
#include "ui/tap.h"

class AppState;
class CoverArt;
class SectionTitle;

namespace profile {

class PlaylistTile : public Tap {
    Q_OBJECT

public:
    static constexpr int kWidth = 140;
    static constexpr int kNameGap = 10;
    static constexpr double kNameSize = 13;

    PlaylistTile(AppState& app, const QString& sourceId, Playlist playlist, QWidget* parent = nullptr);
    ~PlaylistTile() override;

    const Playlist& playlist() const { return playlist_; }
    // The cover's scale now: 1 at rest, larger under the pointer.
    double coverScale() const { return scale_.value(); }
    static int tileHeight();

    QSize sizeHint() const override;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    Playlist playlist_;
    CoverArt* cover_;
    motion::AnimatedValue<double> scale_;
};

class Playlists : public QWidget {
    Q_OBJECT

public:
    static constexpr int kShown = 8;
    static constexpr int kTitleGap = 14;
    static constexpr int kColumnGap = 20;
    static constexpr int kRowGap = 24;

    Playlists(AppState& app, const QString& sourceId, const Profile& profile, QWidget* parent = nullptr);

    SectionTitle* title() const { return title_; }
    const QList<PlaylistTile*>& tiles() const { return tiles_; }
    static int columnsFor(int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SectionTitle* title_;
    QList<PlaylistTile*> tiles_;
};

}  // namespace profile
