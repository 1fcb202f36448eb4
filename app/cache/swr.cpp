/*
 * Keeps JSON values by key in memory and on disk, and refreshes stale ones while the old value can
 * still be shown. A peek answers from memory or a small file; larger files are read on a disk
 * thread and announced when in. Fetches for one key share a request, whose value is prepared on a
 * worker thread, stored and then announced. Disk jobs run one at a time in the order asked and
 * report back through queued calls, so the tables stay on the store's thread. A fetch or read
 * overtaken by a put, invalidate or clear finds its table entry gone or replaced and stores
 * nothing.
 */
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

#include "cache/swr_files.h"
#include "core/async.h"
#include "core/errors.h"
#include "core/lifetime.h"

using namespace std::chrono_literals;

namespace {

const QString kWriteLog = QStringLiteral("swr write: ");
const QString kSwrTrimLog = QStringLiteral("swr trim: ");
const QString kSwrInvalidateLog = QStringLiteral("swr invalidate: ");
const QString kSwrClearLog = QStringLiteral("swr clear: ");
const QString kSwrReadLog = QStringLiteral("swr read: ");

void logFailure(const QString& prefix, const std::exception& error)
{
    qWarning().noquote() << prefix + errorText(error);
}

}  // namespace

SwrStore::SwrStore(QString root, cache::Clock clock, SwrLimits limits, QObject* parent)
    : QObject(parent), root_(std::move(root)), clock_(std::move(clock)), limits_(limits), disk_(new QThreadPool(this))
{
    // One thread means one order: a read sees the writes queued before it, and a deletion cannot
    // overtake an earlier write.
    disk_->setMaxThreadCount(1);
    trimTimer_.setSingleShot(true);
    trimTimer_.setInterval(limits_.trimDelay);
    connect(&trimTimer_, &QTimer::timeout, this, [this] { async::start(trim(), kSwrTrimLog); });
}

SwrStore::~SwrStore()
{
    // Values already handed to put() still reach the disk.
    disk_->waitForDone();
    // From here on announce() and trimSoon() do nothing, which has to hold before the waits of
    // pending fetches are ended.
    disposed_ = true;
    fetchTurns_.endAll();
}

// The key "demo@guest/en-US/album/42" lies in the folder "demo@guest", so a whole namespace can be
// dropped by removing one folder.
QString SwrStore::filePath(const QString& key) const
{
    return root_ + QLatin1Char('/') + cache::namespaceOf(key) + QLatin1Char('/') + cache::fileStem(key) +
           QStringLiteral(".json");
}

std::chrono::milliseconds SwrStore::backoffAfter(int failures)
{
    // The first failure waits kFirstBackoff, the second twice and the third four times that. The
    // clamp keeps the shift within range however many failures there are, and the result stops at
    // kMaxBackoff.
    const int doublings = std::clamp(failures - 1, 0, kMaxBackoffDoublings);
    return std::min<std::chrono::milliseconds>(kFirstBackoff * (1LL << doublings), kMaxBackoff);
}

// Does not count as a use, so looking here does not keep an entry in memory. Null also stands for
// a slot whose value was let go to save memory.
CacheEntryPtr SwrStore::memoryEntry(const QString& key) const
{
    const auto it = entries_.constFind(key);
    return it == entries_.constEnd() ? nullptr : it->entry;
}

CacheEntryPtr SwrStore::useEntry(const QString& key)
{
    const auto it = entries_.find(key);
    if (it == entries_.end() || !it->entry) return nullptr;
    // These two marks are what shrinkMemory() goes by when it picks the entries to let go.
    it->lastUse = ++uses_;
    it->usedAt = now();
    return it->entry;
}

SwrStore::Slot& SwrStore::remember(const QString& key, CacheEntryPtr entry, qint64 bytes)
{
    // Forgetting the disk loads marks a read still under way as overtaken, so an older value from
    // the file cannot replace this one.
    notOnDisk_.remove(key);
    diskLoads_.remove(key);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        Slot added;
        // The order is given once and kept when the value is replaced, so announcements follow the
        // order in which the keys first came in.
        added.order = nextOrder_++;
        it = entries_.insert(key, std::move(added));
    }
    // Replacing 300 bytes by 500 adds 200. A slot whose value was let go has 0 bytes, so it adds
    // the full length again.
    memoryBytes_ += bytes - it->bytes;
    it->entry = std::move(entry);
    it->bytes = bytes;
    it->lastUse = ++uses_;
    it->usedAt = now();
    return *it;
}

void SwrStore::adopt(const QString& key, CacheEntryPtr entry, qint64 bytes)
{
    Slot& slot = remember(key, std::move(entry), bytes);
    slot.written = true;  // it came from its file
    shrinkMemory();
}

void SwrStore::markWritten(const QString& key, quint64 write, bool written)
{
    const auto it = entries_.find(key);
    // A newer value has taken the slot, and the report of its own write will settle it. A failed
    // write leaves the entry marked unwritten, so memory keeps what may be the only copy.
    if (it == entries_.end() || it->write != write) return;
    it->written = written;
    shrinkMemory();
}

void SwrStore::shrinkMemory()
{
    if (memoryBytes_ <= limits_.maxMemoryBytes) return;
    // The entry used last stays whatever its length, and so do the entries
    // used within the hold: views are showing them.
    const QDateTime now = this->now();
    QList<QHash<QString, Slot>::iterator> held;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        // Only written entries may go, as they can be read back from their files.
        if (it->entry && it->written && it->lastUse != uses_ &&
            cache::msBetween(it->usedAt, now) >= limits_.holdUsed.count())
            held.append(it);
    }
    std::sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; });
    for (const auto& it : held) {
        if (memoryBytes_ <= limits_.maxMemoryBytes) break;
        memoryBytes_ -= it->bytes;
        // The slot itself stays with its order; a later peek finds no value in it and goes to the
        // file.
        it->bytes = 0;
        release(std::exchange(it->entry, nullptr));
    }
}

void SwrStore::release(CacheEntryPtr entry)
{
    // The last hold of a large value takes long to free.
    if (entry && entry.use_count() == 1) QThreadPool::globalInstance()->start([entry = std::move(entry)] {});
}

// The keys must still be in entries_, so callers sort them before they remove anything.
QStringList SwrStore::keysInOrder(const QStringList& keys) const
{
    QStringList ordered = keys;
    std::sort(ordered.begin(), ordered.end(),
              [this](const QString& a, const QString& b) { return entries_.value(a).order < entries_.value(b).order; });
    return ordered;
}

// Answers at once, so it may return null for a value that is on disk: a large file is loaded in
// the background and changed() then tells the caller to peek again.
CacheEntryPtr SwrStore::peek(const QString& key, const CachePolicy& policy, CacheDecoder decoder)
{
    CacheEntryPtr entry = useEntry(key);
    if (!entry) {
        // Views may peek often; a key known to have no file, or already being read, must not cost
        // another look at the disk.
        if (notOnDisk_.contains(key) || diskLoads_.contains(key)) return nullptr;
        // The deletion is queued but may not have run yet, so the file could still be there with a
        // value that was invalidated.
        if (dropping(key)) {
            notOnDisk_.insert(key);
            return nullptr;
        }
        const QString path = filePath(key);
        const QFileInfo info(path);
        if (info.isFile() && info.size() > limits_.maxPeekFileBytes) {
            async::start([](QCoro::Task<CacheEntryPtr> loading) -> QCoro::Task<void> { co_await std::move(loading); }(
                                                                    loadFromDisk(key, std::move(decoder), true)),
                         kSwrReadLog);
            return nullptr;
        }
        swr_files::LoadedFile loaded =
            swr_files::readEntryFile(path, key, limits_.maxPeekFileBytes, now(), {}, kVersion);
        if (!loaded.entry) {
            notOnDisk_.insert(key);
            return nullptr;
        }
        entry = loaded.entry;
        adopt(key, std::move(loaded.entry), loaded.bytes);
    }
    // An entry that is too old is withheld from this caller but stays in memory, since another
    // policy may accept it.
    return ageMs(*entry) <= policy.maxAge.count() ? entry : nullptr;
}

bool SwrStore::dropping(const QString& key) const
{
    return std::any_of(pendingDrops_.cbegin(), pendingDrops_.cend(),
                       [&key](const QString& prefix) { return key.startsWith(prefix); });
}

QCoro::Task<CacheEntryPtr> SwrStore::loadFromDisk(QString key, CacheDecoder decoder, bool announceIt)
{
    const lifetime::Guard alive(this);
    // Numbers start at 1, so a `since` of 0 marks a table entry made just now. If load 4 is
    // running when an invalidate erases the entry, load 5 makes a new one with `since` 5, and load
    // 4 then sees that it was overtaken.
    const quint64 load = ++nextLoad_;
    DiskLoad& pending = diskLoads_[key];
    if (!pending.since) pending.since = load;
    pending.last = load;
    pending.announce = pending.announce || announceIt;
    // The disk thread runs its jobs in order: the read sees the writes and
    // deletes asked before it.
    QFuture<swr_files::LoadedFile> reading =
        QtConcurrent::run(disk_, [path = filePath(key), key, at = now(), decoder = std::move(decoder)] {
            return swr_files::readEntryFile(path, key, std::nullopt, at, decoder, kVersion);
        });
    swr_files::LoadedFile loaded = co_await reading;
    // The store may be gone after the wait, so no member is touched before this check.
    if (!alive) co_return loaded.entry;
    const auto it = diskLoads_.find(key);
    if (it == diskLoads_.end() || load < it->since) co_return memoryEntry(key);  // overtaken
    // Copied before the table entry is erased; remember() would erase it as well.
    const bool announceAfter = it->announce;
    if (it->last == load) diskLoads_.erase(it);
    if (CacheEntryPtr held = memoryEntry(key)) co_return held;
    CacheEntryPtr entry = loaded.entry;
    if (entry)
        adopt(key, std::move(loaded.entry), loaded.bytes);
    else
        notOnDisk_.insert(key);
    // Announced even when nothing was found, so that a view whose revalidate() was put off by the
    // read can ask again.
    if (announceAfter) announce(key);
    co_return entry;
}

// A missing entry and one past maxAge both count as stale, as peek() returns null for either.
bool SwrStore::isStale(const QString& key, const CachePolicy& policy)
{
    const CacheEntryPtr entry = peek(key, policy);
    return !entry || ageMs(*entry) >= policy.staleAfter.count();
}

// Returns whether a fetch for the key is now under way. The back-off is respected only here;
// fetch() and fetchEntry() go straight to join().
bool SwrStore::revalidate(const QString& key, const CachePolicy& policy, Loader loader, CacheDecoder decoder)
{
    if (inflight_.contains(key)) return true;
    // A file being read on the disk thread decides once it is in; the
    // peek in isStale() may start reading one.
    if (!isStale(key, policy) || diskLoads_.contains(key)) return false;
    const auto backoff = backoff_.constFind(key);
    if (backoff != backoff_.constEnd() && backoff->until > now()) return false;
    join(key, std::move(loader), std::move(decoder));
    return true;
}

QCoro::Task<Json> SwrStore::fetch(QString key, Loader loader)
{
    // Passes no decoder, and a running request is joined as it is.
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
    // The second caller's loader and decoder are dropped: the request that is running serves both.
    if (auto running = inflight_.value(key)) return running;
    auto request = std::make_shared<Request>();
    // Entered first because a finishing fetch compares itself with this table to learn whether it
    // still counts.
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
        // The failure is recorded before the waiters hear of it, so one that asks again at once
        // finds the back-off set and no finished request in the way.
        if (alive) recordFailure(key, request);
        request->fail(error);
        co_return;
    }
    // The store closed while the loader ran. The waiters still get their value, but it is not
    // stored, and the system time is used because the store's clock may be gone.
    if (!alive) {
        request->resolve(std::make_shared<const CacheEntry>(std::move(value), QDateTime::currentDateTimeUtc()));
        co_return;
    }
    // A value may hold hundreds of thousands of records: decoding, comparing
    // and writing it out as text happen on a worker thread.
    const QDateTime at = now();
    // Both this pointer and the time are taken on the store's thread; the worker compares with
    // this snapshot and not with the table.
    const CacheEntryPtr held = memoryEntry(key);
    // Held by pointer: awaiting a future copies its result.
    QFuture<std::shared_ptr<Prepared>> preparing =
        QtConcurrent::run([value = std::move(value), decoder, held, head = fileHead(key, at)]() mutable {
            return std::make_shared<Prepared>(prepare(std::move(value), decoder, held, head));
        });
    const std::shared_ptr<Prepared> ready = co_await preparing;
    Prepared& prepared = *ready;
    // The worker got a copy of the decoder, so its id is still at hand to mark which decoder made
    // the decoded form.
    auto entry = std::make_shared<const CacheEntry>(std::move(prepared.data), at, std::move(prepared.decoded),
                                                    prepared.decoded.has_value() ? decoder.id : nullptr);
    if (alive) {
        // An entry read from disk meanwhile is compared here.
        const CacheEntryPtr heldNow = memoryEntry(key);
        // The worker's comparison holds only while the same entry is in memory; otherwise the data
        // is compared again on this thread.
        const bool same = heldNow == held ? prepared.sameAsHeld : heldNow && heldNow->data == entry->data;
        settleFetch(key, request, entry, same, std::move(prepared.file));
    }
    // Settled last, so a woken caller that peeks finds the value already stored.
    request->resolve(std::move(entry));
}

// Uses nothing of the store itself, so it may run on after the store is gone. The value is moved
// out last because the steps before it still read it.
SwrStore::Prepared SwrStore::prepare(Json value, const CacheDecoder& decoder, const CacheEntryPtr& held,
                                     const QByteArray& fileHead)
{
    Prepared prepared;
    prepared.decoded = swr_files::decodedOrNothing(decoder, value);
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
    // The one extra byte is for the closing brace, so the text grows in a single allocation.
    text.reserve(head.size() + qsizetype(body.size()) + 1);
    text.append(head);
    text.append(body.data(), qsizetype(body.size()));
    text.append('}');
    return text;
}

void SwrStore::recordFailure(const QString& key, const std::shared_ptr<Request>& request)
{
    if (inflight_.value(key) != request) return;  // a put, invalidate or clear came in between
    // A key without an entry starts from 0 and so gets 1. The count goes on rising until a
    // success, a put, an invalidate or a clear removes it.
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
    // A fetch still running is cut off from the table: its waiters get their value, but it no
    // longer overwrites this one.
    inflight_.remove(key);
    backoff_.remove(key);
    store(key, std::move(data));
}

void SwrStore::store(const QString& key, Json data, bool changed)
{
    const QDateTime at = now();
    // Built before the data is moved into the entry on the next line.
    const QByteArray file = fileText(fileHead(key, at), data);
    keep(key, std::make_shared<const CacheEntry>(std::move(data), at), file, changed);
}

void SwrStore::keep(const QString& key, CacheEntryPtr entry, QByteArray file, bool changed)
{
    const quint64 write = ++nextWrite_;
    // The length of the file text stands for the entry's size in memory and is read before the
    // text is moved into the job.
    const qint64 bytes = file.size();
    addDiskJob([this, key, write, path = filePath(key), file = std::move(file)] { writeFile(key, write, path, file); });
    // Holding the old value keeps remember() from freeing it on this thread; release() can then
    // pass it to a worker.
    CacheEntryPtr replaced = memoryEntry(key);
    Slot& slot = remember(key, std::move(entry), bytes);
    slot.write = write;
    slot.written = false;
    release(std::move(replaced));
    shrinkMemory();
    // Listeners may peek, put or invalidate from the signal, so it comes after the slot and the
    // memory count are settled.
    if (changed) announce(key);
}

void SwrStore::announce(const QString& key)
{
    if (!disposed_) emit changed(key);
}

// Runs on the disk thread and touches no table; the outcome goes back to the store's thread as a
// queued call.
void SwrStore::writeFile(const QString& key, quint64 write, const QString& path, const QByteArray& text)
{
    qint64 grown = 0;
    bool written = false;
    try {
        const QFileInfo old(path);
        const qint64 oldLength = old.isFile() ? old.size() : 0;
        files::writeWhole(path, text, {.flush = files::Flush::ToSystem});
        // Only the difference counts: 900 bytes written over a file of 700 add 200 to the size.
        grown = text.size() - oldLength;
        written = true;
    } catch (const std::exception& error) {
        logFailure(kWriteLog, error);
    }
    QMetaObject::invokeMethod(
        this,
        [this, key, write, written, grown] {
            if (size_) *size_ += grown;
            markWritten(key, write, written);
            trimSoon();
        },
        Qt::QueuedConnection);
}

void SwrStore::addDiskJob(std::function<void()> job) { disk_->start(std::move(job)); }

// Blocks until the disk thread is idle, then delivers the reports it queued, so sizes, written
// marks and pending drops are up to date on return.
void SwrStore::finishDiskJobs()
{
    disk_->waitForDone();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

// Reads any file on the disk thread, whatever its length, and asks for no announcement, since the
// caller is waiting for the result itself.
QCoro::Task<CacheEntryPtr> SwrStore::read(QString key)
{
    const lifetime::Guard alive(this);
    CacheEntryPtr entry = useEntry(key);
    if (!entry) {
        QCoro::Task<CacheEntryPtr> loading = loadFromDisk(key, {}, false);
        entry = co_await std::move(loading);
        if (!alive) co_return CacheEntryPtr();
    }
    co_return entry&& ageMs(*entry) <= kReadMaxAge.count() ? entry : CacheEntryPtr();
}

void SwrStore::invalidate(const QString& prefix)
{
    // Erasing the running fetches does not stop them; when they finish they find themselves
    // missing here and store nothing.
    for (auto it = inflight_.begin(); it != inflight_.end();) {
        it = it.key().startsWith(prefix) ? inflight_.erase(it) : std::next(it);
    }
    for (auto it = backoff_.begin(); it != backoff_.end();) {
        it = it.key().startsWith(prefix) ? backoff_.erase(it) : std::next(it);
    }
    for (auto it = diskLoads_.begin(); it != diskLoads_.end();) {
        it = it.key().startsWith(prefix) ? diskLoads_.erase(it) : std::next(it);
    }

    QStringList dropped;
    // The keys are gathered first and announced at the very end, because a listener may change
    // entries_ while it is being walked.
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) {
        if (it.key().startsWith(prefix)) dropped.append(it.key());
    }
    dropped = keysInOrder(dropped);
    for (const QString& key : dropped) {
        memoryBytes_ -= entries_.value(key).bytes;
        entries_.remove(key);
        addDiskJob([path = filePath(key)] { files::removeQuietly(path); });
    }
    // Noted until the disk job is done, so that peek() does not bring back a file that is about to
    // go.
    pendingDrops_.append(prefix);
    addDiskJob([this, prefix] { dropOnDisk(prefix); });

    for (const QString& key : dropped) announce(key);
}

// Runs on the disk thread. The prefix is taken off the pending list once per call, even after a
// failure, so two invalidations of one prefix keep peeks away until the second is done.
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
    diskLoads_.clear();
    // Sorted while the slots still hold their order.
    const QStringList dropped = keysInOrder(entries_.keys());
    entries_.clear();
    memoryBytes_ = 0;
    // A size or trim result measured before the folder was emptied no longer matches this number
    // and is dropped.
    ++sizeEpoch_;
    // Writes still queued must finish first, or they would make files again after the folder is
    // removed.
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

QCoro::Task<qint64> SwrStore::size()
{
    const lifetime::Guard alive(this);
    const quint64 epoch = sizeEpoch_;
    QFuture<qint64> measuring = QtConcurrent::run(disk_, [root = root_] { return swr_files::folderBytes(root); });
    const qint64 total = co_await measuring;
    // The caller gets the total either way; only the stored estimate is protected from an outdated
    // one.
    if (alive && epoch == sizeEpoch_) size_ = total;
    co_return total;
}

QCoro::Task<void> SwrStore::trim()
{
    // An unknown size does not stop the trim, since it is trimFolder() that then finds out what is
    // left.
    if (trimming_ || (size_ && *size_ <= limits_.maxBytes)) co_return;
    trimming_ = true;
    const lifetime::Guard alive(this);
    const quint64 epoch = sizeEpoch_;
    QFuture<std::optional<qint64>> trimming =
        QtConcurrent::run(disk_, [root = root_, maxBytes = limits_.maxBytes]() -> std::optional<qint64> {
            try {
                return swr_files::trimFolder(root, maxBytes);
            } catch (const std::exception& error) {
                logFailure(kSwrTrimLog, error);
                // No number means the old estimate stays, while the trim below still ends normally
                // and can be tried again.
                return std::nullopt;
            }
        });
    const std::optional<qint64> left = co_await trimming;
    if (!alive) co_return;
    if (left && epoch == sizeEpoch_) size_ = *left;
    trimming_ = false;
}

void SwrStore::dispose()
{
    // Set first, so that the write reports delivered by finishDiskJobs() neither announce anything
    // nor start the trim timer again.
    disposed_ = true;
    trimTimer_.stop();
    finishDiskJobs();
    fetchTurns_.endAll();
}
