/*
 * Maps the entries of a SongsModel to the rows of a painted list, where one index counts headings
 * and songs alike. Heading entries are measured, laid out and painted here, while song entries go
 * to TrackRows, supplied through the isTrack, itemAt and keyAt overrides. All lookups read the
 * current model, so the model is replaced as a whole and the rows are dropped with it.
 */
#include "pages/library/songs_delegate.h"

#include <QFontMetricsF>
#include <QPainter>

#include "core/background_release.h"
#include "pages/library/songs_body.h"
#include "pages/library/theme_library_tokens.h"
#include "ui/elision_report.h"
#include "ui/theme.h"

namespace library {

namespace {

// Holds the texts already elided and their baseline points, so that painting a heading measures
// nothing.
struct HeadingLayout : RowLayout {
    QString title;
    QString count;
    QPointF titleAt;
    QPointF countAt;
};

theme::TextStyle headingStyle() { return theme::ts(12, theme::Ts().w(500).c(theme::songs::muted)); }

constexpr double kHeadingInset = 8;
constexpr double kHeadingAbove = 22;
constexpr double kHeadingBelow = 17;

}  // namespace

double SongsBody::headingHeight(bool first)
{
    return (first ? 0 : kHeadingAbove) + QFontMetricsF(headingStyle().font).height() + kHeadingBelow;
}

SongsDelegate::SongsDelegate(AppState& app, PaintedList* list)
    : TrackRows(app, list, SongRowLook::look()), model_(std::make_shared<SongsModel>())
{}

SongsDelegate::~SongsDelegate() { async::releaseInBackground(std::move(model_)); }

void SongsDelegate::setModel(std::shared_ptr<const SongsModel> model)
{
    // The new model is in place before the rows are dropped, so a row asked for from then on reads
    // its entries.
    model_ = std::move(model);
    dropRows();
}

int SongsDelegate::rowCount() const { return int(model_->entries.size()); }

double SongsDelegate::rowHeightAt(int index) const
{
    const SongEntry& entry = model_->entries[index];
    return entry.heading() ? SongsBody::headingHeight(entry.first) : SongRowLook::kHeight;
}

bool SongsDelegate::isTrack(int index) const { return !model_->entries[index].heading(); }

// Valid for song entries only: a heading's row is -1, which rowOf would use as an index. The item
// points into the model's track list and copies no track.
TrackRowItem SongsDelegate::itemAt(int index) const
{
    const SongEntry& entry = model_->entries[index];
    const SongRow& row = model_->rowOf(entry);
    return TrackRowItem{
        &model_->sortedAt(model_->trackOf(entry)), row.title, row.added, row.duration, row.cover, row.index};
}

// Keys follow sorted positions, not list rows. With three songs in the first group, list row 5 is
// the second group's first song and has key 3.
QString SongsDelegate::keyAt(int index) const { return model_->keys[model_->trackOf(model_->entries[index])]; }

std::unique_ptr<RowLayout> SongsDelegate::layoutRow(int index, QSizeF size)
{
    const SongEntry& entry = model_->entries[index];
    if (!entry.heading()) return TrackRows::layoutRow(index, size);
    auto layout = std::make_unique<HeadingLayout>();
    const SongMonth& month = model_->groups[entry.group].month;
    const QFontMetricsF metrics(headingStyle().font);
    const double baseline = (entry.first ? 0 : kHeadingAbove) + metrics.ascent();
    // The count takes its room first and the title gets the rest less a gap of 12. At width 300
    // the room is 284; a count 50 wide starts at 242, and the title may take 222, ending at 230.
    const double room = std::max(0.0, size.width() - 2 * kHeadingInset);
    layout->count = theme::elidedText(metrics, month.count, room);
    const double countWidth = metrics.horizontalAdvance(layout->count);
    layout->countAt = QPointF(size.width() - kHeadingInset - countWidth, baseline);
    layout->title = theme::elidedText(metrics, month.title, std::max(0.0, room - countWidth - 12));
    layout->titleAt = QPointF(kHeadingInset, baseline);
    return layout;
}

void SongsDelegate::paintRow(QPainter& painter, const RowPaint& row)
{
    if (!model_->entries[row.index].heading()) {
        TrackRows::paintRow(painter, row);
        return;
    }
    // The cast holds because layoutRow makes a HeadingLayout for the same entries that reach this
    // point.
    const auto* layout = static_cast<const HeadingLayout*>(row.layout);
    painter.setFont(headingStyle().font);
    painter.setPen(theme::songs::muted);
    painter.drawText(layout->titleAt, layout->title);
    painter.drawText(layout->countAt, layout->count);
}

QString SongsDelegate::rowName(int index) const
{
    const SongEntry& entry = model_->entries[index];
    return entry.heading() ? model_->groups[entry.group].month.title : TrackRows::rowName(index);
}

std::optional<RowLook> SongsDelegate::restingLook(const RowPaint& row) const
{
    if (model_->entries[row.index].heading()) return RowLook{};
    return TrackRows::restingLook(row);
}

}  // namespace library
