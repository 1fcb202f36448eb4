#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

namespace platform {

// The auto-updater component behind the update check: it is told where the
// release feed is, how often to look by itself, and when to look now, and
// reports what each look found. It never downloads or runs anything.
class AutoUpdater : public QObject {
    Q_OBJECT

public:
    enum class Outcome { Checking, NewVersion, UpToDate, Failed };
    Q_ENUM(Outcome)

    using QObject::QObject;

    virtual void setFeedUrl(const QUrl& url) = 0;
    // Whole seconds between the checks it makes by itself; 0 stops them.
    virtual void setScheduledCheckInterval(int seconds) = 0;
    // inBackground: the automatic check at start; otherwise the user asked.
    virtual void checkForUpdates(bool inBackground) = 0;

    // What it was last given.
    virtual QUrl feedUrl() const = 0;
    virtual int scheduledCheckInterval() const = 0;

signals:
    // `version` is the offered version with NewVersion and "" otherwise.
    void reported(platform::AutoUpdater::Outcome outcome, const QString& version);
};

// The release feed's file name for this operating system.
QString feedFileName();

// This platform's component: reads the feed over https (http only from a
// loopback host) and compares the newest version in it with the program's.
std::unique_ptr<AutoUpdater> createAutoUpdater();

}  // namespace platform
