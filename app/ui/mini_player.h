#pragma once

// The bar of floating segments at the bottom of the window: the current
// track, the lyric line over a seek bar, shuffle, the transport buttons,
// repeat, the volume and the queue. The cover form (the cover-flow layout)
// sits on black and can add a collapse segment that stays even with an empty
// queue; the normal form takes no space while nothing can play.
//
// The bar is 260 px high; the segments stand in a row centred along its
// bottom over a gradient band. Only the segments and the volume tile take the
// pointer: the band and the rest let it through to the page below. A mask
// clips painting as well as input, so the band and the segments' shadows are
// painted by a mouse-transparent backdrop that the bar keeps right under
// itself among its siblings, on its geometry.

#include <QColor>
#include <QPointer>
#include <QWidget>

class AppState;
class StateBinding;
class VolumeSeg;

namespace shell {
class IconSeg;
class NowSeg;
class LyricSeg;
class ControlsSeg;
}  // namespace shell

class MiniPlayer : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 260;
    static constexpr int kBand = 110;
    static constexpr int kBottom = 16;
    static constexpr int kGap = 6;
    // What a page keeps free at its bottom so that nothing it shows lies
    // under the segments (64 px high, kBottom above the window's bottom).
    static constexpr int kPageRoom = 88;

    MiniPlayer(AppState& app, bool coverForm, bool collapseSegment, QWidget* parent = nullptr);
    ~MiniPlayer() override;

    bool coverForm() const { return coverForm_; }
    // Nothing can play: the normal form shows nothing, the cover form only
    // the band and the collapse segment.
    bool empty() const { return empty_; }
    QColor baseColor() const;
    // The row's width for what it shows now.
    int rowWidth() const;

    shell::IconSeg* collapseSeg() const { return collapse_; }
    shell::NowSeg* nowSeg() const { return now_; }
    shell::LyricSeg* lyricSeg() const { return lyric_; }
    shell::IconSeg* shuffleSeg() const { return shuffle_; }
    shell::ControlsSeg* controlsSeg() const { return controls_; }
    shell::IconSeg* repeatSeg() const { return repeat_; }
    VolumeSeg* volumeSeg() const { return volume_; }
    shell::IconSeg* queueSeg() const { return queue_; }

    QSize sizeHint() const override;
    // The widget under the bar that paints the band and the shadows (none
    // while the bar has no parent).
    QWidget* backdrop() const { return backdrop_; }
    // Paints the band and the shadows in the bar's coordinates.
    void paintBackdrop(QPainter& painter, const QRect& exposed) const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void refreshPosition();
    void relayout();
    void updateMask();
    void syncBackdrop();
    void updateBackdrop(const QRect& rect);
    // The widgets of the row, left to right, for what it shows now.
    QList<QWidget*> row() const;

    AppState& app_;
    bool coverForm_;
    bool collapseOn_;
    bool empty_ = true;
    bool built_ = false;
    StateBinding* binding_;
    shell::IconSeg* collapse_ = nullptr;
    shell::NowSeg* now_;
    shell::LyricSeg* lyric_;
    shell::IconSeg* shuffle_;
    shell::ControlsSeg* controls_;
    shell::IconSeg* repeat_;
    VolumeSeg* volume_;
    shell::IconSeg* queue_;
    QRect volumeShadow_;
    QPointer<QWidget> backdrop_;
};
