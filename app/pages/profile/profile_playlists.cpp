/*
 * Shows a profile's playlists as a titled grid of cover tiles. Playlists makes a tile for each of
 * the first kShown entries, works out from its width how many columns fit, and places the tiles
 * row by row. Tiles have one fixed size, so heightForWidth can count rows without asking them, and
 * it must use the same gaps as resizeEvent. A tile paints its own cover and name, opens the
 * playlist on a tap and a menu on a secondary tap; hovering enlarges the picture but not the tile.
 */
#include "pages/profile/profile_playlists.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "l10n/l10n.h"
#include "pages/profile/theme_profile_tokens.h"
#include "state/app_state.h"
#include "state/routes.h"
#include "ui/cover.h"
#include "ui/menu.h"
#include "ui/playlist_menu.h"
#include "ui/section_title.h"
#include "ui/squircle.h"
#include "ui/text.h"

namespace profile {

namespace {

theme::Tx playlistTileName(const QString& name)
{
    return theme::tx(name, PlaylistTile::kNameSize, theme::Ts().w(600).c(theme::profile::tileName));
}

}  // namespace

// ---- PlaylistTile ----------------------------------------------------------------

PlaylistTile::PlaylistTile(AppState& app, const QString& sourceId, Playlist playlist, QWidget* parent)
    : Tap(parent), playlist_(std::move(playlist)), scale_(this, 1.0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(playlist_.name);
    setFixedSize(kWidth, tileHeight());
    cover_ = new CoverArt(this);
    cover_->setUrl(playlist_.imageUrl);
    // The handlers copy the ids and so do not depend on the constructor's arguments; app is held
    // by reference and must outlive the tile.
    const QString id = playlist_.id;
    setOnTap([&app, sourceId, id] { app.go(Route::remote(Route::Kind::remotePlaylist, sourceId, id).text()); });
    setOnSecondaryTap([this, &app, sourceId, id](QPoint windowPos) {
        // A count below 1 gives an empty subtitle instead of a line about zero tracks.
        const QString subtitle = playlist_.trackCount >= 1 ? l10n::L().countTracks(playlist_.trackCount) : QString();
        menus::PlayAction play = [&app, sourceId, id] { return app.playPlaylist(sourceId, id); };
        menu::showMenu(this, windowPos,
                       menus::playlistMenu(this, app, playlist_.imageUrl, subtitle, std::move(play), playlist_.name));
    });
}

// Runs before the base class is torn down, so the cover goes while the widget it was given still
// exists.
PlaylistTile::~PlaylistTile() { delete cover_; }

int PlaylistTile::tileHeight()
{
    // Measured with a fixed letter, so the height is the same whatever the name, and the grid can
    // rely on equal rows. Rounding up keeps the text from being cut.
    return kWidth + kNameGap + int(std::ceil(playlistTileName(QStringLiteral("A")).lineHeight()));
}

QSize PlaylistTile::sizeHint() const { return QSize(kWidth, tileHeight()); }

void PlaylistTile::onStatesChanged()
{
    // Starts from the hover state alone; paintContent reads the running value for each frame.
    scale_.animateTo(hovered() ? theme::profile::tileHoverScale : 1.0, theme::profile::tileHoverMs,
                     motion::Curve::easeOutQuart());
    update();
}

void PlaylistTile::paintContent(QPainter& painter, const QRectF&, bool, bool)
{
    if (width() < 1 || height() < 1) return;
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, kWidth, kWidth);
    const double radius = theme::profile::tileRadius;
    // The placeholder is drawn at its plain size, without the hover growth.
    if (cover_->url().isEmpty()) {
        theme::squircle(radius).fill(theme::profile::coverPlaceholder).paint(painter, box);
    } else {
        // The picture grows inside its rounded box, which stays put.
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(box, radius, radius);
        painter.setClipPath(clip);
        const double s = scale_.value();
        // Scaled about the centre: a box of 100 at 1.1 becomes 110 wide and starts at -5, and the
        // clip cuts off what sticks out. The save and restore keep that clip away from the name
        // below.
        const QRectF grown(box.center().x() - box.width() * s / 2, box.center().y() - box.height() * s / 2,
                           box.width() * s, box.height() * s);
        cover_->paint(painter, grown, radius * s);
        painter.restore();
    }
    const theme::Tx name = playlistTileName(playlist_.name);
    name.paint(painter, QRectF(0, kWidth + kNameGap, kWidth, name.lineHeight()));
}

// ---- Playlists -------------------------------------------------------------------

Playlists::Playlists(AppState& app, const QString& sourceId, const Profile& profile, QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    title_ = new SectionTitle(
        l10n::L().profileMyPlaylists(), [&app] { app.go(Route::library(QStringLiteral("playlists")).text()); },
        l10n::L().actionAll(), this);
    // mid copes with a shorter list, so fewer than kShown playlists simply give fewer tiles.
    for (const Playlist& playlist : profile.playlists.mid(0, kShown))
        tiles_ << new PlaylistTile(app, sourceId, playlist, this);
}

// n columns need only n - 1 gaps, so one gap is added to the width before dividing. With tiles of
// 100 and gaps of 20, 340 gives 360 / 120 = 3 and 339 gives 2. The minimum of 1 also protects the
// divisions by the result.
int Playlists::columnsFor(int width) { return std::max(1, (width + kColumnGap) / (PlaylistTile::kWidth + kColumnGap)); }

int Playlists::heightForWidth(int width) const
{
    const int columns = columnsFor(width);
    // Rounds up: 5 tiles in 4 columns give (5 + 3) / 4 = 2 rows. No tiles give 0, and then just
    // the title's height counts.
    const int rows = int((tiles_.size() + columns - 1) / columns);
    int height = SectionTitle::kHeight;
    if (rows > 0) height += kTitleGap + rows * PlaylistTile::tileHeight() + (rows - 1) * kRowGap;
    return height;
}

QSize Playlists::sizeHint() const
{
    // Prefers four columns, with the three gaps between them.
    const int width = 4 * PlaylistTile::kWidth + 3 * kColumnGap;
    return QSize(width, heightForWidth(width));
}

void Playlists::resizeEvent(QResizeEvent*)
{
    title_->setGeometry(0, 0, width(), SectionTitle::kHeight);
    const int columns = columnsFor(width());
    const int top = SectionTitle::kHeight + kTitleGap;
    for (qsizetype i = 0; i < tiles_.size(); ++i) {
        // Fills each row from the left: with 4 columns, tile 5 lands in column 1 of row 1,
        // counting from 0. Moving is enough, as the tiles fixed their own size.
        const int column = int(i % columns);
        const int row = int(i / columns);
        tiles_[i]->move(column * (PlaylistTile::kWidth + kColumnGap),
                        top + row * (PlaylistTile::tileHeight() + kRowGap));
    }
}

}  // namespace profile
