// The download of one stream into the audio disk cache.
#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSet>

#include "cache/audio_cache.h"
#include "cache/audio_extension.h"
#include "core/errors.h"
#include "core/lifetime.h"
#include "core/wakeup.h"
#include "net/checked_reply.h"
#include "net/reach_registry.h"
#include "net/reply_progress.h"

namespace {

const QString kDownloadLog = QStringLiteral("audio cache: ");

// Carries a finished message for time-outs and network errors. It does not leave download(), whose
// handler logs it.
class DownloadError : public AppError {
public:
    explicit DownloadError(QString message) : message_(std::move(message)) {}
    QString text() const override { return message_; }

private:
    QString message_;
};

}  // namespace

// Passes through connecting, waiting for the head, receiving, moving the audio into place and
// writing the sidecar. During each wait the cache, the task or the reply may go away, so stale()
// and reply are tested again before anything else is used. Errors are logged rather than passed
// on.
QCoro::Task<void> AudioDiskCache::download(QString key, AudioStream stream, std::shared_ptr<DownloadTask> task)
{
    const lifetime::Guard alive(this);
    // The guard is asked first, because isStale() reads members of the cache.
    const auto stale = [&] { return !alive || isStale(*task); };

    // Whatever way the download ends, its temporary files go.
    QStringList temporaryFiles;
    // Declared before body and therefore run after body's destructor has closed the file.
    const auto removeTemporaries = qScopeGuard([&] {
        for (const QString& path : temporaryFiles) files::removeQuietly(path);
    });
    QFile body;
    net::ReplyProgress progress;
    cache::Wakeup wakeup;
    QPointer<QNetworkReply> reply;
    // The task can outlive this coroutine, while its onCancel refers to the local wakeup, so the
    // callback must be cleared before wakeup is destroyed.
    const auto closeReply = qScopeGuard([&] {
        task->onCancel = nullptr;
        if (!reply) return;
        // Disconnected before the abort, so that the signals it emits no longer reach wakeup.
        QObject::disconnect(reply, nullptr, wakeup.context(), nullptr);
        if (reply->isRunning()) reply->abort();  // refused or stale answers are not read to the end
        reply->deleteLater();
    });

    try {
        const QUrl url(stream.url);
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgent));
        // The body is stored as it arrives and checked against its announced length.
        request.setRawHeader("Accept-Encoding", "identity");
        // The stream's own headers come last and replace equal names, so a source can set its own
        // User-Agent.
        for (auto it = stream.headers.cbegin(); it != stream.headers.cend(); ++it)
            request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());

        // Every hop within the permission of the plug-in that gave the stream.
        reply = net::getChecked(*http_, request, net::ReachRegistry::instance().checkFor(stream.url));
        task->request = reply;
        // From here on cancel() ends a wait below at once instead of leaving it to its time-out.
        task->onCancel = [&wakeup] { wakeup.notify(); };
        QObject* context = wakeup.context();
        net::watchProgress(reply, wakeup, progress);
        // If the reply is destroyed elsewhere, this wakes the loops, which then find the QPointer
        // null.
        QObject::connect(reply, &QObject::destroyed, context, [&] { wakeup.notify(); });

        // Connecting and sending the request.
        QDeadlineTimer deadline(limits_.connectTimeout);
        // A wake-up may have any cause, so the state is tested again each round. The deadline is
        // fixed beforehand, so repeated wake-ups do not extend it.
        while (reply && !progress.sent && !progress.answered && !reply->isFinished()) {
            if (deadline.hasExpired())
                throw DownloadError(QStringLiteral("Connection timed out after %1 s: %2")
                                        .arg(net::secondsText(limits_.connectTimeout), url.host()));
            co_await wakeup.wait(net::remainingOf(deadline));
            if (stale()) co_return;
        }
        if (stale() || !reply) co_return;

        // Waiting for the response's head; a server that never answers is dropped quietly.
        deadline = QDeadlineTimer(limits_.responseTimeout);
        while (reply && !progress.answered && !reply->isFinished()) {
            if (deadline.hasExpired()) co_return;
            co_await wakeup.wait(net::remainingOf(deadline));
            if (stale()) co_return;
        }
        if (!reply) co_return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Without a status no HTTP answer arrived at all, for example because the host was not
        // found or refused the connection.
        if (!status.isValid()) throw DownloadError(reply->errorString());
        // Partial content (206) is refused like every other status.
        if (status.toInt() != 200) co_return;
        const QString mime = audio_cache::mimeTypeOf(reply->rawHeader("Content-Type"));
        if (audio_cache::isUnsupportedMime(mime)) co_return;
        const QVariant lengthHeader = reply->header(QNetworkRequest::ContentLengthHeader);
        // -1 stands for an unannounced length and passes the check below; the count of received
        // bytes then enforces the limit.
        const qint64 announced = lengthHeader.isValid() ? lengthHeader.toLongLong() : -1;
        if (announced > limits_.maxBytes) co_return;

        const QString stem = stemPath(key);
        const QString fileName =
            QFileInfo(stem).fileName() + QLatin1Char('.') + audio_cache::extensionFor(stream.type, url, mime);
        const QString folder = QFileInfo(stem).path();
        const QString audioPath = folder + QLatin1Char('/') + fileName;
        const QString sidecarPath = metaPath(key);
        // A cancelled download of the same key may still have its file open, so the task's id
        // keeps the two apart, as in "<stem>.mp3.7.tmp". The ending makes the trim and the size
        // count treat it as temporary.
        const QString taskSuffix = QLatin1Char('.') + QString::number(task->id) + QStringLiteral(".tmp");
        files::makeFolder(folder);
        body.setFileName(audioPath + taskSuffix);
        // Listed before opening, so that a failed attempt is cleaned up too.
        temporaryFiles.append(body.fileName());
        if (!body.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw files::FileError(QStringLiteral("Opening"), body.fileName(), body.errorString());

        // Receiving the body piece by piece.
        qint64 received = 0;
        for (;;) {
            if (stale() || !reply) co_return;
            if (reply->bytesAvailable() > 0) {
                const QByteArray chunk = reply->readAll();
                received += chunk.size();
                if (received > limits_.maxBytes) {
                    task->cancel();  // larger than the cache may hold
                    co_return;
                }
                if (body.write(chunk) != chunk.size())
                    throw files::FileError(QStringLiteral("Writing"), body.fileName(), body.errorString());
                continue;
            }
            // Tested only once the buffer is empty, because a finished reply can still hold unread
            // data.
            if (reply->isFinished()) break;
            const bool woken = co_await wakeup.wait(limits_.idleTimeout);
            if (stale() || !reply) co_return;
            // A time-out counts only if neither data nor the end arrived in the meantime.
            if (!woken && reply->bytesAvailable() == 0 && !reply->isFinished())
                throw DownloadError(
                    QStringLiteral("No data for %1 s: %2").arg(net::secondsText(limits_.idleTimeout), url.host()));
        }
        if (reply->error() != QNetworkReply::NoError) throw DownloadError(reply->errorString());
        // Buffered data may fail to reach a full disk only now, and close() would not report it
        // here. The check must come before the file takes its final name.
        if (!body.flush()) throw files::FileError(QStringLiteral("Writing"), body.fileName(), body.errorString());
        body.close();
        // An incomplete body is dropped: 5000 bytes announced and 4000 received store nothing.
        // With no length or a length of 0 announced, only an empty body is refused.
        if (received == 0 || (announced > 0 && announced != received)) co_return;

        // A download with another extension replaces the key's old audio file.
        QString oldFile;
        // Read before the new sidecar overwrites the name. An unreadable sidecar counts as naming
        // no old file.
        if (QFileInfo::exists(sidecarPath)) {
            try {
                const Json old = files::readJson(sidecarPath);
                if (old.is_object() && old.contains("file") && old["file"].is_string())
                    oldFile = json::toQString(old["file"].get<std::string>());
            } catch (const std::exception&) {}
        }
        if (stale()) co_return;
        files::replaceFile(body.fileName(), audioPath);
        temporaryFiles.removeAll(body.fileName());
        // An equal name was just replaced and is the new audio, and a name with a slash would lead
        // out of the folder.
        if (!oldFile.isEmpty() && oldFile != fileName && !oldFile.contains(QLatin1Char('/')))
            files::removeQuietly(folder + QLatin1Char('/') + oldFile);

        // get() and the trim reject a sidecar unless "v" matches, "at" is an integer and "file" is
        // a plain name; get() also compares "key". Changes here must keep to that.
        Json sidecar = Json::object();
        sidecar["v"] = kVersion;
        sidecar["key"] = json::toStd(key);
        sidecar["at"] = now().toMSecsSinceEpoch();
        sidecar["file"] = json::toStd(fileName);
        sidecar["type"] = json::toStd(stream.type.isEmpty() ? mime : stream.type);
        sidecar["quality"] = json::toStd(stream.quality);
        sidecar["bitRate"] = stream.bitRate;
        sidecar["size"] = received;
        sidecar["peak"] = stream.peak;
        sidecar["gain"] = stream.gain;
        // No sidecar will follow for a stale task, so the audio already in place goes again.
        if (stale()) {
            files::removeQuietly(audioPath);
            co_return;
        }
        // Written last, because a lookup starts from the sidecar: the entry appears only when its
        // audio is complete.
        files::writeWhole(sidecarPath, QByteArray::fromStdString(json::dump(sidecar)),
                          {.flush = files::Flush::ToSystem});
        trimSoon();
    } catch (const std::exception& error) {
        // Cancelling aborts the reply, and the error that results is expected, so it is not
        // logged.
        if (!stale()) qWarning().noquote() << kDownloadLog + errorText(error);
    }
}
