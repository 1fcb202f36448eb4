#pragma once

// The hero card of a mode without a station: a fan of up to three of its
// covers at the right, its note, title and subtitle at the left, and a play
// pill. A tap opens the mode's playlist when it has one.

#include <QString>
#include <QStringList>
#include <QTransform>
#include <array>
#include <memory>

#include "music/models.h"
#include "ui/state_fill.h"
#include "ui/tap.h"

class AppState;
class CoverArt;
class PlayPill;

namespace home_sections {

class HeroText;

class CoversHero : public Tap {
    Q_OBJECT

public:
    static constexpr double kCover = 128;
    // The text column leaves this much of the width to the covers.
    static constexpr double kCoverRoom = 300;
    static constexpr double kPillHeight = 40;

    CoversHero(AppState& app, QString sourceId, Mode mode, QWidget* parent = nullptr);
    ~CoversHero() override;

    // Where the cover of a slot is drawn in a card of the size: its centre
    // and rotation as a transform of the box (-64, -64, 128, 128). Slot 0 is
    // the front (first cover), 1 the middle, 2 the back.
    static QTransform slotTransform(int slot, QSizeF card);

    const QString& sourceId() const { return sourceId_; }
    const Mode& mode() const { return mode_; }
    const QStringList& covers() const { return covers_; }
    // A tap opens the playlist.
    bool canOpen() const { return !mode_.playlist.isEmpty(); }
    // The pill plays: playable tracks or a playlist.
    bool canPlay() const { return canPlay_; }
    PlayPill* playButton() const { return play_; }
    HeroText* text() const { return text_; }
    QColor currentFill() const { return fill_.value(); }

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void onStatesChanged() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    AppState& app_;
    QString sourceId_;
    Mode mode_;
    QStringList covers_;
    bool canPlay_;
    std::array<std::unique_ptr<CoverArt>, 3> art_;
    StateFill fill_;
    PlayPill* play_;
    HeroText* text_;
};

}  // namespace home_sections
