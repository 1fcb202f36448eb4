/*
 * Drives the platform's update component and keeps its last result for display. start() loads the
 * saved switch, then gives the component its feed address, its interval and, if the switch is on,
 * a first check. Results come back through onReported(), which stores them and emits changed(),
 * after which statusText() gives the new message. setComponent() must come before start(), which
 * otherwise ends before configuring anything.
 */
#include "telemetry/updater.h"

#include <QDir>

#include "core/files.h"
#include "core/json.h"
#include "core/settings_limits.h"
#include "core/system.h"
#include "l10n/app_localizations.h"
#include "telemetry/service_settings.h"

namespace telemetry {

namespace {

int intervalFor(bool autoCheck) { return autoCheck ? Updater::kCheckIntervalSeconds : 0; }

// The new-version message leaves a gap for the version: two blanks inside
// the text, or one at its end.
QString withVersion(const QString& text, const QString& version)
{
    if (version.isEmpty()) return text;
    const qsizetype gap = text.indexOf(QLatin1String("  "));
    // With version 1.2, the text "Version  is out" has its gap at 7: the first 8 characters, the
    // version and the rest make "Version 1.2 is out".
    if (gap >= 0) return text.left(gap + 1) + version + text.mid(gap + 1);
    if (text.endsWith(u' ')) return text + version;
    return text + u' ' + version;
}

}  // namespace

Updater::Updater(QObject* parent) : QObject(parent) {}

Updater::~Updater() = default;

Updater& Updater::instance()
{
    static Updater* const single = new Updater;  // lives to the end of the process
    return *single;
}

QString Updater::filePath() { return QDir(sys::supportDir()).filePath(QStringLiteral("updater.json")); }

void Updater::setComponent(std::unique_ptr<platform::AutoUpdater> component)
{
    component_ = std::move(component);
    // Null is accepted and leaves the updater without a component. Replacing one destroys the old,
    // and its connection goes with it.
    if (component_) connect(component_.get(), &platform::AutoUpdater::reported, this, &Updater::onReported);
}

QCoro::Task<void> Updater::start()
{
    try {
        const Json saved = files::readJson(filePath(), files::kSettingsReadLimit);
        if (saved.is_object()) {
            const auto it = saved.find("autoCheck");
            if (it != saved.end() && it->is_boolean()) autoCheck_ = it->get<bool>();
        }
    } catch (...) {
        // No file, an unreadable one or not JSON: automatic checks stay as they are.
    }
    // The switch is read even without a component, since the daily analytics report asks for it
    // too.
    if (!component_) co_return;
    component_->setFeedUrl(feedUrl(updateSettings()));
    component_->setScheduledCheckInterval(intervalFor(autoCheck_));
    // True marks a check the program starts itself; check() passes false for one asked for.
    if (autoCheck_) component_->checkForUpdates(true);
}

QCoro::Task<void> Updater::setAutoCheck(bool on)
{
    autoCheck_ = on;
    emit changed();
    try {
        files::writeWhole(filePath(), QByteArray::fromStdString(json::dump(Json{{"autoCheck", on}})));
    } catch (...) {
        // The switch keeps working for this run.
    }
    // Applied even if the file could not be written; switching off gives an interval of 0.
    if (component_) component_->setScheduledCheckInterval(intervalFor(on));
    co_return;
}

QCoro::Task<void> Updater::check()
{
    if (component_) component_->checkForUpdates(false);
    co_return;
}

void Updater::onReported(platform::AutoUpdater::Outcome outcome, const QString& version)
{
    using Outcome = platform::AutoUpdater::Outcome;
    switch (outcome) {
        case Outcome::Checking: status_ = QStringLiteral("checking"); break;
        case Outcome::NewVersion: status_ = QStringLiteral("new"); break;
        case Outcome::UpToDate: status_ = QStringLiteral("upToDate"); break;
        case Outcome::Failed: status_ = QStringLiteral("failed"); break;
    }
    // Other outcomes clear the version, so one from an earlier report does not linger.
    newVersion_ = outcome == Outcome::NewVersion ? version : QString();
    emit changed();
}

QString Updater::statusText(const AppLocalizations& messages) const
{
    if (status_ == QLatin1String("checking")) return messages.aboutChecking();
    if (status_ == QLatin1String("new")) return withVersion(messages.updaterNewVersion(), newVersion_);
    if (status_ == QLatin1String("upToDate")) return messages.updaterUpToDate();
    if (status_ == QLatin1String("failed")) return messages.updaterCheckFailed();
    return {};
}

}  // namespace telemetry
