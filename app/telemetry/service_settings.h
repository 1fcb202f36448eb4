#pragma once

#include <QString>
#include <QUrl>

// Where the update check and analytics send their requests. Each value starts
// as the build's default; a host may be overridden by the environment, and
// every value by a text key of prefs.json. Read fresh at every call.
namespace telemetry {

struct AnalyticsSettings {
    QString host;           // "analyticsHost", MELVANTO_ANALYTICS_HOST
    QString measurementId;  // "analyticsMeasurementId"
    QString apiSecret;      // "analyticsApiSecret"
};

struct UpdateSettings {
    QString host;        // "updateHost", MELVANTO_UPDATE_HOST
    QString repository;  // "updateRepository": owner/name
};

AnalyticsSettings analyticsSettings();
UpdateSettings updateSettings();

// The collection address with its measurement id and API secret; invalid when
// any of the three is empty or unusable, and then nothing is sent.
QUrl collectUrl(const AnalyticsSettings& settings);

// The release feed of this operating system at the repository's latest
// release downloads; invalid when the host is unusable.
QUrl feedUrl(const UpdateSettings& settings);

// The repository's web page on the update host (the project's source page);
// invalid when the host is unusable or the repository empty.
QUrl projectPage(const UpdateSettings& settings);

}  // namespace telemetry
