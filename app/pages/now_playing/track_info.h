#pragma once

// The current track's names on the left of the now-playing view. The small
// block (_TrackInfo) stands at the top of the content column: the queue's
// origin, the track name linked to its album, the artist links and a short
// divider. The big block (_BigInfo) takes the lyric pane's place when the
// track has no lyrics: the origin, the name at 80 px on at most two lines and
// the artists, near the middle of the column, each line rising in after the
// one before.

#include <QWidget>

#include "state/data.h"
#include "ui/motion.h"

class AppState;
class FadeIn;
class LinkText;
class QGraphicsOpacityEffect;

namespace now_playing {

class Link;

class TrackInfo : public QWidget {
    Q_OBJECT

public:
    // Where the page places the block in the content column.
    static constexpr int kTop = 96;
    static constexpr double kFromSize = 13;
    static constexpr double kNameSize = 30;
    static constexpr double kArtistSize = 16;
    static constexpr int kDividerWidth = 36;
    static constexpr int kDividerHeight = 3;

    TrackInfo(AppState& app, QWidget* parent = nullptr);

    // Shows the track's names (built anew when they change).
    void setTrack(const data::Track& track);
    // Fades the block out (and lets the pointer through) or back in.
    void setHiddenByBigInfo(bool hidden);
    double opacity() const { return opacity_.value(); }
    Link* from() const { return from_; }
    Link* name() const { return name_; }
    LinkText* artists() const { return artists_; }
    // The bottom of the divider.
    int contentBottom() const { return bottom_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void relayout();
    void applyOpacity();

    AppState& app_;
    data::Track track_;
    QString builtFor_;
    Link* from_ = nullptr;
    Link* name_ = nullptr;
    LinkText* artists_ = nullptr;
    QRect divider_;
    int bottom_ = 0;
    QGraphicsOpacityEffect* effect_ = nullptr;
    motion::AnimatedValue<double> opacity_;
};

class BigInfo : public QWidget {
    Q_OBJECT

public:
    static constexpr double kFromSize = 18;
    static constexpr double kNameSize = 80;
    static constexpr double kArtistSize = 24;
    static constexpr int kGap = 14;

    BigInfo(AppState& app, const data::Track& track, QWidget* parent = nullptr);

    Link* from() const { return from_; }
    Link* name() const { return name_; }
    LinkText* artists() const { return artists_; }
    FadeIn* line(int i) const { return lines_.value(i); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Link* from_ = nullptr;
    Link* name_;
    LinkText* artists_;
    QList<FadeIn*> lines_;
};

}  // namespace now_playing
