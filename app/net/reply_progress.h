#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <chrono>

#include "core/wakeup.h"

class QNetworkReply;

namespace net {

// How far a reply has come, for downloads that time its phases themselves:
// `sent` once the request went out (the connection stands), `answered` once
// the head of the final response (not of a redirect being followed), data or
// the end arrived. Each change notifies the wakeup.
struct ReplyProgress {
    bool sent = false;
    bool answered = false;
};

// Connects the reply's signals to `progress`, with the wakeup's context as
// receiver; both must outlive the reply's connections.
void watchProgress(QNetworkReply* reply, cache::Wakeup& wakeup, ReplyProgress& progress);

// A redirect that the client is about to follow by itself: its head is not
// the answer yet.
bool isRedirect(const QNetworkReply& reply);

// What is left of a deadline, never negative.
std::chrono::milliseconds remainingOf(const QDeadlineTimer& deadline);

// A duration as seconds for messages: "0.2", "30".
QString secondsText(std::chrono::milliseconds duration);

}  // namespace net
