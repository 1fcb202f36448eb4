#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <memory>

#include "platform/auto_updater.h"

class AppLocalizations;

namespace telemetry {

// The update check: the user's choice of automatic checks (updater.json) and
// the auto-updater component that the runner registers, told where the feed
// is, how often to look and when to look now. Without a component the calls
// reach nothing. One instance per process.
class Updater : public QObject {
    Q_OBJECT

public:
    static constexpr int kCheckIntervalSeconds = 86'400;

    explicit Updater(QObject* parent = nullptr);
    ~Updater() override;

    static Updater& instance();

    void setComponent(std::unique_ptr<platform::AutoUpdater> component);
    platform::AutoUpdater* component() const { return component_.get(); }

    // Reads updater.json, gives the component the feed address and the
    // interval, and with automatic checks on starts a background check.
    QCoro::Task<void> start();
    // The About tab's switch; saved to updater.json.
    QCoro::Task<void> setAutoCheck(bool on);
    // The About tab's button: a check the user asked for.
    QCoro::Task<void> check();

    bool autoCheck() const { return autoCheck_; }
    // "", "checking", "new", "upToDate" or "failed": what the last check
    // reported; with "new" the offered version is newVersion().
    const QString& status() const { return status_; }
    const QString& newVersion() const { return newVersion_; }
    // The status in the given language; "" before the first check.
    QString statusText(const AppLocalizations& messages) const;

    // <support>/updater.json
    static QString filePath();

signals:
    void changed();

private:
    void onReported(platform::AutoUpdater::Outcome outcome, const QString& version);

    bool autoCheck_ = true;
    QString status_;
    QString newVersion_;
    std::unique_ptr<platform::AutoUpdater> component_;
};

}  // namespace telemetry
