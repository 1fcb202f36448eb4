/*
 * Chooses and draws the icon of a music source in two steps. sourceIconSpec reads the state and
 * the disk and leaves a plain value; SourceIcon::paint later works from that value, taking the
 * local tile, the picture or a letter tile, in that order. The picture comes through the image
 * slot, so the letter tile also stands in while the slot has nothing loaded.
 */
#include "pages/common/source_icon.h"

#include <QFileInfo>
#include <QPainter>
#include <cmath>

#include "music/source.h"
#include "pages/theme_source_tokens.h"
#include "plugin/plugin_source.h"
#include "state/app_state.h"
#include "ui/cover.h"
#include "ui/icons.h"
#include "ui/text.h"

namespace {

// A hash of the id that is the same in every run.
quint32 stableHash(const QString& text)
{
    // FNV-1a with its 32-bit start value and prime, fed whole UTF-16 units; the unsigned product
    // wraps. Other numbers here would recolour the letter tiles.
    quint32 hash = 2166136261u;
    for (const QChar c : text) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace

SourceIconSpec sourceIconSpec(const AppState& state, const QString& id, const QString& name)
{
    SourceIconSpec spec{id, name, {}};
    if (id == kLocalSourceId) return spec;
    for (const auto& plugin : state.plugins()) {
        if (plugin->info().id != id) continue;
        const QString icon = plugin->manifest().icon;
        if (!icon.isEmpty()) {
            const QString path = plugin->dir() + QLatin1Char('/') + icon;
            // A manifest that names a missing file leaves the path empty, which leads to the
            // letter tile.
            if (QFileInfo(path).isFile()) spec.iconPath = path;
        }
        break;
    }
    return spec;
}

QString letterOf(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("P");
    // A character outside the basic plane takes two UTF-16 units; one alone would be half a pair.
    const int length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(length).toUpper();
}

SourceIcon::SourceIcon(QWidget* owner) : slot_(owner) {}

void SourceIcon::paint(QPainter& painter, const QRectF& box, const SourceIconSpec& spec, bool round)
{
    const double size = std::min(box.width(), box.height());
    if (size < 1) return;
    const QRectF tile(box.topLeft(), QSizeF(size, size));
    const double radius = round ? size / 2 : theme::source_icon::squareRadiusShare * size;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (spec.id == kLocalSourceId) {
        theme::squircle(radius).fill(theme::source_icon::localTile).paint(painter, tile);
        Ico(QStringLiteral("music"), size >= 36 ? 20 : 16, theme::source_icon::localIcon).paintCentered(painter, tile);
        painter.restore();
        return;
    }
    if (!spec.iconPath.isEmpty()) {
        // The slot is asked for three times the tile's size: 40 px asks for 120.
        slot_.request(spec.iconPath, int(std::lround(3 * size)));
        if (slot_.state() == ImageSlot::State::loaded) {
            covers::paintClipped(painter, slot_.pixmap(), tile, radius);
            painter.restore();
            return;
        }
    }
    const auto& tiles = theme::source_icon::letterTiles;
    // The id picks the colour, so a source keeps it when its name changes.
    theme::squircle(radius).fill(tiles[stableHash(spec.id) % tiles.size()]).paint(painter, tile);
    const theme::Tx letter(letterOf(spec.name),
                           theme::ts(0.42 * size, theme::Ts().w(800).c(theme::source_icon::letter)),
                           theme::TxOptions(1, Qt::AlignHCenter));
    const double lineHeight = letter.lineHeight();
    letter.paint(painter, QRectF(tile.left(), tile.center().y() - lineHeight / 2, size, lineHeight));
    painter.restore();
}
