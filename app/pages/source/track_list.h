#pragma once

// The tracks of a source's section as a list of rows in one or two columns.

#include <QList>
#include <QString>
#include <QWidget>

#include "state/data.h"
#include "ui/track_row_host.h"

class AppState;

namespace remote {

// One track of a list as a track row: artwork, name (in the accent colour
// while it is the current track), artist links and length. A double click
// plays the list from it (or toggles play on the current track), a
// secondary click opens the track menu; an unavailable track is faint and
// does not play.
class TrackRow : public TrackRowHost {
    Q_OBJECT

public:
    static constexpr int kHeight = 58;
    static constexpr double kArt = 40;
    static constexpr double kInset = 8;
    static constexpr double kArtGap = 12;
    static constexpr double kDuration = 48;

    static track_row::Look look();

    TrackRow(AppState& app, QList<data::Track> list, qsizetype index, QString name, QWidget* parent = nullptr);

    const data::Track& track() const { return tracks().at(first()); }
    TrackRowState state() const { return stateOf(first()); }
};

// The tracks of a section as rows: two columns when wider than 900 px (the
// first column takes the first half, rounded up), else one.
class TrackList : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRowGap = 2;
    static constexpr int kColumnGap = 22;
    static constexpr int kTwoColumnsOver = 900;

    // `name` is the queue's name when the list plays.
    TrackList(AppState& app, QList<data::Track> tracks, QString name, QWidget* parent = nullptr);

    static int columnsFor(int width);
    static int rowsPerColumn(qsizetype tracks, int columns);

    const QList<TrackRow*>& rows() const { return rows_; }
    const QString& name() const { return name_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString name_;
    QList<TrackRow*> rows_;
};

}  // namespace remote
