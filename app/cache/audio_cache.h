#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "cache/cache_files.h"
#include "core/delays.h"
#include "core/shared_result.h"
#include "music/models.h"
#include "net/http_client.h"

class QNetworkReply;

// Sizes, ages and time-outs of the audio disk cache; tests use smaller ones.
struct AudioCacheLimits {
    static constexpr qint64 kMaxBytes = 1024LL * 1024 * 1024;
    static constexpr std::chrono::milliseconds kMaxAge = std::chrono::seconds(2592000);
    static constexpr std::chrono::milliseconds kMinAge = std::chrono::seconds(60);
    static constexpr std::chrono::milliseconds kTempMaxAge = std::chrono::hours(1);
    static constexpr std::chrono::milliseconds kTrimDelay = std::chrono::seconds(5);
    static constexpr std::chrono::milliseconds kConnectTimeout = std::chrono::seconds(20);
    static constexpr std::chrono::milliseconds kResponseTimeout = std::chrono::seconds(60);
    static constexpr std::chrono::milliseconds kIdleTimeout = std::chrono::seconds(60);

    // The folder's size limit and the largest single download.
    qint64 maxBytes = kMaxBytes;
    // Entries expire this long after their download, however often played.
    std::chrono::milliseconds maxAge = kMaxAge;
    // The trim never deletes audio modified more recently than this.
    std::chrono::milliseconds minAge = kMinAge;
    // Temporary files older than this are leftovers of an ended program.
    std::chrono::milliseconds tempMaxAge = kTempMaxAge;
    // The trim runs this long after the last stored download.
    std::chrono::milliseconds trimDelay = kTrimDelay;
    std::chrono::milliseconds connectTimeout = kConnectTimeout;
    // From the sent request to the response's head.
    std::chrono::milliseconds responseTimeout = kResponseTimeout;
    // Longest gap between two pieces of the body.
    std::chrono::milliseconds idleTimeout = kIdleTimeout;
};

// Whole audio files of streams played from plug-in sources, each with a JSON
// sidecar that describes the stream, so a track played again opens from disk.
// Downloads run in the background, one per key; the folder stays within its
// size limit and entries expire 30 days after their download. A download
// goes, at every hop, only where the network permission of the plug-in that
// gave the stream reaches (net::ReachRegistry). Lives on the main thread.
class AudioDiskCache : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kVersion = 1;
    static constexpr const char* kUserAgent = net::kBrowserUserAgent;

    explicit AudioDiskCache(QString root, cache::Clock clock = cache::systemNow, AudioCacheLimits limits = {},
                            QObject* parent = nullptr);
    ~AudioDiskCache() override;

    const QString& root() const { return root_; }
    const AudioCacheLimits& limits() const { return limits_; }
    // <root>/<namespace>/<24 hex digits>, the name of a key's files without extension.
    QString stemPath(const QString& key) const;
    QString metaPath(const QString& key) const { return stemPath(key) + QStringLiteral(".json"); }

    // An http(s) stream that is not an HLS or DASH playlist.
    static bool isCacheable(const AudioStream& stream);
    // The stored stream with a file URL, or none.
    QCoro::Task<std::optional<AudioStream>> get(QString key);
    // Downloads the stream unless a download of the key runs; completes when
    // the download has ended and never fails.
    QCoro::Task<void> cache(QString key, AudioStream stream);
    void cancel(const QString& key);
    void cancelAll();
    // Stops the downloads of and deletes every key that starts with the prefix.
    void invalidate(const QString& prefix);
    QCoro::Task<void> clear();
    QCoro::Task<void> trim();
    // Bytes of the stored files (temporary files left out).
    QCoro::Task<qint64> size();
    void dispose();

private:
    struct DownloadTask {
        int id = 0;
        quint64 generation = 0;
        bool cancelled = false;
        QPointer<QNetworkReply> request;
        std::function<void()> onCancel;
        std::shared_ptr<cache::SharedDone> done;

        void cancel();
    };

    QDateTime now() const { return clock_(); }
    bool isStale(const DownloadTask& task) const;
    std::shared_ptr<cache::SharedDone> startDownload(const QString& key, AudioStream stream);
    QCoro::Task<void> runDownload(QString key, AudioStream stream, std::shared_ptr<DownloadTask> task);
    QCoro::Task<void> download(QString key, AudioStream stream, std::shared_ptr<DownloadTask> task);
    void trimSoon();
    void trimNow();

    QString root_;
    cache::Clock clock_;
    AudioCacheLimits limits_;
    QNetworkAccessManager* http_;
    QHash<QString, std::shared_ptr<DownloadTask>> tasks_;
    int seq_ = 0;
    quint64 generation_ = 0;
    bool trimming_ = false;
    bool disposed_ = false;
    QTimer trimTimer_;
    // The waits of the deferred drops: a drop still waiting when the cache is
    // disposed or destroyed runs then rather than never.
    async::Delays dropDelays_;
};
