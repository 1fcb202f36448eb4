#include "pages/library/bubble_tiles.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QTimer>
#include <optional>

#include "pages/library/art.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

namespace library {

namespace {

// The tiles bubbles show. The pixmap cache may let one go while bubbles
// still show it (other pages' pictures push it out); a new bubble of that
// size then takes it from here instead of drawing it again inside a frame.
QHash<QString, QPixmap>& tilesInUse()
{
    static QHash<QString, QPixmap> tiles;
    return tiles;
}

std::optional<QPixmap> keptTile(const QString& key)
{
    QPixmap tile;
    if (QPixmapCache::find(key, &tile)) return tile;
    const auto found = tilesInUse().constFind(key);
    if (found == tilesInUse().cend()) return std::nullopt;
    QPixmapCache::insert(key, *found);
    return *found;
}

int& tilesDrawn()
{
    static int drawn = 0;
    return drawn;
}

void keepTile(const QString& key, const QPixmap& tile)
{
    QPixmapCache::insert(key, tile);
    // A tile that neither a bubble nor the pixmap cache holds any more goes.
    auto& tiles = tilesInUse();
    for (auto it = tiles.begin(); it != tiles.end();) it = it->isDetached() ? tiles.erase(it) : std::next(it);
    tiles.insert(key, tile);
}

}  // namespace

QPixmap bubbleTile(int d, double ratio, bool waiting)
{
    const QString key = QStringLiteral("bubble-tile|%1|%2|%3").arg(d).arg(ratio).arg(waiting);
    if (std::optional<QPixmap> kept = keptTile(key)) return *kept;
    QPixmap tile(QSize(d, d) * ratio);
    tile.setDevicePixelRatio(ratio);
    tile.fill(theme::colors::clear);
    if (!waiting) {
        QPainter p(&tile);
        QPainterPath round;
        round.addEllipse(QRectF(0, 0, d, d));
        ArtSlot none(nullptr, QString());
        _art(p, none, round, QRectF(0, 0, d, d), d / 3.0);
    }
    ++tilesDrawn();
    keepTile(key, tile);
    return tile;
}

int _bubbleTilesDrawn() { return tilesDrawn(); }

void BubbleTileWarmer::warm(std::vector<int> diameters, double ratio)
{
    diameters_ = std::move(diameters);
    next_ = 0;
    ratio_ = ratio;
    held_.clear();
    held_.reserve(diameters_.size());
    schedule();
}

void BubbleTileWarmer::schedule()
{
    if (scheduled_ || done()) return;
    scheduled_ = true;
    QTimer::singleShot(0, context_, [this] {
        scheduled_ = false;
        if (done()) return;
        held_.push_back(bubbleTile(diameters_[next_++], ratio_, false));
        schedule();
    });
}

}  // namespace library
