#pragma once

// The songs tab of the library: every track of the current source's library,
// newest addition first, under month headings in one painted list; play and
// shuffle over the list with the total time, and the year scrubber at the
// right edge. Without songs it shows the tab's empty state.

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

#include "pages/library/songs_model.h"
#include "ui/track_row.h"
#include "ui/track_row_view.h"

class AppLocalizations;
class AppState;
class PaintedList;
class PlayPill;
class SoftPill;
class StateBinding;

namespace library {

class YearScrubber;
class SongsDelegate;

class SongsBody : public QWidget {
    Q_OBJECT

public:
    // Lists up to this long are built on the spot: their build takes a few
    // milliseconds, less than handing it to a worker thread and back. A
    // longer one is sorted and grouped on a worker: the tab shows its bar at
    // once and its rows when they are ready.
    static constexpr qsizetype kBuiltOnTheSpot = 2000;

    explicit SongsBody(AppState& app, QWidget* parent = nullptr);
    ~SongsBody() override;

    // The list's rows and the motion of the rows that have any.
    const SongsModel& model() const;
    PaintedList* list() const { return list_; }
    YearScrubber* scrubber() const { return scrubber_; }
    PlayPill* playPill() const { return play_; }
    SoftPill* shufflePill() const { return shuffle_; }
    // The empty, loading or error view shown instead of the songs, or null.
    QWidget* emptyView() const { return empty_; }
    QString totalText() const { return total_; }
    // The scroll fraction the scrubber follows.
    double fraction() const { return fraction_; }
    // How often the rows were built.
    int builds() const { return builds_; }
    // Whether the rows of a long list are being built on a worker thread.
    bool building() const { return building_ != nullptr; }
    const TrackRowCell* cellOf(int entry) const;
    TrackRowState stateOf(int entry) const;
    // The list row of the song at a sorted position, or -1.
    int entryOfTrack(int track) const;

    // The heading row's height: the first one stands at the list's top.
    static double headingHeight(bool first);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void buildOffThread(const FrozenList<data::Track>& tracks, const AppLocalizations& l10n, const QDate& today);
    void showModel(std::shared_ptr<SongsModel> model);
    void showEmpty(QWidget* view, const QString& signature);
    void place();
    void seek(double fraction);
    void syncFraction();

    AppState& app_;
    StateBinding* binding_ = nullptr;
    std::shared_ptr<SongsModel> model_;
    // The list, language and date of the rows a worker is building.
    std::shared_ptr<const SongsModel> building_;
    QWidget* content_ = nullptr;
    PaintedList* list_ = nullptr;
    SongsDelegate* delegate_ = nullptr;
    YearScrubber* scrubber_ = nullptr;
    PlayPill* play_ = nullptr;
    SoftPill* shuffle_ = nullptr;
    QPointer<QWidget> empty_;
    QString emptySignature_;
    QString total_;
    double fraction_ = 0;
    int builds_ = 0;
};

}  // namespace library
