#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>

#include "core/json.h"

class QNetworkReply;

namespace mcp_bridge {

struct Options {
    quint16 port = 18888;
    QByteArray token;  // empty: no Authorization header
    // Started when nothing listens on the port; empty: never.
    QString appProgram;
    // How long a woken application may take until its endpoint answers.
    std::chrono::milliseconds wakeWait = std::chrono::seconds(30);
};

// Carries MCP messages between a stdio client and the HTTP endpoint: each
// message is POSTed in turn and its answer written out; the session's event
// stream is kept open and its notifications written out too. A session the
// endpoint forgot (the application restarted) is initialized again with the
// client's own initialize message.
class Bridge : public QObject {
    Q_OBJECT

public:
    using Output = std::function<void(const QByteArray& line)>;
    static constexpr qsizetype kMaxQueued = 64;

    Bridge(Options options, Output output, QObject* parent = nullptr);
    ~Bridge() override;

    // One message from the client.
    void take(QByteArray line);
    // A message too long to read: answered with a parse error.
    void takeTooLong();
    // The client closed its side: the queued messages are sent, then the
    // session is ended and finished() is emitted.
    void endOfInput();
    qsizetype queued() const { return queue_.size(); }

signals:
    // A queued message has been handled.
    void progressed();
    void finished();

private:
    struct Job {
        QByteArray line;
        bool reinitialize = false;
    };
    struct Answer {
        int status = 0;  // 0: no HTTP answer
        QByteArray body;
        QByteArray sessionId;
        QString error;         // why there was no answer
        bool refused = false;  // nothing listens on the port
    };

    void enqueue(Job job);
    QCoro::Task<void> pump();
    QCoro::Task<void> handle(Job job);
    QCoro::Task<Answer> send(QByteArray verb, QByteArray body);
    QCoro::Task<Answer> sendWaking(QByteArray body);
    QCoro::Task<bool> reinitialize();
    QCoro::Task<void> finish();
    bool wake();
    void deliver(const Answer& answer, const Json& message);
    void replyWithError(const Json& message, int code, const QString& text);
    QNetworkRequest request() const;

    void adoptSession(const QByteArray& id);
    void openStream();
    void closeStream();
    void onStreamData();
    void onStreamEnded(QNetworkReply* reply);

    Options options_;
    Output output_;
    QUrl endpoint_;
    QNetworkAccessManager manager_;
    QList<Job> queue_;
    bool pumping_ = false;
    bool inputEnded_ = false;
    bool finishing_ = false;
    QByteArray session_;
    QByteArray initializeMessage_;
    QPointer<QNetworkReply> stream_;
    QByteArray streamBuffer_;
    QByteArray eventType_;
    QByteArray eventData_;
    QTimer streamRetry_;
    std::chrono::milliseconds streamBackoff_;
    QElapsedTimer lastWake_;
};

}  // namespace mcp_bridge
