/*
 * Keeps downloaded audio on disk as pairs of an audio file and a JSON sidecar, and answers lookups
 * from them. A download is registered under its key in tasks_, runs detached, and shares one
 * completion object with callers that ask for the same key meanwhile. Cancelling marks the task,
 * aborts its request and wakes its wait, after which the download finds itself stale and stops.
 * Each stored download restarts a timer that leads to a trim, which removes expired, broken,
 * unreferenced and surplus files. After dispose(), lookups, new downloads and trims do nothing.
 */
#include "cache/audio_cache.h"

#include <QCoroFuture>
#include <QDebug>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QUrl>
#include <QtConcurrent>
#include <algorithm>

#include "core/async.h"
#include "core/errors.h"
#include "core/lenient.h"
#include "core/lifetime.h"
#include "net/http_client.h"

using namespace std::chrono_literals;
using models::field;

namespace {

const QString kTrimLog = QStringLiteral("audio cache trim: ");
const QString kInvalidateLog = QStringLiteral("audio cache invalidate: ");
const QString kClearLog = QStringLiteral("audio cache clear: ");

QString folderOf(const QString& path) { return path.left(path.lastIndexOf(QLatin1Char('/'))); }

// A sidecar names its audio file without any folder part.
bool isPlainFileName(const Json& file)
{
    if (!file.is_string()) return false;
    const QString name = json::toQString(file.get<std::string>());
    // The name is later joined to the sidecar's folder and may be deleted there, so one with a
    // slash could reach into another folder.
    return !name.isEmpty() && !name.contains(QLatin1Char('/'));
}

// Call only after isPlainFileName() accepted the value, since get() throws on anything but a
// string.
QString fileNameOf(const Json& file) { return json::toQString(file.get<std::string>()); }

bool isPresentNonNumber(const Json& value) { return !value.is_null() && !value.is_number(); }

// The sidecar's members that the lookup and the trim both require; an
// invalid QDateTime when they do not hold.
QDateTime storedAt(const Json& sidecar)
{
    if (!sidecar.is_object() || field(sidecar, "v") != AudioDiskCache::kVersion) return {};
    const Json& at = field(sidecar, "at");
    if (!at.is_number_integer() || !isPlainFileName(field(sidecar, "file"))) return {};
    return QDateTime::fromMSecsSinceEpoch(at.get<qint64>(), Qt::UTC);
}

// Whether the stored time lies within the dates a time value can hold
// (100,000,000 days either side of 1970). A sidecar with a time beyond them
// is neither valid nor expired: it gives nothing and nothing of it is deleted.
bool isRepresentableAt(const Json& sidecar)
{
    // That is 8,640,000,000,000,000 ms, far beyond 32 bits, so the product starts from a qint64.
    constexpr qint64 kMaxMs = qint64(100'000'000) * 24 * 60 * 60 * 1000;
    // Needs a sidecar that storedAt() accepted, as get() throws when the member is not a number.
    const qint64 at = field(sidecar, "at").get<qint64>();
    return at >= -kMaxMs && at <= kMaxMs;
}

// The sidecar goes first: if the program ends between the two steps, what remains is audio without
// a sidecar, which a later trim removes. Without an audio path only the sidecar goes.
void deleteEntry(const QString& sidecar, const QString& audio = {})
{
    files::removeQuietly(sidecar);
    if (!audio.isEmpty()) files::removeQuietly(audio);
}

// Root and prefix are taken by value because the coroutine outlives the call that started it.
// After the wait it reads nothing of the cache object.
QCoro::Task<void> dropPrefixLater(async::Delays* delays, QString root, QString prefix)
{
    // Coroutines of this kind start at once, so without the wait the deletion would run inside
    // invalidate() itself.
    QCoro::Task<void> turn = delays->sleepFor(0ms);
    co_await std::move(turn);
    cache::dropPrefixOnDisk(root, prefix, [](const QString& sidecar, const Json& object) {
        files::removeFile(sidecar);
        const Json& file = field(object, "file");
        if (isPlainFileName(file)) files::removeFile(folderOf(sidecar) + QLatin1Char('/') + fileNameOf(file));
    });
}

// Bytes of the stored files below the folder (temporary files left out).
qint64 storedBytes(const QString& root)
{
    // Uses no member of the cache, since size() runs this on a worker thread. Sidecars count too,
    // and a missing folder gives 0.
    qint64 total = 0;
    if (!QFileInfo(root).isDir()) return total;
    for (const files::FileEntry& file : files::listFiles(root)) {
        if (!file.path.endsWith(QLatin1String(".tmp"))) total += file.size;
    }
    return total;
}

}  // namespace

void AudioDiskCache::DownloadTask::cancel()
{
    // The flag is set before abort(), because abort() emits the reply's finished signal right away
    // and code run by it must already find the task stale. It also turns a nested or repeated call
    // into a no-op.
    if (cancelled) return;
    cancelled = true;
    if (request) request->abort();
    if (onCancel) onCancel();
}

AudioDiskCache::AudioDiskCache(QString root, cache::Clock clock, AudioCacheLimits limits, QObject* parent)
    : QObject(parent),
      root_(std::move(root)),
      clock_(std::move(clock)),
      limits_(limits),
      http_(net::createHttpClient(this))
{
    trimTimer_.setSingleShot(true);
    trimTimer_.setInterval(limits_.trimDelay);
    connect(&trimTimer_, &QTimer::timeout, this, &AudioDiskCache::trimNow);
}

// The coroutine of a running download may end after this object; its lifetime guard tells it so.
AudioDiskCache::~AudioDiskCache() { cancelAll(); }

// A key "p/42" gives <root>/p/ followed by the first 24 hex digits of the whole key's hash. A hash
// cannot be turned back into its key, so the sidecar stores the key as well.
QString AudioDiskCache::stemPath(const QString& key) const
{
    return root_ + QLatin1Char('/') + cache::namespaceOf(key) + QLatin1Char('/') + cache::fileStem(key);
}

// One sign of a playlist is enough, the declared type or the path's ending. The path excludes the
// query, so "/live/index.m3u8?t=1" is refused too. A playlist only points to the audio, so storing
// it would not store the track.
bool AudioDiskCache::isCacheable(const AudioStream& stream)
{
    const QUrl url(stream.url);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    static const QSet<QString> playlistTypes = {QStringLiteral("m3u8"), QStringLiteral("hls"), QStringLiteral("mpd"),
                                                QStringLiteral("dash")};
    if (playlistTypes.contains(stream.type.trimmed().toLower())) return false;
    const QString path = url.path().toLower();
    return !path.endsWith(QLatin1String(".m3u8")) && !path.endsWith(QLatin1String(".mpd"));
}

// Runs without suspending. An entry that is expired, empty, stored for another key or missing its
// audio is deleted on the way; a file error or unreadable JSON simply counts as a miss.
QCoro::Task<std::optional<AudioStream>> AudioDiskCache::get(QString key)
{
    if (disposed_) co_return std::nullopt;
    const QString meta = metaPath(key);
    if (!QFileInfo::exists(meta)) co_return std::nullopt;
    try {
        const Json sidecar = files::readJson(meta);
        const Json& storedKey = field(sidecar, "key");
        const QDateTime at = storedAt(sidecar);
        // The file name holds only part of a hash, so the stored key has the last word. Only the
        // sidecar goes here; its audio is then unreferenced and left to the trim.
        if (!at.isValid() || !storedKey.is_string() || json::toQString(storedKey.get<std::string>()) != key) {
            deleteEntry(meta);
            co_return std::nullopt;
        }
        if (!isRepresentableAt(sidecar)) co_return std::nullopt;
        const QString audio = folderOf(meta) + QLatin1Char('/') + fileNameOf(field(sidecar, "file"));
        // Age counts from the time in the sidecar, which the touch further down does not change.
        if (cache::olderThan(at, now(), limits_.maxAge)) {
            deleteEntry(meta, audio);
            co_return std::nullopt;
        }
        const QFileInfo audioInfo(audio);
        if (!audioInfo.isFile()) {
            deleteEntry(meta);
            co_return std::nullopt;
        }
        if (audioInfo.size() == 0) {
            deleteEntry(meta, audio);
            co_return std::nullopt;
        }
        // A wrongly typed number makes the lookup miss but deletes nothing. The check precedes the
        // touch, so an entry that is not handed out does not count as played.
        for (const char* name : {"bitRate", "size", "peak", "gain"}) {
            if (isPresentNonNumber(field(sidecar, name))) co_return std::nullopt;
        }
        // A lookup counts as use: the size limit drops the least recently played first.
        files::touch(audio, now());

        AudioStream stream;
        stream.url = QUrl::fromLocalFile(audio).toString();
        for (auto [member, text] : {std::pair{"type", &stream.type}, std::pair{"quality", &stream.quality}}) {
            const Json& value = field(sidecar, member);
            *text = value.is_null() ? QString() : models::textForm(value);
        }
        // A fractional rate is cut toward zero, 320.5 to 320, and null becomes 0.
        const Json& bitRate = field(sidecar, "bitRate");
        stream.bitRate = bitRate.is_number_integer() ? bitRate.get<qint64>()
                         : bitRate.is_number()       ? qint64(bitRate.get<double>())
                                                     : 0;
        stream.peak = field(sidecar, "peak").is_number() ? field(sidecar, "peak").get<double>() : 0;
        stream.gain = field(sidecar, "gain").is_number() ? field(sidecar, "gain").get<double>() : 0;
        co_return stream;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> AudioDiskCache::cache(QString key, AudioStream stream)
{
    // Null means that nothing was started, and the call then completes at once. Otherwise it waits
    // for the shared completion, whether this call or an earlier one began the download.
    const std::shared_ptr<cache::SharedDone> done = startDownload(key, std::move(stream));
    if (done) co_await cache::awaitShared(done);
}

std::shared_ptr<cache::SharedDone> AudioDiskCache::startDownload(const QString& key, AudioStream stream)
{
    if (disposed_ || !isCacheable(stream)) return nullptr;
    // A cancelled task can still be in the table until its coroutine ends. It is not joined, and
    // the insert below replaces it.
    if (const auto running = tasks_.value(key); running && !running->cancelled) return running->done;
    auto task = std::make_shared<DownloadTask>();
    task->id = ++seq_;
    task->generation = generation_;
    task->done = std::make_shared<cache::SharedDone>();
    // Registered before the start, because the coroutine runs at once and may finish without
    // suspending. Inserted afterwards, the finished task would stay in the table.
    tasks_.insert(key, task);
    runDownload(key, std::move(stream), task);
    return task->done;
}

QCoro::Task<void> AudioDiskCache::runDownload(QString key, AudioStream stream, std::shared_ptr<DownloadTask> task)
{
    const lifetime::Guard alive(this);
    co_await download(key, std::move(stream), task);
    // The key may meanwhile belong to a newer task, which must stay registered.
    if (alive && tasks_.value(key) == task) tasks_.remove(key);
    // Resolved even when the task was cancelled or the cache is gone, or callers waiting in
    // cache() would never resume.
    task->done->resolve({});
}

// Reads members of the cache, so a coroutine that has waited must first make sure the object still
// exists.
bool AudioDiskCache::isStale(const DownloadTask& task) const
{
    return disposed_ || task.cancelled || task.generation != generation_;
}

void AudioDiskCache::cancel(const QString& key)
{
    if (const std::shared_ptr<DownloadTask> task = tasks_.take(key)) task->cancel();
}

void AudioDiskCache::cancelAll()
{
    // The table is emptied before the first cancel, since cancelling can resume code that removes
    // entries from tasks_ during the loop.
    const auto tasks = std::exchange(tasks_, {});
    for (const auto& task : tasks) task->cancel();
}

void AudioDiskCache::invalidate(const QString& prefix)
{
    // Matching tasks are collected first and cancelled after the loop, as a cancel in between
    // could invalidate the iterator.
    QList<std::shared_ptr<DownloadTask>> stopped;
    for (auto it = tasks_.begin(); it != tasks_.end();) {
        if (it.key().startsWith(prefix)) {
            stopped.append(it.value());
            it = tasks_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& task : stopped) task->cancel();
    // Comes after the cancels, so that the stopped downloads do not store files again behind the
    // drop.
    async::start(dropPrefixLater(&dropDelays_, root_, prefix), kInvalidateLog);
}

QCoro::Task<void> AudioDiskCache::clear()
{
    // Each task remembers the generation it started with, so raising the number makes all earlier
    // ones stale before the folder goes.
    ++generation_;
    cancelAll();
    try {
        files::removeTree(root_);
    } catch (const std::exception& error) {
        qWarning().noquote() << kClearLog + errorText(error);
    }
    co_return;
}

void AudioDiskCache::trimSoon()
{
    if (disposed_) return;
    // Starting a running timer begins its interval anew: with the default 5 s, downloads stored at
    // 0, 2 and 4 s lead to one trim at 9 s.
    trimTimer_.start();
}

void AudioDiskCache::trimNow() { async::start(trim(), kTrimLog); }

// One listing is judged in two passes: sidecars first, collecting the audio they refer to, then
// audio that none of them named. Only what survives both is measured against the size limit.
QCoro::Task<void> AudioDiskCache::trim()
{
    if (disposed_ || trimming_) co_return;
    if (!QFileInfo(root_).isDir()) co_return;
    trimming_ = true;
    try {
        struct Kept {
            QString sidecar;
            QString audio;
            QDateTime audioModified;
            qint64 bytes = 0;
        };
        const QDateTime current = now();
        QList<Kept> kept;
        QSet<QString> referenced;
        QList<files::FileEntry> candidates;

        for (const files::FileEntry& file : files::listFiles(root_)) {
            if (file.path.endsWith(QLatin1String(".tmp"))) {
                // A younger temporary file may belong to a running download, and one without a
                // valid time is kept.
                if (file.modified.isValid() && cache::olderThan(file.modified, current, limits_.tempMaxAge))
                    files::removeQuietly(file.path);
                continue;
            }
            if (!file.path.endsWith(QLatin1String(".json"))) {
                // Decided after the loop, because the listing may give an audio file before the
                // sidecar that refers to it.
                candidates.append(file);
                continue;
            }
            Json sidecar;
            try {
                sidecar = files::readJson(file.path);
            } catch (const std::exception&) {
                // The audio's name cannot be read here; the file stays unreferenced and goes in
                // the second pass if it is old enough.
                deleteEntry(file.path);
                continue;
            }
            const QDateTime at = storedAt(sidecar);
            if (!at.isValid()) {
                deleteEntry(file.path);
                continue;
            }
            const QString audio = folderOf(file.path) + QLatin1Char('/') + fileNameOf(field(sidecar, "file"));
            if (!isRepresentableAt(sidecar)) {
                // Marked as referenced so the second pass spares the audio, but not added to kept,
                // so it neither counts toward the limit nor gets dropped for it.
                referenced.insert(audio);
                continue;
            }
            if (cache::olderThan(at, current, limits_.maxAge)) {
                deleteEntry(file.path, audio);
                continue;
            }
            const QFileInfo audioInfo(audio);
            if (!audioInfo.isFile()) {
                deleteEntry(file.path);
                continue;
            }
            if (audioInfo.size() == 0) {
                deleteEntry(file.path, audio);
                continue;
            }
            referenced.insert(audio);
            // The audio's modification time is its last use, because get() touches the file.
            kept.append({file.path, audio, audioInfo.lastModified(), audioInfo.size() + file.size});
        }

        for (const files::FileEntry& file : candidates) {
            if (referenced.contains(file.path)) continue;
            // Audio whose sidecar is still being written is younger than this.
            if (!file.modified.isValid() || cache::msBetween(file.modified, current) >= limits_.minAge.count())
                files::removeQuietly(file.path);
        }

        qint64 total = 0;
        for (const Kept& entry : kept) total += entry.bytes;
        if (total > limits_.maxBytes) {
            // Going down to 90 % leaves room, so the next download does not force another round at
            // once. With a limit of 1000 and eleven entries of 100 bytes, 1100 exceeds it and two
            // entries go, leaving 900.
            const double target = double(limits_.maxBytes) * 0.9;
            std::stable_sort(kept.begin(), kept.end(),
                             [](const Kept& a, const Kept& b) { return a.audioModified < b.audioModified; });
            for (const Kept& entry : kept) {
                if (double(total) <= target) break;
                // Recently used audio may be playing, so it stays even if the total then remains
                // above the target.
                if (cache::msBetween(entry.audioModified, current) < limits_.minAge.count()) continue;
                deleteEntry(entry.sidecar, entry.audio);
                total -= entry.bytes;
            }
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << kTrimLog + errorText(error);
    }
    // Reached after a caught exception as well; left set, the flag would block every later trim.
    trimming_ = false;
}

QCoro::Task<qint64> AudioDiskCache::size()
{
    // A full cache holds a gigabyte in many files: listed off the main thread.
    QFuture<qint64> measuring = QtConcurrent::run(storedBytes, root_);
    // The worker has its own copy of root_ and nothing of this object is read after the wait, so
    // the cache may go away meanwhile.
    co_return co_await measuring;
}

void AudioDiskCache::dispose()
{
    // Set first, so that whatever the calls below resume already finds the cache closed.
    disposed_ = true;
    trimTimer_.stop();
    cancelAll();
    dropDelays_.endAll();
}
