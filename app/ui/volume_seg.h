#pragma once

// The vertical volume control: a tile with a speaker icon that, while the
// pointer is over it or a drag runs, springs up to 160 px and shows the
// volume as a fill from the bottom with its percentage. A tap on the icon's
// band mutes, a tap or drag above it sets the volume, the wheel changes it.

#include <QColor>
#include <QWidget>

#include "ui/motion.h"
#include "ui/theme_player_tokens.h"

class AppState;
class StateBinding;

class VolumeSeg : public QWidget {
    Q_OBJECT

public:
    static constexpr double kExpandedHeight = 160;
    static constexpr double kLabelTop = 16;
    // In the light style the label turns dark once the fill reaches this far below the top.
    static constexpr double kLabelDarkBelow = 36;
    // A vertical move beyond this many pixels turns a press into a drag.
    static constexpr double kDragSlop = 2;
    // Logical pixels one wheel line scrolls; a notch scrolls the system's line count.
    static constexpr double kWheelLinePx = 20;
    // The volume changes by the scrolled pixels over this.
    static constexpr double kWheelPxPerVolume = 600;

    struct Look {
        double width = 52;
        double restHeight = 64;
        double radius = theme::volume::miniRadius;
        QColor background;
        QColor fill;
        // A light fill: where it covers them, the label and the icon turn dark.
        bool lightStyle = false;
        // The host draws the segment shadow under the tile (it reaches outside the view).
        bool shadow = true;

        // The player bar's dark tile and the now-playing bar's light one.
        static Look mini();
        static Look nowPlaying();
    };

    VolumeSeg(AppState& app, Look look, QWidget* parent = nullptr);

    const Look& look() const { return look_; }
    bool hovered() const { return hovered_; }
    bool dragging() const { return dragging_; }
    // The tile's animated height and its rectangle in the view (bottom-centred).
    double tileHeight() const { return height_.value(); }
    QRectF tileRect() const;

    // What the tile shows for the current state and height.
    double shownVolume() const;
    double fillHeight() const;
    double labelOpacity() const;
    QString labelText() const;
    QColor labelColor() const;
    QString iconName() const;

    QSize sizeHint() const override;

    // The label opacity at a tile height: 0 until a quarter of the growth, 1 from three quarters.
    static double labelOpacityAt(double height, double restHeight);

signals:
    // The tile's height changed (its host repaints the shadow).
    void tileChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refresh();
    void setHovered(bool hovered);
    void setDragging(bool dragging);
    void retarget();
    // y measured from the tile's top.
    double tileY(double viewY) const;
    void setVolumeAt(double viewY);

    AppState& app_;
    Look look_;
    StateBinding* binding_;
    double volume_ = 0;
    bool muted_ = false;
    bool hovered_ = false;
    bool dragging_ = false;
    bool pressed_ = false;
    double pressY_ = 0;
    motion::AnimatedValue<double> height_;
};
