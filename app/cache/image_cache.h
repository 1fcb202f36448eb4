#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>

#include "cache/image_cache_files.h"
#include "core/shared_result.h"
#include "net/http_client.h"

// Downloaded images (covers, avatars) kept as one file per URL, so an image
// is fetched once and read from disk afterwards. Runs on the main thread;
// file work goes to worker threads and comes back as values. The images are
// the plug-ins': a download goes, at every hop, only where the network
// permission of the plug-in that named the address reaches
// (net::ReachRegistry).
//
// At most one load per URL runs at a time, at most kMaxDownloads downloads
// run at once (the rest wait first in, first out). A download goes into a
// temporary file beside its cache file as it arrives and is renamed once
// whole; one that grows past maxImageBytes is stopped and fails. 5 s after
// the last save the folder is trimmed to 90 % of maxBytes, least recently used
// first, and at once when a save takes it past maxBytes.
// Until a root folder is set every load downloads and nothing is saved.
// Saves and trims go on after the calls that started them return, so a
// cache must outlive its work: the process-wide one lives until the end.
class ImageDiskCache : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kMaxBytes = qint64(2) * 1024 * 1024 * 1024;
    static constexpr double kTrimTargetShare = 0.9;
    static constexpr int kMaxDownloads = 8;
    // The largest image a download may bring: far above any cover.
    static constexpr qint64 kMaxImageBytes = qint64(32) * 1024 * 1024;
    // What the network layer holds of an answer before it is taken.
    static constexpr qint64 kReadBufferBytes = 256 * 1024;
    static constexpr std::chrono::milliseconds kTrimDelay{5000};
    // Resolving and connecting, then sending and reading the whole answer.
    static constexpr std::chrono::milliseconds kOpenTimeout{30000};
    static constexpr std::chrono::milliseconds kResponseTimeout{30000};
    // A host that does not take the connection fails sooner than the open
    // deadline; an unused kept-alive connection is closed after a while.
    static constexpr std::chrono::milliseconds kConnectTimeout{15000};
    static constexpr std::chrono::seconds kIdleTimeout{10};
    static constexpr const char* kUserAgent = net::kBrowserUserAgent;

    // The process-wide cache, created on first use.
    static ImageDiskCache& instance();

    explicit ImageDiskCache(QObject* parent = nullptr);
    ~ImageDiskCache() override;

    std::optional<QString> root() const { return root_; }
    void setRoot(std::optional<QString> root);
    qint64 maxBytes() const { return maxBytes_; }
    void setMaxBytes(qint64 maxBytes) { maxBytes_ = maxBytes; }
    qint64 maxImageBytes() const { return maxImageBytes_; }
    void setMaxImageBytes(qint64 maxImageBytes) { maxImageBytes_ = maxImageBytes; }
    void setTrimDelay(std::chrono::milliseconds delay) { trimTimer_.setInterval(delay); }
    void setTimeouts(std::chrono::milliseconds open, std::chrono::milliseconds response);
    void setConnectionTimeouts(std::chrono::milliseconds connect, std::chrono::seconds idle);

    // The image bytes of url (never empty). Calls for one URL share one load;
    // a failed load is tried again by the next call.
    QCoro::Task<QByteArray> bytes(QString url);
    // Total bytes of all files below root (0 without root or folder).
    QCoro::Task<qint64> size();
    // Deletes least recently used files while the folder is over maxBytes.
    // Failures are logged, never thrown.
    QCoro::Task<void> trim();
    // Deletes the folder. Failures are logged, never thrown.
    QCoro::Task<void> clear();
    // Deletes the file of url once its running save is done.
    QCoro::Task<void> evict(QString url);

    // The file of url below root; empty while no root is set.
    QString pathOf(const QString& url) const;
    // Whether a save or a trim is still under way.
    bool busy() const { return !writes_.isEmpty() || trimming_; }

private:
    struct Write {
        quint64 id = 0;
        QFuture<image_files::Committed> done;
    };

    using Load = cache::SharedResult<QByteArray>;

    QCoro::Task<void> runLoad(QString url, std::shared_ptr<Load> load);
    QCoro::Task<QByteArray> get(QString url);
    // path: the cache file the download is saved as; empty: not saved.
    QCoro::Task<QByteArray> download(QString url, QString path);
    QCoro::Task<QByteArray> fetch(QString url, QString path);
    // Renames the whole download over its cache file and hands back its bytes.
    QCoro::Task<QByteArray> save(QString url, QString spooled, QString path, qint64 byteCount);

    std::optional<QString> root_;
    qint64 maxBytes_ = kMaxBytes;
    qint64 maxImageBytes_ = kMaxImageBytes;
    std::chrono::milliseconds openTimeout_ = kOpenTimeout;
    std::chrono::milliseconds responseTimeout_ = kResponseTimeout;
    std::chrono::milliseconds connectTimeout_ = kConnectTimeout;
    std::chrono::seconds idleTimeout_ = kIdleTimeout;
    QNetworkAccessManager* http_;
    int running_ = 0;
    std::deque<std::shared_ptr<cache::SharedDone>> waiters_;
    QHash<QString, std::shared_ptr<Load>> inflight_;
    std::optional<qint64> size_;
    bool trimming_ = false;
    QTimer trimTimer_;
    QHash<QString, Write> writes_;
    quint64 lastWriteId_ = 0;
};
