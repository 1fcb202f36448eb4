#pragma once

// The page of one album, local or from a source, given only its key: on the
// left the large cover, the kind and year, the title, the artist line and
// the actions (play, shuffle, save, more); on the right the track list
// under its duration summary, ending with the release date and the
// copyright; behind it all a wash in the cover's colour. Everything shown is
// read from AppState on each refresh; the page loads nothing itself.

#include <QString>
#include <QWidget>
#include <optional>

#include "state/data.h"
#include "ui/mini_player.h"

class AppState;
class BackBtn;
class CoverWash;
class FadeIn;
class PaintedList;
class PlayPill;
class RoundBtn;
class StateBinding;

namespace album {

class AlbumCover;
class AlbumTracks;
class ArtistLine;

class AlbumPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSide = 40;
    static constexpr int kTop = 20;
    static constexpr int kColumn = 400;
    static constexpr int kColumnGap = 64;
    static constexpr int kBelowBack = 36;
    static constexpr int kNotFoundBelowBack = 48;
    static constexpr int kHeaderTop = 96;
    static constexpr int kHeaderHeight = 28;
    static constexpr int kDividerGap = 12;
    static constexpr int kButton = 48;
    static constexpr int kButtonGap = 10;
    static constexpr double kListTopRoom = 12;
    static constexpr double kListBottomRoom = 200;
    static constexpr double kCoverRise = 20;
    static constexpr int kWashLeft = 96;
    static constexpr int kWashRight = 24;
    // The left column ends this far above the page's bottom, clear of the mini player.
    static constexpr int kColumnBottomRoom = MiniPlayer::kPageRoom;
    static constexpr int kWheelStep = 48;
    // The rows rise in one after another, at most 14 steps apart.
    static constexpr int kRowStepMs = 20;
    static constexpr int kRowSteps = 14;

    AlbumPage(AppState& app, QString key, QWidget* parent = nullptr);
    ~AlbumPage() override;

    const QString& key() const { return key_; }
    // The album shown; none when the key names no album.
    const std::optional<data::Album>& album() const { return album_; }

    BackBtn* backButton() const { return back_; }
    PlayPill* playButton() const { return play_; }
    RoundBtn* shuffleButton() const { return shuffle_; }
    RoundBtn* saveButton() const { return save_; }
    RoundBtn* moreButton() const { return more_; }
    ArtistLine* artistLine() const { return artist_; }
    AlbumCover* cover() const { return cover_; }
    CoverWash* wash() const { return wash_; }
    PaintedList* list() const { return list_; }
    const AlbumTracks& tracks() const { return *tracks_; }

    // The texts the page paints.
    const QString& kindText() const { return kind_; }
    const QString& titleText() const { return title_; }
    // The title's type size as drawn and the cover's side: where the left
    // column would not fit above the mini player the title steps down, and
    // then the cover (see column_fit.h).
    double titlePixelSize() const { return titlePixels_; }
    double coverSide() const;
    // How far the left column is scrolled, and how far it can be.
    double columnScroll() const { return columnScroll_; }
    double columnOverflow() const { return columnOverflow_; }
    const QString& summaryText() const { return summary_; }
    // Where the title is drawn, in page coordinates.
    QRectF titleBox() const { return titleBox_; }

    // Row play of the track at the index: on the current track play and
    // pause, else the album from that track.
    void _playRow(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The wheel over the left column scrolls it when it is taller than the page.
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class AlbumFace;

    void refresh();
    void place();
    void paintFace(QPainter& painter) const;

    AppState& app_;
    QString key_;
    std::optional<data::Album> album_;
    QList<data::Track> shownTracks_;
    bool tracksShown_ = false;

    QString kind_;
    QString title_;
    QString summary_;
    QString tracksTitle_;
    QString notFound_;
    QRectF titleBox_;
    double titlePixels_ = 0;
    double columnScroll_ = 0;
    double columnOverflow_ = 0;

    CoverWash* wash_;
    QWidget* face_;
    AlbumCover* cover_;
    FadeIn* coverFade_;
    ArtistLine* artist_;
    PlayPill* play_;
    RoundBtn* shuffle_;
    RoundBtn* save_;
    RoundBtn* more_;
    PaintedList* list_;
    AlbumTracks* tracks_;
    BackBtn* back_;
    StateBinding* binding_;
};

}  // namespace album
