/*
 * Hands out image bytes by URL, from a file in the cache folder when there is one and from the
 * network otherwise. A request joins or starts a shared load, which looks on the disk, then waits
 * for a download slot, streams the answer into a spool and has a worker thread turn the spool into
 * the cache file. The tables of loads, waiters and writes and the size estimate are members
 * without locks, so they are touched on the object's own thread while workers get copies and hand
 * back values. Saves feed the estimate, and the estimate decides when old files are trimmed.
 */
#include "cache/image_cache.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent>

#include "cache/cache_files.h"
#include "cache/image_cache_errors.h"
#include "cache/image_cache_files.h"
#include "cache/image_spool.h"
#include "core/errors.h"
#include "net/checked_reply.h"
#include "net/http_client.h"
#include "net/reach_registry.h"

namespace {

// A coroutine may be resumed from inside a signal of the reply it waits for, so the reply is left
// to the event loop to free instead of being deleted on the spot.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

bool isHttpAddress(const QUrl& address)
{
    const QString scheme = address.scheme().toLower();
    return address.isValid() && (scheme == u"http" || scheme == u"https") && !address.host().isEmpty();
}

}  // namespace

ImageDiskCache& ImageDiskCache::instance()
{
    // The application object owns the cache and deletes it; the QPointer then turns null, so a
    // later call makes a new cache instead of returning a dangling reference.
    static QPointer<ImageDiskCache> cache;
    if (!cache) cache = new ImageDiskCache(QCoreApplication::instance());
    return *cache;
}

ImageDiskCache::ImageDiskCache(QObject* parent) : QObject(parent), http_(net::createHttpClient(this))
{
    // Each start() begins the countdown again, so a burst of saves leads to one trim after its
    // last save.
    trimTimer_.setSingleShot(true);
    trimTimer_.setInterval(kTrimDelay);
    connect(&trimTimer_, &QTimer::timeout, this, [this] { trim(); });
}

ImageDiskCache::~ImageDiskCache() = default;

void ImageDiskCache::setRoot(std::optional<QString> root)
{
    // Setting the same folder again keeps the size estimate, which would otherwise have to be
    // measured anew.
    if (root == root_) return;
    root_ = std::move(root);
    size_.reset();  // the estimate belonged to the old folder
}

// The values are read when a timer starts: a running timer keeps its length, while a download
// still opening its connection already gets the new response time.
void ImageDiskCache::setTimeouts(std::chrono::milliseconds open, std::chrono::milliseconds response)
{
    openTimeout_ = open;
    responseTimeout_ = response;
}

void ImageDiskCache::setConnectionTimeouts(std::chrono::milliseconds connect, std::chrono::seconds idle)
{
    connectTimeout_ = connect;
    idleTimeout_ = idle;
}

QString ImageDiskCache::pathOf(const QString& url) const
{
    return root_ ? image_files::pathFor(*root_, url) : QString();
}

QCoro::Task<QByteArray> ImageDiskCache::bytes(QString url)
{
    std::shared_ptr<Load> load = inflight_.value(url);
    if (!load) {
        load = std::make_shared<Load>();
        // The load is entered before runLoad() starts, because runLoad() may finish without ever
        // suspending, for instance on a bad address with no root set. Entered afterwards, that
        // finished load would stay in the table and answer later calls.
        inflight_.insert(url, load);
        runLoad(url, load);
    }
    co_return co_await cache::awaitShared(load);
}

QCoro::Task<void> ImageDiskCache::runLoad(QString url, std::shared_ptr<Load> load)
{
    QByteArray body;
    std::exception_ptr failure;
    try {
        body = co_await get(url);
    } catch (...) {
        // Nobody awaits this coroutine, so an exception that left it would be lost and the callers
        // waiting on the load would never wake.
        failure = std::current_exception();
    }
    // Removed before the load is settled, so a woken caller that asks again starts a new load
    // instead of joining the finished one.
    inflight_.remove(url);
    if (failure)
        load->fail(failure);
    else
        load->resolve(std::move(body));
}

QCoro::Task<QByteArray> ImageDiskCache::get(QString url)
{
    QString path;
    if (root_) {
        path = image_files::pathFor(*root_, url);
        const std::optional<QByteArray> cached = co_await QtConcurrent::run(image_files::readCached, path);
        // The touch is not awaited, so a hit does not wait for it. Trimming sorts by last write
        // time, which is why a read has to reach the file at all.
        if (cached) {
            (void)QtConcurrent::run(files::touch, path, cache::systemNow());
            co_return *cached;
        }
    }
    // Without a root the path is still empty, which makes fetch() spool to memory and skip the
    // save.
    co_return co_await download(url, path);
}

QCoro::Task<QByteArray> ImageDiskCache::download(QString url, QString path)
{
    // With eight downloads running, a ninth waits here. When one of the eight ends, running_ stays
    // at 8 and the ninth goes on without counting itself.
    if (running_ >= kMaxDownloads) {
        // The download that ends hands its slot over, so the count never
        // goes above the limit while the woken caller is on its way.
        auto slot = std::make_shared<cache::SharedDone>();
        waiters_.push_back(slot);
        co_await cache::awaitShared(slot);
    } else {
        ++running_;
    }

    // The failure is kept until the slot has been passed on; thrown earlier, it would take the
    // slot with it, and after eight failures no download could start.
    std::exception_ptr failure;
    QByteArray body;
    try {
        body = co_await fetch(url, path);
    } catch (...) {
        failure = std::current_exception();
    }

    if (waiters_.empty()) {
        --running_;
    } else {
        const auto next = waiters_.front();
        // The waiter leaves the queue before it is woken, so another download that ends cannot
        // give it a second slot.
        waiters_.pop_front();
        next->resolve({});
    }
    if (failure) std::rethrow_exception(failure);
    co_return body;
}

QCoro::Task<QByteArray> ImageDiskCache::fetch(QString url, QString path)
{
    const QUrl address(url);
    // Checked before the request and the spool exist, so a bad address leaves neither traffic nor
    // a temporary file.
    if (!isHttpAddress(address)) throw ArgumentError(QStringLiteral("not an http or https address: ") + url);

    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgent));
    request.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, int(idleTimeout_.count()));
    // Every hop within the permission of the plug-in that named the image.
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(
        net::getChecked(*http_, request, net::ReachRegistry::instance().checkFor(url)));
    // The answer is taken as it arrives; the network layer holds only this
    // much of it meanwhile.
    reply->setReadBufferSize(kReadBufferBytes);
    // A spool that could not open its file has already gone over to memory; the problem is only
    // logged and the download goes on.
    ImageSpool spool(path);
    if (const QString problem = spool.takeProblem(); !problem.isEmpty())
        qWarning().noquote() << QStringLiteral("image cache: ") + problem;

    // One deadline for opening the connection and sending the request (with
    // a shorter one for the connection itself), then a fresh one for the
    // whole answer.
    enum class Phase { Opening, Answering, OpenTimedOut, AnswerTimedOut, TooLarge } phase = Phase::Opening;
    QTimer deadline;
    deadline.setSingleShot(true);
    QTimer connecting;
    connecting.setSingleShot(true);
    const auto stop = [&](Phase reason) {
        deadline.stop();
        connecting.stop();
        phase = reason;
        // Queued: aborting finishes the reply at once, which would resume
        // this coroutine and destroy the timer inside its own signal.
        QMetaObject::invokeMethod(reply.get(), &QNetworkReply::abort, Qt::QueuedConnection);
    };
    // Both timers end here. While opening, either may fire; once the request is sent only the
    // deadline still runs, so the phase tells which message fits.
    const auto timeOut = [&] { stop(phase == Phase::Opening ? Phase::OpenTimedOut : Phase::AnswerTimedOut); };
    // An answer longer than an image may be is stopped as soon as it says
    // so or grows past it.
    const auto take = [&] {
        // The chunk that would pass the limit is not stored: with 32 MiB allowed, an image of
        // exactly 33554432 bytes gets through and one byte more stops it.
        while (phase != Phase::TooLarge && reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->read(kReadBufferBytes);
            if (spool.size() + chunk.size() > maxImageBytes_)
                stop(Phase::TooLarge);
            else
                spool.append(chunk);
        }
    };
    // The lambdas refer to locals of this coroutine. Their context objects are local timers too,
    // so the connections end with the coroutine although the reply lives on until the event loop
    // deletes it.
    connect(reply.get(), &QNetworkReply::socketStartedConnecting, &connecting, [&] {
        if (phase == Phase::Opening) connecting.start(connectTimeout_);
    });
    connect(reply.get(), &QNetworkReply::requestSent, &deadline, [&] {
        // A repeated signal must not start the response deadline again, or the answer would get
        // more than its one allowance.
        if (phase != Phase::Opening) return;
        phase = Phase::Answering;
        connecting.stop();
        deadline.start(responseTimeout_);
    });
    connect(reply.get(), &QNetworkReply::metaDataChanged, &deadline, [&] {
        // A declared length over the limit ends the download before its body is read; without a
        // usable length, the count in take() decides.
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > maxImageBytes_ && phase != Phase::TooLarge) stop(Phase::TooLarge);
    });
    connect(reply.get(), &QNetworkReply::readyRead, &deadline, take);
    connect(&deadline, &QTimer::timeout, reply.get(), timeOut);
    connect(&connecting, &QTimer::timeout, reply.get(), timeOut);
    deadline.start(openTimeout_);
    // Waiting ends when the reply finishes, whether it succeeded, failed or was aborted; the
    // checks below tell these apart.
    co_await reply.get();
    deadline.stop();
    connecting.stop();
    // Bytes may still lie in the reply when it finishes. They are taken before the checks because
    // they can still make the image too large.
    take();

    // These come first because an aborted reply carries only a general cancel error, which would
    // hide why it was stopped.
    if (phase == Phase::TooLarge) throw ImageDownloadError(QStringLiteral("Image too large"), url);
    if (phase == Phase::OpenTimedOut) throw ImageDownloadError(QStringLiteral("Connection timed out"), url);
    if (phase == Phase::AnswerTimedOut) throw ImageDownloadError(QStringLiteral("图片下载超时"), url);

    // The page shows no cover; the log says why.
    if (net::isRefused(*reply))
        qWarning().noquote() << QStringLiteral("image cache: not loaded: ") + reply->errorString() +
                                    QStringLiteral(": ") + url;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt also reports statuses such as 404 as reply errors, so the status is looked at first to
    // get the message with the number.
    if (status.isValid() && status.toInt() != 200)
        throw ImageDownloadError(QStringLiteral("图片下载失败（HTTP %1）").arg(status.toInt()), url);
    // Reached with no status when no HTTP answer came, and with status 200 when the connection
    // broke off in the middle of the body.
    if (reply->error() != QNetworkReply::NoError || !status.isValid())
        throw ImageDownloadError(reply->errorString(), url);
    if (spool.size() == 0) throw ImageDownloadError(QStringLiteral("图片是空的"), url);
    if (const QString problem = spool.takeProblem(); !problem.isEmpty())
        qWarning().noquote() << QStringLiteral("image cache: ") + problem;
    // An image held in memory is returned without being saved, so the next load of its URL
    // downloads it again.
    if (!spool.onDisk()) co_return spool.memory();
    const qint64 byteCount = spool.size();
    // From here the temporary file no longer removes itself; commitSpooled() renames it or deletes
    // it.
    co_return co_await save(url, spool.release(), path, byteCount);
}

QCoro::Task<QByteArray> ImageDiskCache::save(QString url, QString spooled, QString path, qint64 byteCount)
{
    // Numbers start at 1, so the 0 of a missing entry matches no save. The comparison below keeps
    // a save from removing the entry of a later one to the same path, which evict() still has to
    // find.
    const quint64 id = ++lastWriteId_;
    const QFuture<image_files::Committed> commit = QtConcurrent::run(image_files::commitSpooled, spooled, path);
    writes_.insert(path, Write{id, commit});
    const image_files::Committed committed = co_await commit;
    if (writes_.value(path).id == id) writes_.remove(path);
    if (!committed.error.isEmpty()) {
        qWarning().noquote() << QStringLiteral("image cache: ") + committed.error;
    } else {
        // Without an estimate nothing is added; trim() then measures the folder itself.
        if (size_) *size_ += byteCount;
        // The delay gathers a burst of saves into one trim; past the bound
        // the folder is trimmed at once as well.
        trimTimer_.start();
        if (size_ && *size_ > maxBytes_) trim();
    }
    // A failed flush or rename still leaves the bytes for the caller; only a spool that could not
    // be read makes the load fail.
    if (committed.bytes.isEmpty()) throw ImageDownloadError(committed.error, url);
    co_return committed.bytes;
}

QCoro::Task<qint64> ImageDiskCache::size()
{
    if (!root_) {
        size_ = 0;
        co_return 0;
    }
    const image_files::Measured measured = co_await QtConcurrent::run(image_files::measure, *root_);
    if (!measured.error.isEmpty()) throw ImageCacheFileError(measured.error);
    size_ = measured.total;
    co_return measured.total;
}

QCoro::Task<void> ImageDiskCache::trim()
{
    if (!root_ || trimming_) co_return;
    trimming_ = true;
    // Copied because setRoot() may change the member while the work below is awaited.
    const QString root = *root_;
    try {
        const qint64 total = size_ ? *size_ : co_await size();
        if (total > maxBytes_) {
            // With the default 2 GiB limit (2147483648 bytes) files go until about 1932735283
            // bytes are left. The gap keeps the next few saves from starting another trim.
            const double target = kTrimTargetShare * double(maxBytes_);
            const image_files::Trimmed trimmed =
                co_await QtConcurrent::run(image_files::deleteOldest, root, total, target);
            // A listing error comes before anything was deleted, so the old estimate is left as it
            // is.
            if (!trimmed.error.isEmpty()) throw ImageCacheFileError(trimmed.error);
            size_ = trimmed.total;
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("image cache trim: ") + errorText(error);
    }
    // Reached after a failure too; left set, it would block later trims and keep busy() true.
    trimming_ = false;
}

QCoro::Task<void> ImageDiskCache::clear()
{
    // The folder need not be made again here: the spool of the next saved download creates it.
    if (root_) {
        const QString error = co_await QtConcurrent::run(image_files::removeFolder, *root_);
        if (!error.isEmpty()) qWarning().noquote() << QStringLiteral("image cache clear: ") + error;
    }
    size_ = 0;
}

QCoro::Task<void> ImageDiskCache::evict(QString url)
{
    if (!root_) co_return;
    const QString path = image_files::pathFor(*root_, url);
    const auto write = writes_.constFind(path);
    if (write != writes_.cend()) {
        // A copy, because save() removes its entry while this waits, which would leave the
        // iterator dangling. Deleting before the save is done would let its rename bring the file
        // back.
        const QFuture<image_files::Committed> done = write->done;
        co_await done;
    }
    co_await QtConcurrent::run(files::removeQuietly, path);
}
