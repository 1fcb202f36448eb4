#include "cache/image_cache.h"
#include "core/lifetime.h"
#include "state/app_state.h"

// The sizes of the disk caches, clearing them, and forgetting what is cached
// for one plug-in.

QCoro::Task<AppState::CacheSizes> AppState::cacheSizes()
{
    CacheSizes sizes;
    QCoro::Task<qint64> api = store->size();
    sizes.api = co_await std::move(api);
    QCoro::Task<qint64> images = ImageDiskCache::instance().size();
    sizes.images = co_await std::move(images);
    QCoro::Task<qint64> audio = audioCache->size();
    sizes.audio = co_await std::move(audio);
    co_return sizes;
}

QCoro::Task<void> AppState::clearCache()
{
    const lifetime::Guard alive(this, &AppState::disposed);
    _cancelPreload();
    preloaded.reset();
    QCoro::Task<void> clearStore = store->clear();
    co_await std::move(clearStore);
    QCoro::Task<void> clearImages = ImageDiskCache::instance().clear();
    co_await std::move(clearImages);
    co_await alive;
    QCoro::Task<void> clearAudio = audioCache->clear();
    co_await std::move(clearAudio);
    co_await alive;
    localData.clear();
    _scheduleRefresh();
    notifyListeners();
}

void AppState::_dropCache(const QString& pluginId)
{
    const QString accounts = pluginId + u'@';
    store->invalidate(accounts);
    audioCache->invalidate(accounts);
    if (preloaded && preloaded->sourceId == pluginId) preloaded.reset();
    if (preloadCacheKey && preloadCacheKey->startsWith(accounts)) _cancelPreload();
    const QString memory = pluginId + u'/';
    for (auto it = localData.begin(); it != localData.end();) {
        if (it.key().startsWith(memory))
            it = localData.erase(it);
        else
            ++it;
    }
    _scheduleRefresh();
}
