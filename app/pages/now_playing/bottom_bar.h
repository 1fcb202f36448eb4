#pragma once

// The transport bar along the bottom of the now-playing view, left to right
// with 8 px between neighbours: collapse, the position bar (which takes the
// width that is left), shuffle, the white transport block, repeat, like and
// the volume. The controls stand on the bar's bottom edge; the room above
// them is where the volume grows, and the pointer passes through it to the
// view beneath. Hover tips are on inside the bar.

#include <QWidget>

class AppState;
class StateBinding;
class VolumeSeg;

namespace now_playing {

class CoverSeg;
class Progress;
class WhiteControls;

class BottomBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kGap = 8;
    static constexpr int kHeight = 240;

    explicit BottomBar(AppState& app, QWidget* parent = nullptr);

    CoverSeg* collapse() const { return collapse_; }
    Progress* progress() const { return progress_; }
    CoverSeg* shuffle() const { return shuffle_; }
    WhiteControls* controls() const { return controls_; }
    CoverSeg* repeat() const { return repeat_; }
    CoverSeg* like() const { return like_; }
    VolumeSeg* volume() const { return volume_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void relayout();
    void updateMask();

    AppState& app_;
    CoverSeg* collapse_;
    Progress* progress_;
    CoverSeg* shuffle_;
    WhiteControls* controls_;
    CoverSeg* repeat_;
    CoverSeg* like_;
    VolumeSeg* volume_;
    StateBinding* binding_;
};

}  // namespace now_playing
