#pragma once

// The music server the journey's plug-in talks to, on 127.0.0.1: a small
// catalogue of three tracks on two albums by one artist, their covers, the
// audio (only with the plug-in's token), hearts kept per track, and a QR
// login that nobody ever confirms.

#include <QByteArray>
#include <QMap>
#include <QString>

#include "support/http_test_server.h"

namespace journey {

class ShorelineServer {
public:
    ShorelineServer();

    QString url() const { return http_.url(QStringLiteral("/")); }
    HttpTestServer& http() { return http_; }

    // The hearts the plug-in set, by track id.
    const QMap<QString, bool>& likes() const { return likes_; }
    // Requests for the audio of a track that carried the plug-in's token.
    int audioRequests(const QString& trackId) const;
    int loginPolls() const { return loginPolls_; }
    // From now on the login code counts as scanned and confirmed.
    void confirmLogins() { confirmLogins_ = true; }

    static constexpr int kTrackMs = 20000;

private:
    HttpTestResponse answer(const HttpTestRequest& request);

    HttpTestServer http_;
    QMap<QString, bool> likes_;
    int loginPolls_ = 0;
    bool confirmLogins_ = false;
};

}  // namespace journey
