#pragma once

// A map that holds at most `capacity` entries and, when a new key would go
// past that, is emptied completely rather than entry by entry: cheap to keep,
// and the entries are cheap to compute again.

#include <QHash>
#include <QList>
#include <utility>

namespace now_playing {

template <typename K, typename V>
class BoundedCache {
public:
    explicit BoundedCache(int capacity) : capacity_(capacity) {}

    // The value stored under the key; computed, stored and returned when the
    // key is absent (the cache is emptied first when it is full).
    template <typename Compute>
    V putIfAbsent(const K& key, Compute&& compute)
    {
        if (auto it = map_.constFind(key); it != map_.constEnd()) return it.value();
        if (map_.size() >= capacity_) clear();
        V value = std::forward<Compute>(compute)();
        map_.insert(key, value);
        order_.append(key);
        return value;
    }

    int capacity() const { return capacity_; }
    qsizetype size() const { return map_.size(); }
    bool contains(const K& key) const { return map_.contains(key); }
    // The keys in the order they were stored.
    const QList<K>& keys() const { return order_; }
    void clear()
    {
        map_.clear();
        order_.clear();
    }

private:
    int capacity_;
    QHash<K, V> map_;
    QList<K> order_;
};

}  // namespace now_playing
