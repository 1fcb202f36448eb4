/*
 * Shows a slice of a track list as painted rows and turns taps on them into playing, liking,
 * opening pages and the track menu. The painted list counts rows from 0 within the slice, while
 * the public methods take indexes of the whole list, so first_ is added or taken off at each
 * crossing. A state binding passes the current track, the likes and the playing state on to the
 * rows.
 */
#include "ui/track_row_host.h"

#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "state/app_state.h"
#include "state/play_from_list.h"
#include "ui/menu.h"
#include "ui/painted_list.h"
#include "ui/state_binding.h"
#include "ui/track_menu.h"
#include "ui/track_rows.h"

// Reads the slice from the host by reference, so it must not be used after the host's members are
// gone. With first_ 10, row 2 shows track 12, numbered 13 by default.
class TrackRowHost::Rows : public TrackRows {
public:
    Rows(const AppState& app, PaintedList* list, track_row::Look look, const TrackRowHost& host)
        : TrackRows(app, list, std::move(look)), host_(host)
    {}

    int rowCount() const override { return int(host_.count_); }
    std::function<TrackRowItem(const data::Track&, qsizetype)> itemOf;

protected:
    bool isTrack(int index) const override { return index >= 0 && index < host_.count_; }
    TrackRowItem itemAt(int index) const override
    {
        const qsizetype at = host_.first_ + index;
        const data::Track& track = host_.tracks_.at(at);
        return itemOf ? itemOf(track, at) : TrackRowItem::of(track, int(at + 1));
    }

private:
    const TrackRowHost& host_;
};

TrackRowHost::TrackRowHost(AppState& app, track_row::Look look, QList<data::Track> tracks, qsizetype first,
                           qsizetype count, double rowGap, QWidget* parent)
    : QWidget(parent), app_(app), tracks_(std::move(tracks))
{
    // With 5 tracks, first 3 and count 10 become 3 and 2, so first_ + row stays inside the list
    // for each row shown.
    first_ = std::clamp<qsizetype>(first, 0, tracks_.size());
    count_ = std::clamp<qsizetype>(count, 0, tracks_.size() - first_);
    setAttribute(Qt::WA_TranslucentBackground);
    // A host of one row is named by its track.
    if (count_ == 1) setAccessibleName(tracks_.at(first_).name);
    list_ = new PaintedList(look.height + rowGap, this);
    list_->setFadeIn(false);
    // The look is moved away here, so its height has to be read before, for the list above. The
    // list takes over the delegate and rows_ stays as a plain pointer to it.
    auto rows = std::make_unique<Rows>(app_, list_, std::move(look), *this);
    rows_ = rows.get();
    list_->setDelegate(std::move(rows));
    connect(list_, &PaintedList::hoveredRowChanged, this,
            [this](int previous, int now) { rows_->setHovered(previous, now); });
    list_->setOnDoubleTap([this](int row) { play(first_ + row); });
    list_->setOnRowAction([this](int row, RowAction action) {
        if (action == RowAction::play)
            play(first_ + row);
        else if (action == RowAction::like)
            app_.toggleLike(tracks_.at(first_ + row));
    });
    list_->setOnLinkTap([this](int, const QString& route) { app_.open(route); });
    list_->setOnSecondaryTap([this](int row, QPoint at) {
        menu::showMenu(list_, at, menus::trackMenu(list_, app_, tracks_.at(first_ + row)));
    });
    // Made after rows_, which the callback uses.
    binding_ = new StateBinding(this, app_, StateArea::playback | StateArea::queue | StateArea::likes,
                                [this] { rows_->setStates(app_.track().key(), app_.liked(), app_.playing()); });
    binding_->refreshNow();
}

TrackRowHost::~TrackRowHost() = default;

void TrackRowHost::setItemOf(std::function<TrackRowItem(const data::Track&, qsizetype)> itemOf)
{
    rows_->itemOf = std::move(itemOf);
    list_->resetInPlace();
}

TrackRowItem TrackRowHost::itemWithoutMissingLength(const data::Track& track, qsizetype index)
{
    TrackRowItem item = TrackRowItem::of(track, int(index + 1));
    // A length of 0 or less would otherwise show as whatever text dur() gives for it.
    if (track.seconds <= 0) item.duration.clear();
    return item;
}

void TrackRowHost::setOnPlay(std::function<void(qsizetype)> play) { play_ = std::move(play); }

TrackRowState TrackRowHost::stateOf(qsizetype index) const { return rows_->stateOf(int(index - first_)); }

void TrackRowHost::play(qsizetype index)
{
    // Checked against the whole list, so a track outside the shown rows can be played too; other
    // indexes do nothing.
    if (index < 0 || index >= tracks_.size()) return;
    if (play_)
        play_(index);
    else
        play_from_list::play(app_, tracks_, index, queueName_);
}

QSize TrackRowHost::sizeHint() const { return QSize(400, int(std::ceil(list_->contentHeight()))); }

void TrackRowHost::resizeEvent(QResizeEvent*) { list_->setGeometry(rect()); }
