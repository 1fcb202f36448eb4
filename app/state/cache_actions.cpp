#include "cache/audio_cache.h"
#include "cache/image_cache.h"
#include "core/lifetime.h"
#include "state/app_state.h"

// The sizes of the disk caches, clearing them, and forgetting what is cached
// for one plug-in.

qint64 AppState::audioCacheMaxBytes() const { return audioCache_->limits().maxBytes; }

QCoro::Task<AppState::CacheSizes> AppState::cacheSizes()
{
    // The folders are measured off the main thread: the state may be gone
    // by the time a measurement ends.
    const lifetime::Guard alive(this, &AppState::disposed);
    CacheSizes sizes;
    QCoro::Task<qint64> api = store_->size();
    sizes.api = co_await std::move(api);
    co_await alive;
    QCoro::Task<qint64> images = ImageDiskCache::instance().size();
    sizes.images = co_await std::move(images);
    co_await alive;
    QCoro::Task<qint64> audio = audioCache_->size();
    sizes.audio = co_await std::move(audio);
    co_return sizes;
}

QCoro::Task<void> AppState::clearCache()
{
    const lifetime::Guard alive(this, &AppState::disposed);
    player_->dropPreloads();
    QCoro::Task<void> clearStore = store_->clear();
    co_await std::move(clearStore);
    QCoro::Task<void> clearImages = ImageDiskCache::instance().clear();
    co_await std::move(clearImages);
    co_await alive;
    QCoro::Task<void> clearAudio = audioCache_->clear();
    co_await std::move(clearAudio);
    co_await alive;
    localData_.clear();
    _scheduleRefresh();
    notifyListeners(StateArea::data);
}

void AppState::_dropCache(const QString& pluginId)
{
    const QString accounts = pluginId + u'@';
    store_->invalidate(accounts);
    audioCache_->invalidate(accounts);
    player_->dropPreloads(pluginId);
    const QString memory = pluginId + u'/';
    for (auto it = localData_.begin(); it != localData_.end();) {
        if (it.key().startsWith(memory))
            it = localData_.erase(it);
        else
            ++it;
    }
    _scheduleRefresh();
}
