#pragma once

// The typed part of AppState's cached data access; included at the end of
// app_state.h. The work that does not depend on the decoded type is in
// data_access.cpp.

#include <any>
#include <exception>

#include "music/raw_call_source.h"
#include "state/app_state.h"

namespace state_data {

// Runs a request's typed load and hands its value on untyped.
template <typename T>
QCoro::Task<std::any> loadAsAny(typename DataReq<T>::Loader load, std::shared_ptr<Source> source)
{
    // `source` stays in this frame while the source's operation runs.
    co_return std::any(co_await load(source));
}

}  // namespace state_data

template <typename T>
std::optional<T> AppState::peekData(const DataReq<T>& req)
{
    std::optional<DataHit<T>> hit = peekDataHit(req);
    if (!hit) return std::nullopt;
    return std::move(hit->value);
}

template <typename T>
std::optional<DataHit<T>> AppState::peekDataHit(const DataReq<T>& req)
{
    CacheEntryPtr entry;
    try {
        const std::shared_ptr<Source> source = sources_.get(req.sourceId);
        if (!source) return std::nullopt;
        if (rawCallerOf(source.get())) {
            entry = _peekPlugin(source, req, CacheDecoder::of(req.decode));
            if (!entry || _peekFailedBefore(req, entry)) return std::nullopt;
            return DataHit<T>{entry->value(req.decode), entry};
        }
        const std::shared_ptr<const std::any> value = _peekMemory(req);
        const T* typed = value ? std::any_cast<T>(value.get()) : nullptr;
        if (!typed) return std::nullopt;
        return DataHit<T>{*typed, value};
    } catch (...) {
        _peekFailed(req, entry, std::current_exception());
        return std::nullopt;
    }
}

template <typename T>
QCoro::Task<T> AppState::loadData(DataReq<T> req)
{
    // Tasks are named before they are awaited (docs/coroutines.md).
    const std::shared_ptr<Source> source = _requireSource(req.sourceId);
    if (rawCallerOf(source.get())) {
        // Decoded off the main loop with the load; every caller shares the
        // one entry and its decoded value.
        QCoro::Task<CacheEntryPtr> fetch = _fetchPlugin(source, req, CacheDecoder::of(req.decode));
        const CacheEntryPtr entry = co_await std::move(fetch);
        co_return entry->value(req.decode);
    }
    AnyLoad load = [typedLoad = req.load, source] { return state_data::loadAsAny<T>(typedLoad, source); };
    QCoro::Task<std::any> shared = _loadMemory(_memoryKey(req), std::move(load));
    const std::any value = co_await std::move(shared);
    co_return std::any_cast<T>(value);
}

template <typename T>
QCoro::Task<T> AppState::getData(DataReq<T> req)
{
    if (std::optional<T> cached = peekData(req)) co_return std::move(*cached);
    QCoro::Task<T> load = loadData(std::move(req));
    co_return co_await std::move(load);
}
