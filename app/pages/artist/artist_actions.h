#pragma once

// The artist's actions at one height (the header's 48 px, the compact bar's
// 40 px): Play, which plays the top tracks from the first, and the follow
// button when the source can follow artists. The follow button's icon
// ("check" while following, else "plus") scales in over the old one when
// the state changes.

#include <QString>
#include <QWidget>
#include <functional>

#include "pages/artist/artist_data.h"
#include "ui/motion.h"

class AppState;
class Btn;
class PlayPill;

namespace artist {

class Actions : public QWidget {
    Q_OBJECT

public:
    static constexpr int kGap = 10;

    Actions(AppState& app, double height, QWidget* parent = nullptr);

    // The data, the following state shown and the follow tap (none: no
    // follow button).
    void setData(const ArtistData& data, bool following, std::function<void()> onFollow);

    PlayPill* playButton() const { return play_; }
    // Null while the source cannot follow.
    Btn* followButton() const { return follow_; }
    bool following() const { return following_; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void paintFollowIcon(QPainter& painter, const QRectF& box) const;

    AppState& app_;
    double height_;
    PlayPill* play_;
    Btn* follow_ = nullptr;
    bool following_ = false;
    bool shown_ = false;
    QString oldIcon_;
    // 0 -> 1 while the new icon scales in.
    motion::AnimatedValue<double> swap_;
    QList<data::Track> tracks_;
    QString queueName_;
};

}  // namespace artist
