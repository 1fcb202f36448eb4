#include "ui/laid_text_cache.h"

#include <QCache>
#include <QHashFunctions>

namespace theme {

namespace {

// UTF-16 units kept per thread in each of the caches of texts: the names of
// a few full pages.
constexpr qsizetype kKeptUnits = 4 * 1024 * 1024;
// What an entry costs besides its texts.
constexpr qsizetype kEntryUnits = 64;
// Glyphs of shaped lines kept per thread.
constexpr qsizetype kKeptGlyphs = 256 * 1024;

LayoutCounts& counts()
{
    thread_local LayoutCounts value;
    return value;
}

// The value of the key in this thread's cache of its kind, made and kept
// there when missing, at the cost `costOf` gives it.
template <typename Key, typename Value, typename Make, typename Cost>
Value keptPerThread(const Key& key, qsizetype most, const Make& make, const Cost& costOf)
{
    thread_local QCache<Key, Value> kept(most);
    if (const Value* found = kept.object(key)) return *found;
    Value made = make();
    kept.insert(key, new Value(made), costOf(made));
    return made;
}

}  // namespace

size_t qHash(const LaidTextKey& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.text, key.font, key.tnum, key.lines, key.width);
}

LaidText laidText(const LaidTextKey& key, const std::function<LaidText()>& make)
{
    return keptPerThread<LaidTextKey, LaidText>(
        key, kKeptUnits,
        [&] {
            ++counts().texts;
            return make();
        },
        [&](const LaidText& made) {
            qsizetype cost = kEntryUnits + key.text.size();
            for (const QString& line : made.lines) cost += line.size();
            return cost;
        });
}

size_t qHash(const LineKey& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.line, key.font, key.tnum, int(key.direction), key.width);
}

double lineWidth(const LineKey& key, const std::function<double()>& make)
{
    return keptPerThread<LineKey, double>(key, kKeptUnits, make, [&](double) { return kEntryUnits + key.line.size(); });
}

QList<QGlyphRun> shapedLine(const LineKey& key, const std::function<QList<QGlyphRun>()>& make)
{
    return keptPerThread<LineKey, QList<QGlyphRun>>(key, kKeptGlyphs, make, [](const QList<QGlyphRun>& made) {
        qsizetype glyphs = 1;
        for (const QGlyphRun& run : made) glyphs += run.glyphIndexes().size();
        return glyphs;
    });
}

QString elidedLine(const LineKey& key, const std::function<QString()>& make)
{
    return keptPerThread<LineKey, QString>(
        key, kKeptUnits, make, [&](const QString& made) { return kEntryUnits + key.line.size() + made.size(); });
}

LayoutCounts layoutCounts() { return counts(); }

void resetLayoutCounts() { counts() = {}; }

void countShaped(qsizetype units) { counts().longest = std::max(counts().longest, units); }

}  // namespace theme
