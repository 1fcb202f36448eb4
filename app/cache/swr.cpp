#include "cache/swr.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent>
#include <algorithm>

#include "core/async.h"
#include "core/errors.h"
#include "core/lifetime.h"

using namespace std::chrono_literals;

namespace {

const QString kWriteLog = QStringLiteral("swr write: ");
const QString kSwrTrimLog = QStringLiteral("swr trim: ");
const QString kSwrInvalidateLog = QStringLiteral("swr invalidate: ");
const QString kSwrClearLog = QStringLiteral("swr clear: ");

void logFailure(const QString& prefix, const std::exception& error)
{
    qWarning().noquote() << prefix + errorText(error);
}

}  // namespace

SwrStore::SwrStore(QString root, cache::Clock clock, SwrLimits limits, QObject* parent)
    : QObject(parent), root_(std::move(root)), clock_(std::move(clock)), limits_(limits), disk_(new QThreadPool(this))
{
    disk_->setMaxThreadCount(1);
    trimTimer_.setSingleShot(true);
    trimTimer_.setInterval(limits_.trimDelay);
    connect(&trimTimer_, &QTimer::timeout, this, [this] { async::start(trim(), kSwrTrimLog); });
}

SwrStore::~SwrStore()
{
    // Values already handed to put() still reach the disk.
    disk_->waitForDone();
    disposed_ = true;
    fetchTurns_.endAll();
}

QString SwrStore::filePath(const QString& key) const
{
    return root_ + QLatin1Char('/') + cache::namespaceOf(key) + QLatin1Char('/') + cache::fileStem(key) +
           QStringLiteral(".json");
}

std::chrono::milliseconds SwrStore::backoffAfter(int failures)
{
    const int doublings = std::clamp(failures - 1, 0, kMaxBackoffDoublings);
    return std::min<std::chrono::milliseconds>(kFirstBackoff * (1LL << doublings), kMaxBackoff);
}

CacheEntryPtr SwrStore::memoryEntry(const QString& key) const
{
    const auto it = entries_.constFind(key);
    return it == entries_.constEnd() ? nullptr : it->entry;
}

void SwrStore::remember(const QString& key, CacheEntryPtr entry)
{
    auto it = entries_.find(key);
    if (it == entries_.end())
        entries_.insert(key, {std::move(entry), nextOrder_++});
    else
        it->entry = std::move(entry);
}

QStringList SwrStore::keysInOrder(const QStringList& keys) const
{
    QStringList ordered = keys;
    std::sort(ordered.begin(), ordered.end(),
              [this](const QString& a, const QString& b) { return entries_.value(a).order < entries_.value(b).order; });
    return ordered;
}

CacheEntryPtr SwrStore::peek(const QString& key, const CachePolicy& policy)
{
    CacheEntryPtr entry = memoryEntry(key);
    if (!entry) {
        if (notOnDisk_.contains(key)) return nullptr;
        entry = readDisk(key, limits_.maxPeekFileBytes);
        if (!entry) {
            notOnDisk_.insert(key);
            return nullptr;
        }
        remember(key, entry);
    }
    return ageMs(*entry) <= policy.maxAge.count() ? entry : nullptr;
}

CacheEntryPtr SwrStore::readDisk(const QString& key, std::optional<qint64> maxLength)
{
    for (const QString& prefix : pendingDrops_) {
        if (key.startsWith(prefix)) return nullptr;  // its file is about to go
    }
    const QString path = filePath(key);
    const QFileInfo info(path);
    if (!info.isFile() || (maxLength && info.size() > *maxLength)) return nullptr;
    try {
        const Json file = files::readJson(path, maxLength.value_or(files::kReadLimit));
        if (!file.is_object()) return nullptr;
        const auto version = file.find("v");
        const auto storedKey = file.find("key");
        const auto at = file.find("at");
        const auto data = file.find("data");
        if (version == file.end() || *version != kVersion) return nullptr;
        if (storedKey == file.end() || !storedKey->is_string() || json::toQString(storedKey->get<std::string>()) != key)
            return nullptr;
        if (at == file.end() || !at->is_number_integer()) return nullptr;
        const QDateTime storedAt = QDateTime::fromMSecsSinceEpoch(at->get<qint64>(), Qt::UTC);
        if (!storedAt.isValid()) return nullptr;
        // Reading counts as use: the trim removes the least recently used files first.
        files::touch(path, now());
        return std::make_shared<const CacheEntry>(data == file.end() ? Json() : *data, storedAt);
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool SwrStore::isStale(const QString& key, const CachePolicy& policy)
{
    const CacheEntryPtr entry = peek(key, policy);
    return !entry || ageMs(*entry) >= policy.staleAfter.count();
}

bool SwrStore::revalidate(const QString& key, const CachePolicy& policy, Loader loader, CacheDecoder decoder)
{
    if (inflight_.contains(key)) return true;
    if (!isStale(key, policy)) return false;
    const auto backoff = backoff_.constFind(key);
    if (backoff != backoff_.constEnd() && backoff->until > now()) return false;
    join(key, std::move(loader), std::move(decoder));
    return true;
}

QCoro::Task<Json> SwrStore::fetch(QString key, Loader loader)
{
    const std::shared_ptr<Request> request = join(key, std::move(loader), {});
    const CacheEntryPtr entry = co_await cache::awaitShared(request);
    co_return entry->data;
}

QCoro::Task<CacheEntryPtr> SwrStore::fetchEntry(QString key, Loader loader, CacheDecoder decoder)
{
    const std::shared_ptr<Request> request = join(key, std::move(loader), std::move(decoder));
    co_return co_await cache::awaitShared(request);
}

std::shared_ptr<SwrStore::Request> SwrStore::join(const QString& key, Loader loader, CacheDecoder decoder)
{
    if (auto running = inflight_.value(key)) return running;
    auto request = std::make_shared<Request>();
    inflight_.insert(key, request);
    runFetch(key, request, std::move(loader), std::move(decoder));
    return request;
}

QCoro::Task<void> SwrStore::runFetch(QString key, std::shared_ptr<Request> request, Loader loader, CacheDecoder decoder)
{
    const lifetime::Guard alive(this, &SwrStore::disposed);
    co_await fetchTurns_.sleepFor(0ms);  // callers get the request before the loader runs
    if (!alive) {
        request->fail(std::make_exception_ptr(StateError(QStringLiteral("the cache store was closed"))));
        co_return;
    }
    Json value;
    std::exception_ptr error;
    try {
        value = co_await loader();
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        if (alive) recordFailure(key, request);
        request->fail(error);
        co_return;
    }
    if (!alive) {
        request->resolve(std::make_shared<const CacheEntry>(std::move(value), QDateTime::currentDateTimeUtc()));
        co_return;
    }
    // A value may hold hundreds of thousands of records: decoding, comparing
    // and writing it out as text happen on a worker thread.
    const QDateTime at = now();
    const CacheEntryPtr held = memoryEntry(key);
    // Held by pointer: awaiting a future copies its result.
    QFuture<std::shared_ptr<Prepared>> preparing =
        QtConcurrent::run([value = std::move(value), decoder, held, head = fileHead(key, at)]() mutable {
            return std::make_shared<Prepared>(prepare(std::move(value), decoder, held, head));
        });
    const std::shared_ptr<Prepared> ready = co_await preparing;
    Prepared& prepared = *ready;
    auto entry = std::make_shared<const CacheEntry>(std::move(prepared.data), at, std::move(prepared.decoded),
                                                    prepared.decoded.has_value() ? decoder.id : nullptr);
    if (alive) {
        // An entry read from disk meanwhile is compared here.
        const CacheEntryPtr heldNow = memoryEntry(key);
        const bool same = heldNow == held ? prepared.sameAsHeld : heldNow && heldNow->data == entry->data;
        settleFetch(key, request, entry, same, std::move(prepared.file));
    }
    request->resolve(std::move(entry));
}

SwrStore::Prepared SwrStore::prepare(Json value, const CacheDecoder& decoder, const CacheEntryPtr& held,
                                     const QByteArray& fileHead)
{
    Prepared prepared;
    if (decoder.decode) {
        try {
            prepared.decoded = decoder.decode(value);
        } catch (...) {
            // Decoded again where it is read, which reports the error.
        }
    }
    prepared.sameAsHeld = held && held->data == value;
    prepared.file = fileText(fileHead, value);
    prepared.data = std::move(value);
    return prepared;
}

QByteArray SwrStore::fileHead(const QString& key, const QDateTime& at) const
{
    // {"v":1,"key":...,"at":...,"data":...}
    const std::string head = "{\"v\":" + std::to_string(kVersion) + ",\"key\":" + json::dump(Json(json::toStd(key))) +
                             ",\"at\":" + std::to_string(at.toMSecsSinceEpoch()) + ",\"data\":";
    return QByteArray::fromStdString(head);
}

QByteArray SwrStore::fileText(const QByteArray& head, const Json& data)
{
    const std::string body = json::dump(data);
    QByteArray text;
    text.reserve(head.size() + qsizetype(body.size()) + 1);
    text.append(head);
    text.append(body.data(), qsizetype(body.size()));
    text.append('}');
    return text;
}

void SwrStore::recordFailure(const QString& key, const std::shared_ptr<Request>& request)
{
    if (inflight_.value(key) != request) return;  // a put, invalidate or clear came in between
    const int failures = backoff_.value(key).failures + 1;
    backoff_.insert(key, {now() + backoffAfter(failures), failures});
    inflight_.remove(key);
}

void SwrStore::settleFetch(const QString& key, const std::shared_ptr<Request>& request, const CacheEntryPtr& entry,
                           bool sameAsHeld, QByteArray file)
{
    if (inflight_.value(key) != request) return;  // a put, invalidate or clear came in between
    backoff_.remove(key);
    // A refresh that brings the data already held is stored (it is fresh
    // now) but changes nothing: announcing it would have every view that
    // peeks the key peek again, and an entry that is stale at once would
    // be fetched round and round.
    keep(key, entry, std::move(file), !sameAsHeld);
    // Listeners of the change may have put the key or started another fetch.
    if (inflight_.value(key) == request) inflight_.remove(key);
}

void SwrStore::put(const QString& key, Json data)
{
    inflight_.remove(key);
    backoff_.remove(key);
    store(key, std::move(data));
}

void SwrStore::store(const QString& key, Json data, bool changed)
{
    const QDateTime at = now();
    const QByteArray file = fileText(fileHead(key, at), data);
    keep(key, std::make_shared<const CacheEntry>(std::move(data), at), file, changed);
}

void SwrStore::keep(const QString& key, CacheEntryPtr entry, QByteArray file, bool changed)
{
    addDiskJob([this, path = filePath(key), file = std::move(file)] { writeFile(path, file); });
    CacheEntryPtr replaced = memoryEntry(key);
    remember(key, std::move(entry));
    // The last hold of a large value takes long to free.
    if (replaced && replaced.use_count() == 1)
        QThreadPool::globalInstance()->start([replaced = std::move(replaced)] {});
    if (changed) announce(key);
}

void SwrStore::announce(const QString& key)
{
    if (!disposed_) emit changed(key);
}

void SwrStore::writeFile(const QString& path, const QByteArray& text)
{
    qint64 grown = 0;
    try {
        const QFileInfo old(path);
        const qint64 oldLength = old.isFile() ? old.size() : 0;
        files::writeWhole(path, text, {.flush = files::Flush::ToSystem});
        grown = text.size() - oldLength;
    } catch (const std::exception& error) {
        logFailure(kWriteLog, error);
    }
    QMetaObject::invokeMethod(
        this,
        [this, grown] {
            if (size_) *size_ += grown;
            trimSoon();
        },
        Qt::QueuedConnection);
}

void SwrStore::addDiskJob(std::function<void()> job) { disk_->start(std::move(job)); }

void SwrStore::finishDiskJobs()
{
    disk_->waitForDone();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

QCoro::Task<CacheEntryPtr> SwrStore::read(QString key)
{
    if (CacheEntryPtr entry = peek(key, {0ms, kReadMaxAge})) co_return entry;
    if (entries_.contains(key)) co_return CacheEntryPtr();  // in memory, but too old
    // peek() leaves files above its length limit to this path.
    const CacheEntryPtr fromDisk = readDisk(key, std::nullopt);
    if (!fromDisk) co_return CacheEntryPtr();
    remember(key, fromDisk);
    co_return ageMs(*fromDisk) <= kReadMaxAge.count() ? fromDisk : CacheEntryPtr();
}

void SwrStore::invalidate(const QString& prefix)
{
    for (auto it = inflight_.begin(); it != inflight_.end();) {
        it = it.key().startsWith(prefix) ? inflight_.erase(it) : std::next(it);
    }
    for (auto it = backoff_.begin(); it != backoff_.end();) {
        it = it.key().startsWith(prefix) ? backoff_.erase(it) : std::next(it);
    }

    QStringList dropped;
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) {
        if (it.key().startsWith(prefix)) dropped.append(it.key());
    }
    dropped = keysInOrder(dropped);
    for (const QString& key : dropped) {
        entries_.remove(key);
        addDiskJob([path = filePath(key)] { files::removeQuietly(path); });
    }
    pendingDrops_.append(prefix);
    addDiskJob([this, prefix] { dropOnDisk(prefix); });

    for (const QString& key : dropped) announce(key);
}

void SwrStore::dropOnDisk(const QString& prefix)
{
    try {
        cache::dropPrefixOnDisk(root_, prefix, [](const QString& path, const Json&) { files::removeFile(path); });
    } catch (const std::exception& error) {
        logFailure(kSwrInvalidateLog, error);
    }
    // Reads may find the prefix's files again once they are gone.
    QMetaObject::invokeMethod(
        this, [this, prefix] { pendingDrops_.removeOne(prefix); }, Qt::QueuedConnection);
}

QCoro::Task<void> SwrStore::clear()
{
    inflight_.clear();
    backoff_.clear();
    const QStringList dropped = keysInOrder(entries_.keys());
    entries_.clear();
    finishDiskJobs();
    try {
        files::removeTree(root_);
    } catch (const std::exception& error) {
        logFailure(kSwrClearLog, error);
    }
    size_ = 0;
    for (const QString& key : dropped) announce(key);
    co_return;
}

void SwrStore::trimSoon()
{
    if (disposed_) return;
    trimTimer_.start();
}

qint64 SwrStore::measure()
{
    qint64 total = 0;
    for (const files::FileEntry& file : files::listFiles(root_)) total += file.size;
    size_ = total;
    return total;
}

QCoro::Task<qint64> SwrStore::size()
{
    if (!QFileInfo(root_).isDir()) co_return 0;
    co_return measure();
}

QCoro::Task<void> SwrStore::trim()
{
    if (trimming_) co_return;
    trimming_ = true;
    try {
        qint64 total = 0;
        if (size_)
            total = *size_;
        else
            total = co_await size();
        if (total > limits_.maxBytes) {
            QList<files::FileEntry> files = files::listFiles(root_);
            total = 0;
            for (const files::FileEntry& file : files) total += file.size;
            size_ = total;
            if (total > limits_.maxBytes) {
                const qint64 target = limits_.maxBytes * 9 / 10;
                std::stable_sort(files.begin(), files.end(), [](const files::FileEntry& a, const files::FileEntry& b) {
                    return a.modified < b.modified;
                });
                for (const files::FileEntry& file : files) {
                    if (total <= target) break;
                    try {
                        files::removeFile(file.path);
                        total -= file.size;
                    } catch (const files::FileError&) {
                        // Still there: it stays counted.
                    }
                }
            }
        }
        size_ = total;
    } catch (const std::exception& error) {
        logFailure(kSwrTrimLog, error);
    }
    trimming_ = false;
}

void SwrStore::dispose()
{
    disposed_ = true;
    trimTimer_.stop();
    finishDiskJobs();
    fetchTurns_.endAll();
}
