#include <QDebug>

#include "core/async.h"
#include "core/errors.h"
#include "core/lifetime.h"
#include "l10n/l10n.h"
#include "music/raw_call_source.h"
#include "plugin/plugin_language.h"
#include "state/app_state.h"

// Cached data access: plug-in results through the result store, other
// sources' results in memory, and the coalesced notification of store changes.

namespace {

const QString kGuest = QStringLiteral("guest");

void logDataFailure(const QString& key, const std::exception_ptr& error)
{
    qWarning().noquote() << QStringLiteral("data: ") + key + QStringLiteral(": ") + errorText(error);
}

}  // namespace

QString AppState::cacheSpace(const QString& sourceId) const
{
    const QString account = accountIds_.value(sourceId);
    return sourceId + u'@' + (account.isEmpty() ? kGuest : account);
}

QString AppState::_cacheKey(const DataReqBase& req) const
{
    return cacheSpace(req.sourceId) + u'/' + plugin::pluginLanguage() + u'/' + req.key;
}

std::shared_ptr<Source> AppState::_requireSource(const QString& sourceId) const
{
    std::shared_ptr<Source> source = sources_.get(sourceId);
    if (!source) throw SourceError(SourceErrorKind::failed, l10n::L().sourceNotFound());
    return source;
}

SwrStore::Loader AppState::_rawLoader(const std::shared_ptr<Source>& source, const DataReqBase& req) const
{
    // The loader keeps the source alive until its call has finished.
    return [source, op = req.op, params = req.params, tag = req.tag] {
        return rawCallerOf(source.get())->raw(op, params, tag);
    };
}

CacheEntryPtr AppState::_peekPlugin(const std::shared_ptr<Source>& source, const DataReqBase& req, CacheDecoder decoder)
{
    _watchCache();
    const QString key = _cacheKey(req);
    CacheEntryPtr entry = store_->peek(key, req.policy, decoder);
    // The store decides whether a fetch is due (stale, none running, no back-off).
    store_->revalidate(key, req.policy, _rawLoader(source, req), std::move(decoder));
    return entry;
}

std::shared_ptr<const std::any> AppState::_peekMemory(const DataReqBase& req) const
{
    return localData_.value(_memoryKey(req));
}

bool AppState::_peekFailedBefore(const DataReqBase& req, const CacheEntryPtr& entry) const
{
    return peekFailures_.value(_cacheKey(req)).lock() == entry;
}

void AppState::_peekFailed(const DataReqBase& req, const CacheEntryPtr& entry, const std::exception_ptr& error)
{
    const QString key = _cacheKey(req);
    if (entry) peekFailures_.insert(key, entry);
    logDataFailure(key, error);
}

QCoro::Task<CacheEntryPtr> AppState::_fetchPlugin(std::shared_ptr<Source> source, DataReqBase req, CacheDecoder decoder)
{
    _watchCache();
    QCoro::Task<CacheEntryPtr> fetch = store_->fetchEntry(_cacheKey(req), _rawLoader(source, req), std::move(decoder));
    co_return co_await std::move(fetch);
}

QCoro::Task<std::any> AppState::_loadMemory(QString memoryKey, AnyLoad load)
{
    std::shared_ptr<cache::SharedResult<std::shared_ptr<const std::any>>> pending = _inFlight.value(memoryKey);
    if (!pending) {
        pending = std::make_shared<cache::SharedResult<std::shared_ptr<const std::any>>>();
        _inFlight.insert(memoryKey, pending);
        async::start(_runMemoryLoad(memoryKey, pending, std::move(load)), QStringLiteral("data: "));
    }
    const lifetime::Guard alive(this);
    // Every caller of one load stores the same object: one delivery. Views
    // that peek the key learn of it as they learn of a plug-in's results.
    std::shared_ptr<const std::any> value = co_await cache::awaitShared(pending);
    if (alive && localData_.value(memoryKey) != value) {
        localData_.insert(memoryKey, value);
        _notifySoon(StateArea::data);
    }
    co_return *value;
}

QCoro::Task<void> AppState::_runMemoryLoad(
    QString memoryKey, std::shared_ptr<cache::SharedResult<std::shared_ptr<const std::any>>> pending, AnyLoad load)
{
    const lifetime::Guard alive(this);
    std::any value;
    std::exception_ptr error;
    try {
        value = co_await load();
    } catch (...) {
        error = std::current_exception();
    }
    // Done either way: the next load of the key starts afresh.
    if (alive && _inFlight.value(memoryKey) == pending) _inFlight.remove(memoryKey);
    if (error)
        pending->fail(error);
    else
        pending->resolve(std::make_shared<const std::any>(std::move(value)));
}

void AppState::dropData(const DataReqBase& req)
{
    store_->invalidate(_cacheKey(req));
    localData_.remove(_memoryKey(req));
}

void AppState::_watchCache()
{
    if (_cacheSub) return;
    _cacheSub = connect(store_.get(), &SwrStore::changed, this, [this] { _notifySoon(StateArea::data); });
}
