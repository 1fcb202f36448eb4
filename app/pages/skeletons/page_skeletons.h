#pragma once

// The loading placeholders of a source's album, artist and playlist pages:
// the finished page's shape in blocks and bones with the sweeping highlight,
// and a back button that works while the page never loads.

#include <QList>
#include <QWidget>
#include <functional>

class AppState;
class BackBtn;

namespace skeleton {
class Shine;
}

// The shared part: the back button and the page's highlighted areas.
class PageSkeleton : public QWidget {
    Q_OBJECT

public:
    BackBtn* backButton() const { return back_; }
    // The highlighted areas, each running its own sweep.
    const QList<skeleton::Shine*>& shines() const { return shines_; }

protected:
    PageSkeleton(AppState& app, QWidget* parent);
    skeleton::Shine* addShine(std::function<void(QPainter&, const QSizeF&)> paint);

    BackBtn* back_;
    QList<skeleton::Shine*> shines_;
};

// Cover, title, artist and buttons on the left; the track rows on the right.
class AlbumSkeleton : public PageSkeleton {
    Q_OBJECT

public:
    explicit AlbumSkeleton(AppState& app, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// Picture, name and buttons; the latest release beside the top tracks; the
// tabs and a row of cards.
class ArtistSkeleton : public PageSkeleton {
    Q_OBJECT

public:
    explicit ArtistSkeleton(AppState& app, QWidget* parent = nullptr);

    // The side of the six cards of the last row at a content width.
    static double cardSide(double contentWidth);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The playlist's panel on the left; the search field, sort labels and the
// track rows with covers on the right.
class PlaylistSkeleton : public PageSkeleton {
    Q_OBJECT

public:
    explicit PlaylistSkeleton(AppState& app, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
};
