#pragma once

// The lyric pane of the now-playing view: the current track's timed lines as
// a column that follows playback. The current line is drawn large with its
// top held at 30 % of the pane's height; the others shrink and fade with
// their distance from it, and every line glides to its new place when the
// current line changes. The wheel and the trackpad scroll the column by hand
// (see LyricsState); a tap on a line seeks to it and follows playback again.
//
// It repaints only where its texts were or go, so the cover beside it is not
// painted again with it. The pane hears position ticks only while it is shown,
// and asks its window's
// ticker for frames only while a line moves or a fling runs. It keeps a row
// only for the lines near the view (and those still gliding through it), so
// a lyric of any length costs a frame what a song's does; a long lyric is
// measured on the pool, and the pane shows it once it is.

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "pages/now_playing/lyric_column.h"
#include "pages/now_playing/lyric_row.h"
#include "pages/now_playing/lyrics_state.h"
#include "state/data.h"

class AppState;
class StateBinding;

namespace motion {
class Ticker;
}

namespace now_playing {

class Lyrics : public QWidget {
    Q_OBJECT

public:
    explicit Lyrics(AppState& app, QWidget* parent = nullptr);
    ~Lyrics() override;

    LyricsState& state() { return *state_; }
    const LyricsState& state() const { return *state_; }
    // The line the pane follows (the state's lyric index when it last looked).
    qsizetype index() const { return index_; }
    // How many lines the pane shows (none while a long lyric is measured).
    qsizetype rowCount() const { return column_ ? column_->size() : 0; }
    // The rows it keeps: the lines near the view and those gliding through it.
    qsizetype builtRows() const { return qsizetype(rows_.size()); }
    bool hasRow(qsizetype i) const { return rows_.count(i) != 0; }
    // Line i's row; it must have one.
    const LyricRow& row(qsizetype i) const { return rows_.at(i); }
    // Where line i is drawn now, in the pane (a line without a row: where
    // it stands).
    QRectF rowRect(qsizetype i) const;
    // The line under a point of the pane, if any.
    std::optional<qsizetype> rowAt(QPointF point) const;
    // The column's bounds for the pane's height.
    const LyricBounds& bounds() const { return bounds_; }
    // The pane asks for frames (a line moves or a fling runs).
    bool ticking() const { return tickId_ != 0; }
    // How often the lines were laid out.
    int rebuilds() const { return rebuilds_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();
    void onPosition();
    // Measures the lines: a song's at once, a long lyric's on the pool.
    void measureLines();
    // No longer waits for the lines being measured, and stops their measuring.
    void dropMeasuring();
    void rebuild();
    // Gives a row to every line near the view in the new placement, and to
    // the lines between there and where the view was while they glide past.
    void buildRowsNearTheView(const LyricPlacement& before);
    // Lets go of the rows that rest away from the view.
    void dropRowsAwayFromTheView(qint64 nowMs);
    LyricsState::Range scrollRange() const;
    void frame(qint64 nowMs);
    // What the rows in view draw at a time, by index.
    std::vector<std::pair<qsizetype, LyricRow::Look>> lookAt(qint64 nowMs) const;
    // Where the rows in view draw their texts at a time: the pane repaints
    // only there (and where they were drawn last), never its empty width,
    // which reaches the cover's shadow.
    QRegion inkAt(qint64 nowMs) const;
    void updateInk();
    void syncTicking();
    void setHovered(std::optional<qsizetype> row);
    void updateHover();
    void tap(qsizetype i);

    AppState& app_;
    StateBinding* binding_;
    LyricsState* state_;
    QMetaObject::Connection position_;
    QList<data::LyricLine> lines_;
    // The measured lines_; none while they are measured on the pool.
    std::shared_ptr<const LyricColumn> column_;
    // The lines being measured on the pool, and whether they are still wanted.
    struct Measuring {
        QList<data::LyricLine> lines;
        std::atomic_bool dropped = false;
    };
    std::shared_ptr<Measuring> measuring_;
    // By line index.
    std::map<qsizetype, LyricRow> rows_;
    qsizetype index_ = 0;
    LyricBounds bounds_;
    // Where the lines stand since the last layout.
    LyricPlacement placed_;
    // Every line's move ends by then.
    qint64 movesEnd_ = 0;
    QPointer<motion::Ticker> ticker_;
    int tickId_ = 0;
    std::optional<qsizetype> hovered_;
    std::optional<qsizetype> pressed_;
    std::optional<QPointF> pointer_;
    // What the last paint of the whole pane drew (none after a partial one): a
    // frame that would draw the same is not painted, as in the last third of
    // a line's spring, which moves by less than a pixel.
    std::optional<std::vector<std::pair<qsizetype, LyricRow::Look>>> paintedLook_;
    // Where the texts were drawn by the paints so far.
    QRegion drawnInk_;
    // The faded bands at the top and the bottom edge.
    std::array<QImage, 2> edgeLayers_;
    int rebuilds_ = 0;
};

}  // namespace now_playing
