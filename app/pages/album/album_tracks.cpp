#include "pages/album/album_tracks.h"

#include <QPainter>

#include "pages/album/theme_album_tokens.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace album {

namespace {

constexpr double kAlbumFooterLineHeight = 1.67;

// One line of the footer; each line is cut with an ellipsis rather than wrapped.
theme::Tx albumFooterLine(const QString& line)
{
    return theme::tx(line, 12, theme::Ts().w(500).c(theme::album::_faint).h(kAlbumFooterLineHeight));
}

}  // namespace

AlbumTracks::AlbumTracks(const AppState& app, PaintedList* list) : TrackRows(app, list, AlbumRowLook::look()) {}

void AlbumTracks::setTracks(QList<data::Track> tracks, QString footer)
{
    // Keys are made for the rows in view only: an album may have a hundred
    // thousand tracks.
    tracks_ = std::move(tracks);
    footer_ = std::move(footer);
    dropRows();
}

int AlbumTracks::rowCount() const { return int(tracks_.size()) + 1; }

double AlbumTracks::footerHeight(const QString& footer)
{
    const double lines = footer.isEmpty() ? 0 : double(footer.count(u'\n') + 1);
    return kFooterGap - kRowGap + lines * albumFooterLine(footer).lineHeight();
}

double AlbumTracks::rowHeightAt(int index) const
{
    return isFooter(index) ? footerHeight(footer_) : AlbumRowLook::kHeight + kRowGap;
}

QString AlbumTracks::rowName(int index) const { return isFooter(index) ? footer_ : TrackRows::rowName(index); }

void AlbumTracks::paintRow(QPainter& painter, const RowPaint& row)
{
    if (!isFooter(row.index)) {
        TrackRows::paintRow(painter, row);
        return;
    }
    if (footer_.isEmpty()) return;
    double top = kFooterGap - kRowGap;
    const double width = std::max(1.0, row.size.width() - 2 * AlbumRowLook::kInset);
    for (const QString& line : footer_.split(u'\n')) {
        const theme::Tx text = albumFooterLine(line);
        text.paint(painter, QRectF(AlbumRowLook::kInset, top, width, text.lineHeight()));
        top += text.lineHeight();
    }
}

}  // namespace album
