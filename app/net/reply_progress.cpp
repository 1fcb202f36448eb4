/*
 * Turns a reply's signals into two flags that go from false to true here, and wakes the waiting
 * download after each such signal.
 */
#include "net/reply_progress.h"

#include <QNetworkReply>
#include <QSet>
#include <algorithm>

namespace net {

void watchProgress(QNetworkReply* reply, cache::Wakeup& wakeup, ReplyProgress& progress)
{
    QObject* context = wakeup.context();
    QObject::connect(reply, &QNetworkReply::requestSent, context, [&wakeup, &progress] {
        progress.sent = true;
        wakeup.notify();
    });
    const auto onAnswer = [&wakeup, &progress] {
        progress.answered = true;
        wakeup.notify();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, context, [reply, onAnswer] {
        // The head of a redirect being followed must not count, or the wait for the answer would
        // end early.
        if (!isRedirect(*reply)) onAnswer();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, context, onAnswer);
    // Also covers a reply that fails before its head arrives, which ends the wait too.
    QObject::connect(reply, &QNetworkReply::finished, context, onAnswer);
}

bool isRedirect(const QNetworkReply& reply)
{
    // Without a Location header there is nowhere to go on to, so a bare 302 counts as the answer.
    static const QSet<int> redirects = {301, 302, 303, 305, 307, 308};
    return redirects.contains(reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()) &&
           reply.hasRawHeader("Location");
}

std::chrono::milliseconds remainingOf(const QDeadlineTimer& deadline)
{
    return std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0));
}

QString secondsText(std::chrono::milliseconds duration) { return QString::number(double(duration.count()) / 1000.0); }

}  // namespace net
