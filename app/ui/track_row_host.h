#pragma once

// Tracks of a page's list shown outside a list page (a top-tracks section, a
// grid cell, one row of a column): the rows [first, first + count) of the
// list, drawn and driven by the track-row delegate in a painted list of
// their own. They follow the current track, the liked tracks and the playing
// state; a double click or the row's play control plays, its heart likes
// the track, a name opens its page and a secondary click opens the track menu.

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include "state/data.h"
#include "ui/track_row_look.h"
#include "ui/track_row_view.h"

class AppState;
class PaintedList;
class StateBinding;

class TrackRowHost : public QWidget {
    Q_OBJECT

public:
    // The rows stand `rowGap` apart.
    TrackRowHost(AppState& app, track_row::Look look, QList<data::Track> tracks, qsizetype first, qsizetype count,
                 double rowGap, QWidget* parent = nullptr);
    ~TrackRowHost() override;

    // What a row shows of the track at the list's index (its number, index + 1, by default).
    void setItemOf(std::function<TrackRowItem(const data::Track& track, qsizetype index)> itemOf);
    // A row that shows no length for a track without one.
    static TrackRowItem itemWithoutMissingLength(const data::Track& track, qsizetype index);
    // What playing the list's index does; by default the list plays from it
    // as a queue of the name (see play_from_list).
    void setOnPlay(std::function<void(qsizetype index)> play);
    void setQueueName(QString name) { queueName_ = std::move(name); }

    const QList<data::Track>& tracks() const { return tracks_; }
    qsizetype first() const { return first_; }
    qsizetype count() const { return count_; }
    PaintedList* list() const { return list_; }
    // How the row of the list's index is drawn now.
    TrackRowState stateOf(qsizetype index) const;

    void play(qsizetype index);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Rows;

    AppState& app_;
    QList<data::Track> tracks_;
    qsizetype first_;
    qsizetype count_;
    QString queueName_;
    std::function<void(qsizetype)> play_;
    PaintedList* list_;
    Rows* rows_;
    StateBinding* binding_;
};
