#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "cache/cache_files.h"
#include "core/delays.h"
#include "core/json.h"
#include "core/shared_result.h"

// How long a cached result counts as fresh and how long it may be shown.
struct CachePolicy {
    // From this age on a cached result is refreshed in the background.
    std::chrono::milliseconds staleAfter{0};
    // Beyond this age a cached result is not returned.
    std::chrono::milliseconds maxAge{0};

    // The policy of each kind of page data (see DataReq in cache/requests.h).
    static CachePolicy home() { return {std::chrono::seconds(300), std::chrono::days(7)}; }
    static CachePolicy browse() { return {std::chrono::seconds(600), std::chrono::days(3)}; }
    static CachePolicy artist() { return {std::chrono::hours(1), std::chrono::days(14)}; }
    static CachePolicy album() { return {std::chrono::days(1), std::chrono::days(30)}; }
    static CachePolicy playlist() { return {std::chrono::seconds(600), std::chrono::days(7)}; }
    // Lyrics do not change: never stale while they may be shown, fetched anew after 90 days.
    static CachePolicy lyrics() { return {std::chrono::days(3650), std::chrono::days(90)}; }
    static CachePolicy similar() { return {std::chrono::days(1), std::chrono::days(7)}; }
    // Stale at once: every read shows the cached profile and refreshes it.
    static CachePolicy profile() { return {std::chrono::seconds(0), std::chrono::days(30)}; }
    static CachePolicy hotSearches() { return {std::chrono::hours(1), std::chrono::days(1)}; }

    bool operator==(const CachePolicy&) const = default;
};

// One stored raw result and when it was stored. Callers decode it through
// value(), which keeps the decoded form per decoder.
class CacheEntry {
public:
    CacheEntry(Json data, QDateTime at) : data(std::move(data)), at(std::move(at)) {}
    // An entry whose data was decoded already (off the main loop, with the
    // load) by the decoder named `decoder`.
    CacheEntry(Json data, QDateTime at, std::any decoded, void (*decoder)())
        : data(std::move(data)), at(std::move(at)), value_(std::move(decoded)), decoder_(decoder)
    {}

    const Json data;
    const QDateTime at;

    // The decoded value. A decoder runs at most once per entry while it is
    // the last one used; a failing decoder throws and leaves the memo as it was.
    template <typename T>
    T value(T (*decoder)(const Json&)) const
    {
        const auto id = reinterpret_cast<void (*)()>(decoder);
        if (decoder_ != id) {
            T decoded = decoder(data);
            value_ = std::move(decoded);
            decoder_ = id;
        }
        return std::any_cast<T>(value_);
    }

private:
    mutable std::any value_;
    mutable void (*decoder_)() = nullptr;
};

using CacheEntryPtr = std::shared_ptr<const CacheEntry>;

// A decoder handed to the store with a load, so that a loaded value is
// decoded on a worker thread before views meet it. `id` names the decoder
// as CacheEntry::value() does.
struct CacheDecoder {
    void (*id)() = nullptr;
    std::function<std::any(const Json&)> decode;

    template <typename T>
    static CacheDecoder of(T (*decoder)(const Json&))
    {
        if (!decoder) return {};
        return {reinterpret_cast<void (*)()>(decoder), [decoder](const Json& data) { return std::any(decoder(data)); }};
    }
};

// Sizes and delays of the store; tests use smaller ones.
struct SwrLimits {
    static constexpr qint64 kMaxBytes = 200LL * 1024 * 1024;
    static constexpr std::chrono::milliseconds kTrimDelay = std::chrono::seconds(2);
    static constexpr qint64 kMaxPeekFileBytes = 1024 * 1024;
    static constexpr qint64 kMaxMemoryBytes = 32LL * 1024 * 1024;
    static constexpr std::chrono::milliseconds kHoldUsed = std::chrono::seconds(10);

    // Above this the trim deletes the oldest files down to 90 % of it.
    qint64 maxBytes = kMaxBytes;
    // The trim runs this long after the last write.
    std::chrono::milliseconds trimDelay = kTrimDelay;
    // peek() reads files up to this length at once; longer ones, and every
    // file read() asks for, are read on the disk thread.
    qint64 maxPeekFileBytes = kMaxPeekFileBytes;
    // The entries held in memory, counted by the length of their file text.
    // Beyond it the least recently used entries whose file is written are
    // dropped from memory; their files answer for them.
    qint64 maxMemoryBytes = kMaxMemoryBytes;
    // Entries used this recently stay in memory whatever the budget: a page
    // that shows several long entries would otherwise read them from disk
    // by turns for as long as it is open.
    std::chrono::milliseconds holdUsed = kHoldUsed;
};

// The stale-while-revalidate store of plug-in results: answers synchronously
// from memory or its files, refreshes stale results in the background, backs
// off after failures, runs one load per key at a time and announces changed
// keys. Lives on the main thread.
class QThreadPool;

class SwrStore : public QObject {
    Q_OBJECT

public:
    // Produces the raw value of a key. The store keeps the function alive
    // until the task it returned has finished.
    using Loader = std::function<QCoro::Task<Json>()>;

    static constexpr qint64 kVersion = 1;
    // read() returns entries up to this age.
    static constexpr std::chrono::milliseconds kReadMaxAge = std::chrono::seconds(2592000);
    // Back-off after failures in a row: 5 s, doubled per failure, at most 300 s.
    static constexpr std::chrono::milliseconds kFirstBackoff = std::chrono::seconds(5);
    static constexpr std::chrono::milliseconds kMaxBackoff = std::chrono::seconds(300);
    static constexpr int kMaxBackoffDoublings = 6;

    explicit SwrStore(QString root, cache::Clock clock = cache::systemNow, SwrLimits limits = {},
                      QObject* parent = nullptr);
    ~SwrStore() override;

    const QString& root() const { return root_; }
    // <root>/<namespace>/<24 hex digits>.json
    QString filePath(const QString& key) const;
    // The wait after `failures` failures in a row (1 for the first).
    static std::chrono::milliseconds backoffAfter(int failures);

    // The entry when it is at most maxAge old. When the key is not in memory
    // its file is read: at once up to 1 MiB, a longer one on the disk thread,
    // decoded there with the decoder given and announced once it is in.
    CacheEntryPtr peek(const QString& key, const CachePolicy& policy, CacheDecoder decoder = {});
    bool isStale(const QString& key, const CachePolicy& policy);
    // Starts a background fetch when the entry is stale and no back-off holds;
    // true when a fetch of the key runs after the call. A fetch started here
    // or by fetchEntry() decodes its value with the decoder given, if any.
    bool revalidate(const QString& key, const CachePolicy& policy, Loader loader, CacheDecoder decoder = {});
    // The loader's value, shared by every caller while it runs; stored when no
    // put, invalidate or clear came in between.
    QCoro::Task<Json> fetch(QString key, Loader loader);
    // fetch() without a copy of the value: every caller gets the one entry
    // made of it, whether it was stored or not.
    QCoro::Task<CacheEntryPtr> fetchEntry(QString key, Loader loader, CacheDecoder decoder = {});
    void put(const QString& key, Json data);
    // From memory or disk (read on the disk thread), any file length, at most
    // 30 days old; null otherwise.
    QCoro::Task<CacheEntryPtr> read(QString key);
    // Forgets every key that starts with the prefix, in memory and on disk.
    void invalidate(const QString& prefix);
    QCoro::Task<void> clear();
    QCoro::Task<void> trim();
    QCoro::Task<qint64> size();
    void dispose();
    // Waits until the writes and deletes asked so far have reached the disk
    // and what they tell the store is known here.
    void finishDiskJobs();

signals:
    // A key's value was stored or dropped.
    void changed(const QString& key);

private:
    // Its test holds the disk thread to see what waits for it.
    friend class TestSwr;

    using Request = cache::SharedResult<CacheEntryPtr>;
    // A loaded value made ready on a worker thread: decoded, compared with
    // the entry held before and written out as the key's file text.
    struct Prepared {
        Json data;
        std::any decoded;
        bool sameAsHeld = false;
        QByteArray file;
    };
    struct Backoff {
        QDateTime until;
        int failures = 0;
    };
    struct Slot {
        CacheEntryPtr entry;  // null while only the key's file holds it
        quint64 order = 0;    // first insertion, so drops are announced in that order
        quint64 lastUse = 0;
        QDateTime usedAt;
        qint64 bytes = 0;      // the length of its file text while the entry is held
        quint64 write = 0;     // the entry's write asked of the disk thread
        bool written = false;  // that write reached the file
    };
    // Reads of a key's file pending on the disk thread. A read asked for
    // before `since` was overtaken by a put, invalidate or clear.
    struct DiskLoad {
        quint64 since = 0;
        quint64 last = 0;
        bool announce = false;
    };

    bool disposed() const { return disposed_; }
    QDateTime now() const { return clock_(); }
    qint64 ageMs(const CacheEntry& entry) const { return cache::msBetween(entry.at, now()); }
    CacheEntryPtr memoryEntry(const QString& key) const;
    // The memory entry, counted as used.
    CacheEntryPtr useEntry(const QString& key);
    Slot& remember(const QString& key, CacheEntryPtr entry, qint64 bytes);
    // Keeps an entry read from its file.
    void adopt(const QString& key, CacheEntryPtr entry, qint64 bytes);
    void markWritten(const QString& key, quint64 write, bool written);
    // Drops the least recently used entries from memory down to the budget.
    void shrinkMemory();
    static void release(CacheEntryPtr entry);
    QStringList keysInOrder(const QStringList& keys) const;
    bool dropping(const QString& key) const;
    // Reads the key's file on the disk thread after the writes and deletes
    // asked before, and keeps what it holds unless a put, invalidate or
    // clear came in between.
    QCoro::Task<CacheEntryPtr> loadFromDisk(QString key, CacheDecoder decoder, bool announceIt);
    std::shared_ptr<Request> join(const QString& key, Loader loader, CacheDecoder decoder);
    QCoro::Task<void> runFetch(QString key, std::shared_ptr<Request> request, Loader loader, CacheDecoder decoder);
    static Prepared prepare(Json value, const CacheDecoder& decoder, const CacheEntryPtr& held,
                            const QByteArray& fileHead);
    QByteArray fileHead(const QString& key, const QDateTime& at) const;
    void settleFetch(const QString& key, const std::shared_ptr<Request>& request, const CacheEntryPtr& entry,
                     bool sameAsHeld, QByteArray file);
    void recordFailure(const QString& key, const std::shared_ptr<Request>& request);
    // Keeps the data as the key's entry, announcing it unless told it changed nothing.
    void store(const QString& key, Json data, bool changed = true);
    // Keeps the entry with its file text, announcing it unless told it changed nothing.
    void keep(const QString& key, CacheEntryPtr entry, QByteArray file, bool changed);
    void announce(const QString& key);
    static QByteArray fileText(const QByteArray& head, const Json& data);
    void writeFile(const QString& key, quint64 write, const QString& path, const QByteArray& text);
    void dropOnDisk(const QString& prefix);
    void addDiskJob(std::function<void()> job);
    void trimSoon();

    QString root_;
    cache::Clock clock_;
    SwrLimits limits_;
    QHash<QString, Slot> entries_;
    // Keys whose file peek() found missing, too long or unusable. Views peek
    // while they build, so it does not look again: a file only appears when
    // this store writes it, and then the key is in memory first.
    QSet<QString> notOnDisk_;
    quint64 nextOrder_ = 0;
    quint64 uses_ = 0;
    quint64 nextWrite_ = 0;
    qint64 memoryBytes_ = 0;
    QHash<QString, DiskLoad> diskLoads_;
    quint64 nextLoad_ = 0;
    QHash<QString, std::shared_ptr<Request>> inflight_;
    QHash<QString, Backoff> backoff_;
    // Writes and deletes run in order on a thread of their own, so a large
    // result reaches its file without holding up the window; clear waits
    // for what is pending before it touches the disk.
    QThreadPool* disk_;
    // Prefixes whose files are still to be deleted: reads treat them as gone.
    QStringList pendingDrops_;
    std::optional<qint64> size_;
    // Counts clears, so a measure that ran before one does not set the size.
    quint64 sizeEpoch_ = 0;
    bool trimming_ = false;
    bool disposed_ = false;
    QTimer trimTimer_;
    // The turn a fetch waits before its loader runs: ended with the store, so
    // a fetch still waiting then ends instead of staying parked for good.
    async::Delays fetchTurns_;
};
