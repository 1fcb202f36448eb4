/*
 * Lays out a list of modes as a row of two heroes with rows of tiles below. The constructor
 * creates the child widgets once and fixes the height from the number of modes; resizeEvent then
 * only places them, so the height does not depend on the width.
 */
#include "pages/home/modes_section.h"

#include <algorithm>
#include <cmath>

#include "pages/home/covers_hero.h"
#include "pages/home/mode_row.h"
#include "pages/home/station_hero.h"

namespace {

constexpr qsizetype kHeroes = 2;

// Cell i of n equal cells `gap` apart across the width.
QRect cell(int width, int n, int gap, int i, int top, int height)
{
    // Both edges are rounded from the exact position, so rounding errors do not add up. For a
    // width of 1000, three cells and a gap of 16, the cells run 0 to 323, 339 to 661 and 677 to
    // 1000.
    const double w = std::max(0.0, (width - double(gap) * (n - 1)) / n);
    const int left = int(std::lround(i * (w + gap)));
    const int right = int(std::lround(i * (w + gap) + w));
    return QRect(left, top, std::max(0, right - left), height);
}

}  // namespace

ModesSection::ModesSection(AppState& app, QString sourceId, QList<Mode> modes, QWidget* parent)
    : QWidget(parent), app_(app), sourceId_(std::move(sourceId)), modes_(std::move(modes))
{
    for (qsizetype i = 0; i < modes_.size(); ++i) {
        if (i < kHeroes)
            heroes_ << _hero(modes_[i]);
        else
            tiles_ << new home_sections::ModeRow(app_, sourceId_, modes_[i], this);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(heightFor(modes_.size()));
}

QWidget* ModesSection::_hero(const Mode& mode)
{
    if (!mode.station.isEmpty()) return new home_sections::StationHero(app_, sourceId_, mode, this);
    return new home_sections::CoversHero(app_, sourceId_, mode, this);
}

int ModesSection::heightFor(qsizetype modes)
{
    const qsizetype tiles = std::max<qsizetype>(0, modes - kHeroes);
    // Rounds up to whole rows. Six modes leave 4 tiles, so 2 rows and a height of 200 + 2 * (24 +
    // 80) = 408.
    const qsizetype rows = (tiles + kPerRow - 1) / kPerRow;
    return kHeroHeight + int(rows) * (kRowGap + kTileHeight);
}

QSize ModesSection::sizeHint() const { return QSize(QWidget::sizeHint().width(), heightFor(modes_.size())); }

void ModesSection::resizeEvent(QResizeEvent*)
{
    // Divides by kHeroes and not by the number of heroes, so a single hero still takes half the
    // width.
    for (qsizetype i = 0; i < heroes_.size(); ++i)
        heroes_[i]->setGeometry(cell(width(), int(kHeroes), kHeroGap, int(i), 0, kHeroHeight));
    for (qsizetype i = 0; i < tiles_.size(); ++i) {
        const int row = int(i / kPerRow);
        const int top = kHeroHeight + row * (kRowGap + kTileHeight) + kRowGap;
        tiles_[i]->setGeometry(cell(width(), kPerRow, kTileGap, int(i % kPerRow), top, kTileHeight));
    }
}
