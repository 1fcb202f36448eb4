#include <QDir>
#include <QSet>
#include <vector>

#include "core/files.h"
#include "core/json.h"
#include "state/app_state.h"

// Release dates of library albums: the sources' album lists often lack them
// while their album pages have them. Every answer is kept in released.json in
// the cache folder, so a later run asks no page again.

namespace {

using ReleasedCache = std::shared_ptr<QMap<QString, QString>>;

ReleasedCache readReleased(const QString& path)
{
    auto cache = std::make_shared<QMap<QString, QString>>();
    try {
        const Json stored = files::readJson(path);
        if (!stored.is_object()) return cache;
        // Only texts are ever written; anything else counts as not looked up.
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (it.value().is_string()) cache->insert(json::toQString(it.key()), json::toQString(it.value()));
        }
    } catch (...) {
        // Missing, unreadable or damaged: start empty; the next pass writes it anew.
        cache->clear();
    }
    return cache;
}

void writeReleased(const QString& path, const QMap<QString, QString>& cache)
{
    Json object = Json::object();
    for (auto it = cache.constBegin(); it != cache.constEnd(); ++it) object[json::toStd(it.key())] = json::toStd(*it);
    try {
        files::writeWhole(path, QByteArray::fromStdString(json::dump(object)));
    } catch (...) {
        // The cache stays in memory for this run.
    }
}

// One of the pass's lookup loops; all of them share the cursor, which moves
// before each lookup starts, so every key is asked once.
QCoro::Task<void> lookUp(std::shared_ptr<Source> source, QStringList keys, QString prefix,
                         std::shared_ptr<qsizetype> cursor, ReleasedCache cache, LibraryStale stale)
{
    while (*cursor < keys.size() && !stale()) {
        const QString key = keys.at((*cursor)++);
        try {
            const AlbumPage page = co_await source->album(key.mid(prefix.size()));
            cache->insert(key, page.album.released);
        } catch (...) {
            // Asked again by a later pass.
        }
    }
}

std::optional<QDateTime> cachedDate(const QMap<QString, QString>& cache, const QString& key)
{
    const auto found = cache.constFind(key);
    if (found == cache.constEnd()) return std::nullopt;
    return data::parseTime(*found);
}

}  // namespace

QString AppState::_releasedFile() { return QDir(_cacheDir()).filePath(QStringLiteral("released.json")); }

std::shared_ptr<QMap<QString, QString>> AppState::releasedCacheRef()
{
    if (!_released) _released = readReleased(_releasedFile());
    return _released;
}

QMap<QString, QString>& AppState::_releasedCache() { return *releasedCacheRef(); }

data::Album AppState::_withCachedRelease(const data::Album& album)
{
    if (album.released) return album;
    const std::optional<QDateTime> date = cachedDate(_releasedCache(), album.id);
    return date ? album.withReleased(*date) : album;
}

QCoro::Task<void> AppState::_fillReleased(std::shared_ptr<Source> source, std::shared_ptr<SourceLibrary> library,
                                          LibraryStale stale)
{
    if (!source->can(QStringLiteral("album"))) co_return;
    const ReleasedCache cache = releasedCacheRef();
    const QString prefix = u'@' + source->info().id + u'/';
    QStringList pending;
    QSet<QString> seen;
    for (const data::Album& album : *library->albums) {
        if (album.released || cache->contains(album.id) || !album.id.startsWith(prefix)) continue;
        if (seen.contains(album.id)) continue;
        seen.insert(album.id);
        pending << album.id;
    }
    if (pending.isEmpty()) co_return;

    auto cursor = std::make_shared<qsizetype>(0);
    std::vector<QCoro::Task<void>> lookups;
    for (int i = 0; i < kReleaseLookups; ++i) lookups.push_back(lookUp(source, pending, prefix, cursor, cache, stale));
    for (QCoro::Task<void>& lookup : lookups) co_await lookup;
    writeReleased(_releasedFile(), *cache);
    if (stale()) co_return;

    QList<data::Album> albums;
    for (const data::Album& album : *library->albums) {
        const std::optional<QDateTime> date = album.released ? std::nullopt : cachedDate(*cache, album.id);
        albums << (date ? album.withReleased(*date) : album);
    }
    library->albums = freeze(std::move(albums));
    for (const data::Album& album : *library->albums) {
        if (_storedAlbums.contains(album.id)) _storedAlbums.insert(album.id, album);
    }
}
