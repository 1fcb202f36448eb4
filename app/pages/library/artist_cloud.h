#pragma once

// The artists tab's cloud: a round portrait per artist, as large as its
// share of the library, placed by the cloud layout inside a vertical scroll
// view. The layout is made once per artists list and width; only the
// bubbles in view are painted, each drawn by its BubbleView, made when it
// first comes into view and let go once it is far out of it.

#include <QAbstractScrollArea>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QStaticText>
#include <QString>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "pages/library/art.h"
#include "pages/library/bubble_tiles.h"
#include "pages/library/cloud.h"
#include "ui/motion.h"
#include "ui/press_scale.h"

class AppState;

struct Bubble {
    QString name;
    QString image;
    int size = 0;
    // The name's lines and their width as the cloud's layout broke them;
    // without them the view breaks and measures the name itself.
    QString nameLines;
    double nameWidth = 0;
};

namespace library {

// One bubble as drawn: the circle with its artwork, the accent ring of the
// current artist, a shadow while hovered, the name below, all scaled while
// pressed or hovered.
class BubbleView {
public:
    static constexpr double kNameGap = cloud::kNameGap;
    // Room beside the circle for the name.
    static constexpr double kSideRoom = 40;

    BubbleView(QWidget* owner, Bubble bubble, bool current, QString route);

    const Bubble& bubble() const { return bubble_; }
    bool current() const { return current_; }
    void setCurrent(bool current) { current_ = current; }
    const QString& route() const { return route_; }
    // The name's size: 15 px from a diameter of 140 on, else 13.
    static double nameSize(int diameter);

    void setStates(bool hovered, bool pressed);
    bool hovered() const { return hovered_; }
    bool pressed() const { return pressed_; }
    double scale() const { return press_.value(); }
    double shadowAlpha() const { return shadow_.value(); }
    ImageSlot::State imageState() const { return art_.state(); }

    // Paints the bubble with the circle's top-left corner at the point.
    void paint(QPainter& painter, QPointF circleTopLeft, double opacity);
    // The box the bubble takes (the circle's left edge less the side room,
    // the circle's top, d + 80 wide, down to below the name).
    QRectF box(QPointF circleTopLeft) const;
    // Where the name is, which takes a tap as the circle does.
    QRectF nameRect(QPointF circleTopLeft) const;

private:
    // The circle with its artwork, drawn once per picture and size.
    QPixmap face(QPainter& painter);

    Bubble bubble_;
    bool current_;
    QString route_;
    ArtSlot art_;
    QString shownName_;
    QStaticText name_;
    QFont font_;
    double nameHeight_ = 0;
    double nameWidth_ = 0;
    QPixmap face_;
    // What face_ was made from: a picture's key, or the pictureless tile
    // while waiting for one or without one; and the ratio.
    qint64 faceKey_ = 0;
    bool faceIsTile_ = false;
    bool faceWaiting_ = false;
    double faceRatio_ = 0;
    bool hovered_ = false;
    bool pressed_ = false;
    PressScale press_;
    motion::AnimatedValue<double> shadow_;
};

class ArtistCloud : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int kSide = 40;
    static constexpr int kTop = 16;
    static constexpr int kBottom = 120;

    // Lists up to this long are laid out on the spot; a longer one is laid
    // out on a worker thread and the cloud shows once its layout is made.
    static constexpr qsizetype kLaidOutOnTheSpot = 1000;

    ArtistCloud(AppState& app, FrozenList<LibraryArtist> artists, QWidget* parent = nullptr);
    ~ArtistCloud() override;

    // A new list lays the cloud out anew (the cache keeps one layout per
    // list); the cloud shown stays until the new layout is made.
    void setArtists(FrozenList<LibraryArtist> artists);
    // The artist text of the current track.
    void setCurrentArtist(const QString& text);

    const FrozenList<LibraryArtist>& artists() const { return artists_; }
    const CloudRef& cloud() const { return cloud_; }
    // Whether a layout is being made on a worker thread.
    bool layingOut() const { return layingOut_ != nullptr; }
    // The width of the cloud: the view's less the side margins.
    double cloudWidth() const;
    // Where placement i's circle is, in viewport coordinates.
    QRectF circleRect(int placement) const;
    // The placement under a viewport point, or none.
    std::optional<int> placementAt(QPointF point) const;
    // The placements painted in the last frame, and the bubble views kept.
    const std::vector<int>& painted() const { return painted_; }
    int viewsKept() const { return int(views_.size()); }
    // The view of a placement when it is kept.
    BubbleView* viewOf(int placement) const;
    bool fading() const { return fadeListen_ != 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void relayout();
    void showCloud(CloudRef cloud, double width);
    void updateRange();
    QPointF circleTopLeft(int placement) const;
    BubbleView& viewFor(int placement);
    static QString reuseKey(const Bubble& bubble, const QString& route);
    void keepViewsForReuse();
    bool isCurrent(int placement) const;
    void visible(std::vector<int>& into) const;
    void setPointer(std::optional<QPointF> point);
    void setHovered(std::optional<int> placement);
    void startFade();
    void stopFade();
    double fadeOpacity(int placement) const;
    // Has the pictureless tiles of the cloud's sizes drawn at the ratio it
    // is painted at, ahead of the frames that first show them.
    void warmTiles(double ratio);

    AppState& app_;
    FrozenList<LibraryArtist> artists_;
    QString currentArtist_;
    CloudRef cloud_;
    // The list the cloud shown was laid out for.
    FrozenList<LibraryArtist> cloudArtists_;
    double layoutWidth_ = -1;
    // The list and width a worker is laying out.
    struct LayingOut {
        FrozenList<LibraryArtist> artists;
        double width = 0;
    };
    std::shared_ptr<const LayingOut> layingOut_;
    // Placements ordered by the top of their circles.
    std::vector<int> byTop_;
    std::unordered_map<int, std::unique_ptr<BubbleView>> views_;
    // Views of the list shown before, by what they draw (reuseKey).
    std::unordered_map<QString, std::unique_ptr<BubbleView>> spareViews_;
    std::vector<int> painted_;
    std::optional<int> hovered_;
    std::optional<int> pressed_;
    std::optional<QPointF> pointer_;
    bool fadePending_ = true;
    qint64 fadeStartMs_ = 0;
    QPointer<motion::Ticker> fadeTicker_;
    int fadeListen_ = 0;
    BubbleTileWarmer tileWarmer_{this};
    CloudRef warmedCloud_;
    double warmedRatio_ = 0;
};

}  // namespace library
