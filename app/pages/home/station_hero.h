#pragma once

// The hero card of a mode with a station: before the station plays it
// previews the station's next track over its cover; once the station plays
// it follows the queue. The pill starts (or pauses and resumes) the station,
// the next button skips. The preview is asked for once per station while a
// non-empty one is kept (station_preview.h).

#include <QCoroTask>
#include <QString>
#include <memory>

#include "music/models.h"
#include "pages/home/mode_actions.h"
#include "ui/tap.h"

class AppState;
class CoverArt;
class IconBtn;
class PlayingBars;
class PlayPill;
class StateBinding;

namespace home_sections {

class HeroLabel;
class HeroText;

class StationHero : public Tap {
    Q_OBJECT

public:
    static constexpr double kPillHeight = 40;
    static constexpr double kLabelSize = 12;
    static constexpr double kBarsRest = 0.7;

    StationHero(AppState& app, QString sourceId, Mode mode, QWidget* parent = nullptr);
    ~StationHero() override;

    // The view's identity: "station:" and the station id.
    QString key() const { return QStringLiteral("station:") + mode_.station; }
    const QString& sourceId() const { return sourceId_; }
    const Mode& mode() const { return mode_; }
    // What the last build showed.
    const StationShown& shown() const { return shown_; }
    PlayPill* playButton() const { return play_; }
    IconBtn* nextButton() const { return next_; }
    PlayingBars* bars() const { return bars_; }
    HeroText* text() const { return text_; }
    const CoverArt& cover() const { return *cover_; }

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    // Asks the state for the station's next tracks unless a non-empty
    // preview is kept; stores the answer, even an empty one, and builds
    // again. A failure leaves the hero as it is.
    QCoro::Task<void> preview();

    AppState& app_;
    QString sourceId_;
    Mode mode_;
    StationShown shown_;
    std::unique_ptr<CoverArt> cover_;
    PlayingBars* bars_;
    HeroLabel* label_;
    PlayPill* play_;
    IconBtn* next_;
    HeroText* text_;
    StateBinding* binding_;
};

}  // namespace home_sections
