#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <memory>

#include "net/hop_check.h"

namespace net {

// One stream's passage through the stream gate: the check its requests
// answer to and the latest refusal. Shared between the thread that opens it
// and the gate's thread.
class GateSession {
public:
    GateSession(QString token, HopCheck check) : token_(std::move(token)), check_(std::move(check)) {}

    const QString& token() const { return token_; }

    QString refusalAsWritten(const QUrl& url) const
    {
        const QMutexLocker lock(&mutex_);
        return check_.refusalAsWritten(url, HopCheck::Hop::first);
    }
    QString admit(const QUrl& url, const QList<QHostAddress>& addresses)
    {
        const QMutexLocker lock(&mutex_);
        return check_.admit(url, addresses, HopCheck::Hop::first);
    }
    void setRefusal(const QString& text)
    {
        const QMutexLocker lock(&mutex_);
        refusal_ = text;
    }
    QString refusal() const
    {
        const QMutexLocker lock(&mutex_);
        return refusal_;
    }

private:
    const QString token_;
    mutable QMutex mutex_;
    HopCheck check_;
    QString refusal_;
};

}  // namespace net

namespace net {

// The gate's sessions: only the latest admitted stream's is open.
class GateSessions {
public:
    std::shared_ptr<GateSession> open(QString token, HopCheck check)
    {
        auto session = std::make_shared<GateSession>(std::move(token), std::move(check));
        const QMutexLocker lock(&mutex_);
        current_ = session;
        return session;
    }
    std::shared_ptr<GateSession> find(const QString& token) const
    {
        const QMutexLocker lock(&mutex_);
        return current_ && !token.isEmpty() && current_->token() == token ? current_ : nullptr;
    }
    std::shared_ptr<GateSession> current() const
    {
        const QMutexLocker lock(&mutex_);
        return current_;
    }

private:
    mutable QMutex mutex_;
    std::shared_ptr<GateSession> current_;
};

}  // namespace net
