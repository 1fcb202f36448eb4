#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include "core/analytics_events.h"
#include "core/json.h"

namespace telemetry {

// The daily report's events about the program's state: (name, parameters)
// pairs, the parameters a JSON object of texts and integers.
using SnapshotEvents = QList<std::pair<QString, Json>>;
using SnapshotProvider = std::function<SnapshotEvents()>;

struct AnalyticsOptions {
    static constexpr std::chrono::milliseconds kFlushDelay = std::chrono::seconds(30);
    static constexpr std::chrono::milliseconds kFirstReportDelay = std::chrono::seconds(30);
    static constexpr std::chrono::milliseconds kReportInterval = std::chrono::hours(24);
    static constexpr std::chrono::milliseconds kConnectTimeout = std::chrono::seconds(15);
    static constexpr std::chrono::milliseconds kResponseTimeout = std::chrono::seconds(30);
    // The queue goes out this long after its first unsent event.
    std::chrono::milliseconds flushDelay = kFlushDelay;
    std::chrono::milliseconds firstReportDelay = kFirstReportDelay;
    std::chrono::milliseconds reportInterval = kReportInterval;
    std::chrono::milliseconds connectTimeout = kConnectTimeout;
    std::chrono::milliseconds responseTimeout = kResponseTimeout;
    // Whether automatic update checks are on; empty: the Updater's choice.
    std::function<bool()> autoCheckUpdate;
};

// Anonymous usage events, queued and sent in batches to the collection
// service, with a daily report of the program's state; analytics.json keeps
// the switch and the client id. One instance per process, which is also where
// analytics::event() delivers.
class Analytics : public QObject {
    Q_OBJECT

public:
    static constexpr int kBatchSize = 25;
    static constexpr int kMaxTextLength = 100;
    static constexpr int kEngagementTimeMsec = 100;

    explicit Analytics(AnalyticsOptions options = {}, QObject* parent = nullptr);
    ~Analytics() override;

    static Analytics& instance();

    using QObject::event;
    // Queues one event (nothing while switched off); the parameters are a
    // JSON object of texts and integers.
    void event(const QString& name, const Json& params = Json::object());

    // Reads analytics.json (making and saving a client id when it has none)
    // and starts the daily report, whose state events come from `snapshot`.
    QCoro::Task<void> start(SnapshotProvider snapshot);
    // The About tab's switch; switching off drops what is queued.
    QCoro::Task<void> setEnabled(bool on);

    bool enabled() const { return enabled_; }
    const QString& clientId() const { return clientId_; }
    // Unix seconds when this instance was made; also the session id.
    qint64 startTime() const { return startTime_; }
    int queuedCount() const { return int(queue_.size()); }

    // <support>/analytics.json
    static QString filePath();

signals:
    void changed();
    // A flush has sent (or dropped) every batch it took.
    void flushed();

private:
    class Sink;

    QCoro::Task<void> _flush();
    QCoro::Task<void> _post(QUrl url, Json batch);
    void _schedule();
    void _daily();
    void _save();
    bool _active() const { return enabled_; }

    AnalyticsOptions options_;
    bool enabled_ = true;
    QString clientId_;
    QTimer dailyTimer_;
    QTimer flushTimer_;
    SnapshotProvider snapshot_;
    std::deque<Json> queue_;
    qint64 startTime_;
    std::unique_ptr<Sink> sink_;
};

}  // namespace telemetry
