/*
 * Shows a section's tracks as rows that fill one column, or two when there is width for it, going
 * down the first column before the second. TrackRow only describes its look and hands the track
 * list to its host class. TrackList decides the column count and places the rows by hand. Its
 * height and its row positions come from the same two static functions, so they agree for a given
 * width.
 */
#include "pages/source/track_list.h"

#include <algorithm>
#include <cmath>

#include "pages/common/art.h"
#include "pages/common/theme_page_tokens.h"
#include "pages/source/theme_source_tokens.h"
#include "ui/text.h"

namespace remote {

// ---- TrackRow --------------------------------------------------------------

track_row::Look TrackRow::look()
{
    using theme::Ts;
    using track_row::Column;
    track_row::Look look = track_row::insetLook(kHeight, kInset);
    look.columns = {
        {Column::cover, kArt + kArtGap, 1, 0, kArtGap},
        {Column::names},
        {.kind = Column::duration, .lead = kInset, .fit = true, .least = kDuration},
    };
    look.fill = theme::colors::white;
    // Only the alpha of the hover and current tokens is used; the colour itself comes from the
    // fill set above.
    look.hoverStrength = theme::source_row::hover.alphaF();
    look.currentStrength = theme::source_row::current.alphaF();
    look.fillRadius = 10;
    look.fillMs = theme::source_row::fillMs;
    look.unavailableHovers = false;
    look.coverRadius = Art::radiusFor(kArt, false);
    look.coverEmpty = theme::art::placeholder;
    look.coverEmptyGlyph = Art::glyphFor(false);
    look.coverEmptyGlyphSize = kArt / 4;
    look.coverEmptyInk = theme::art::glyph;
    look.coverFailed = QColor::fromRgba(theme::P.surface2);
    look.title = theme::ts(14, Ts().w(700).c(QColor::fromRgba(theme::P.text)));
    look.names = theme::ts(12, Ts().w(500).c(theme::source_row::artists));
    look.muted = look.names;
    look.digits = theme::ts(13, Ts().w(600).c(theme::source_row::duration).tnum());
    look.unavailableOpacity = theme::source_row::unavailableOpacity;
    look.titleGap = 2;
    track_row::stackAsTextViews(look, track_row::NamesLine::ownView);
    return look;
}

TrackRow::TrackRow(AppState& app, QList<data::Track> list, qsizetype index, QString name, QWidget* parent)
    : TrackRowHost(app, look(), std::move(list), index, 1, 0, parent)
{
    setQueueName(std::move(name));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setItemOf(itemWithoutMissingLength);
}

// ---- TrackList -------------------------------------------------------------

TrackList::TrackList(AppState& app, QList<data::Track> tracks, QString name, QWidget* parent)
    : QWidget(parent), name_(std::move(name))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Each row gets the whole list and its own index, not just its track, so that playing from a
    // row can queue the full list.
    for (qsizetype i = 0; i < tracks.size(); ++i) rows_ << new TrackRow(app, tracks, i, name_, this);
}

int TrackList::columnsFor(int width) { return width > kTwoColumnsOver ? 2 : 1; }

int TrackList::rowsPerColumn(qsizetype tracks, int columns)
{
    columns = std::max(1, columns);
    // Division rounded up: 7 tracks in 2 columns give (7 + 1) / 2 = 4 rows, so the second column
    // holds 3. No tracks give 0.
    return int((tracks + columns - 1) / columns);
}

int TrackList::heightForWidth(int width) const
{
    const int rows = rowsPerColumn(rows_.size(), columnsFor(width));
    if (rows == 0) return 0;
    // The gap lies only between rows: 4 rows take 4 * 58 + 3 * 2 = 238 px.
    return rows * TrackRow::kHeight + (rows - 1) * kRowGap;
}

QSize TrackList::sizeHint() const
{
    // Before the widget has a width, the hint assumes 1000 px, which means two columns.
    const int w = width() > 0 ? width() : 1000;
    return QSize(w, heightForWidth(w));
}

void TrackList::resizeEvent(QResizeEvent*)
{
    const int columns = columnsFor(width());
    // Kept at 1 or more because the loop divides by it.
    const int perColumn = std::max(1, rowsPerColumn(rows_.size(), columns));
    const double columnWidth = std::max(1.0, double(width() - kColumnGap * (columns - 1)) / columns);
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        const int column = int(i / perColumn);
        const int row = int(i % perColumn);
        const double left = column * (columnWidth + kColumnGap);
        const int top = row * (TrackRow::kHeight + kRowGap);
        // Both edges are rounded and the width is their difference, so rounding errors don't add
        // up. At 1001 px a column is 489.5 wide: the first spans 0 to 490, the second 512 to 1001,
        // ending exactly at the widget's edge.
        rows_[i]->setGeometry(int(std::round(left)), top, int(std::round(left + columnWidth)) - int(std::round(left)),
                              TrackRow::kHeight);
    }
}

}  // namespace remote
