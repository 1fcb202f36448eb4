#pragma once

// One playlist of the library's playlists tab: a large card in the colours
// of its cover that opens the playlist, plays it from its round button and
// offers the playlist menu on a secondary click.

#include <QCoroTask>
#include <QString>
#include <functional>

#include "covers/cover_palette.h"
#include "pages/library/art.h"
#include "ui/motion.h"
#include "ui/press_scale.h"
#include "ui/tap.h"

class AppState;

struct PlaylistCard {
    QString id;
    QString name;
    QString subtitle;
    QString cover;
    bool mine = false;

    bool operator==(const PlaylistCard&) const = default;
};

namespace library {

// The card's round play button: a tap target whose face the card paints.
class PlaylistPlayButton : public Tap {
    Q_OBJECT

public:
    static constexpr double kSize = 44;
    static constexpr double kIcon = 20;

    explicit PlaylistPlayButton(QWidget* card);
    double faceScale() const { return press_.value(); }
    void paintFace(QPainter& painter, QPointF topLeft, bool darkText) const;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter&, const QRectF&, bool, bool) override {}

private:
    PressScale press_;
};

class PlaylistCardView : public Tap {
    Q_OBJECT

public:
    static constexpr double kHeight = 314;
    static constexpr double kInset = 8;
    static constexpr double kArtHeight = 206;
    static constexpr double kTextInset = 12;
    static constexpr double kTextGap = 6;

    using PlayAction = std::function<QCoro::Task<void>()>;

    PlaylistCardView(AppState& app, PlaylistCard card, QString route, PlayAction play, double width,
                     QWidget* parent = nullptr);

    const PlaylistCard& card() const { return card_; }
    const QString& route() const { return route_; }
    const CoverPaletteRef& palette() const { return palette_; }
    PlaylistPlayButton* playButton() const { return play_; }
    double cardWidth() const { return width_; }
    void setCardWidth(double width);

    // The card's box in its own coordinates: it stands lower by the lift it
    // takes while hovered.
    QRectF box() const;
    double lift() const { return lift_.value(); }
    double shadowAlpha() const { return shadow_.value(); }
    double artScale() const { return artScale_.value(); }
    // Called whenever the lift or the shadow moves (the grid paints the shadow).
    void setOnLook(std::function<void()> onLook) { onLook_ = std::move(onLook); }

    QSize sizeHint() const override;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void lookChanged();
    void placePlayButton();
    void openMenu(QPoint windowPos);

    AppState& app_;
    PlaylistCard card_;
    QString route_;
    PlayAction playAction_;
    double width_;
    CoverPaletteRef palette_;
    ArtSlot art_;
    PlaylistPlayButton* play_;
    std::function<void()> onLook_;
    motion::AnimatedValue<double> lift_;
    motion::AnimatedValue<double> shadow_;
    motion::AnimatedValue<double> artScale_;
};

}  // namespace library
