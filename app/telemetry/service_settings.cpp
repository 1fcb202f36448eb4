/*
 * Works out the hosts, keys and repository for analytics and updates, and builds their request
 * addresses. A text in prefs.json wins over the environment, which is consulted for hosts, and
 * that wins over the compiled-in value. The address builders take the resulting struct and return
 * an invalid QUrl when a needed part is missing, so callers have to check.
 */
#include "telemetry/service_settings.h"

#include <QDir>
#include <QUrlQuery>

#include "core/json.h"
#include "core/settings_file.h"
#include "core/system.h"
#include "net/service_url.h"
#include "platform/auto_updater.h"

namespace telemetry {

namespace {

QString environmentOr(const char* variable, const char* fallback)
{
    // A variable set to nothing still counts as set and gives an empty host, not the fallback.
    return qEnvironmentVariableIsSet(variable) ? qEnvironmentVariable(variable) : QString::fromUtf8(fallback);
}

QString textOr(const Json& prefs, const char* key, const QString& fallback)
{
    const auto it = prefs.find(key);
    // A missing key or a value that is not text falls back; a blank text is kept as empty, which
    // for the measurement id stops sending.
    if (it == prefs.end() || !it->is_string()) return fallback;
    return json::toQString(it->get<std::string>()).trimmed();
}

const Json& currentPrefs()
{
    return SettingsFile::at(QDir(sys::supportDir()).filePath(QStringLiteral("prefs.json"))).values();
}

}  // namespace

AnalyticsSettings analyticsSettings()
{
    const Json& prefs = currentPrefs();
    return AnalyticsSettings{
        .host = textOr(prefs, "analyticsHost", environmentOr("MELVANTO_ANALYTICS_HOST", MELVANTO_ANALYTICS_HOST)),
        .measurementId = textOr(prefs, "analyticsMeasurementId", QString::fromUtf8(MELVANTO_ANALYTICS_MEASUREMENT_ID)),
        .apiSecret = textOr(prefs, "analyticsApiSecret", QString::fromUtf8(MELVANTO_ANALYTICS_API_SECRET)),
    };
}

UpdateSettings updateSettings()
{
    const Json& prefs = currentPrefs();
    return UpdateSettings{
        .host = textOr(prefs, "updateHost", environmentOr("MELVANTO_UPDATE_HOST", MELVANTO_UPDATE_HOST)),
        .repository = textOr(prefs, "updateRepository", QString::fromUtf8(MELVANTO_UPDATE_REPOSITORY)),
    };
}

QUrl collectUrl(const AnalyticsSettings& settings)
{
    if (settings.measurementId.isEmpty() || settings.apiSecret.isEmpty()) return {};
    QUrl url = net::serviceUrl(settings.host, QStringLiteral("/mp/collect"));
    if (!url.isValid()) return {};
    QUrlQuery query;
    // Encoded here because QUrlQuery expects encoded input: an & in a value becomes %26 instead of
    // starting another parameter.
    query.addQueryItem(QStringLiteral("measurement_id"),
                       QString::fromUtf8(QUrl::toPercentEncoding(settings.measurementId)));
    query.addQueryItem(QStringLiteral("api_secret"), QString::fromUtf8(QUrl::toPercentEncoding(settings.apiSecret)));
    url.setQuery(query);
    return url;
}

namespace {

// Gives /owner/name/ as owner/name, so the paths built below have single slashes at the joins; a
// lone / ends up empty and yields no address.
QString trimmedRepository(const UpdateSettings& settings)
{
    QString repository = settings.repository;
    while (repository.startsWith(u'/')) repository.remove(0, 1);
    while (repository.endsWith(u'/')) repository.chop(1);
    return repository;
}

}  // namespace

QUrl feedUrl(const UpdateSettings& settings)
{
    const QString repository = trimmedRepository(settings);
    if (repository.isEmpty()) return {};
    return net::serviceUrl(settings.host, QLatin1Char('/') + repository + QStringLiteral("/releases/latest/download/") +
                                              platform::feedFileName());
}

QUrl projectPage(const UpdateSettings& settings)
{
    const QString repository = trimmedRepository(settings);
    if (repository.isEmpty()) return {};
    return net::serviceUrl(settings.host, QLatin1Char('/') + repository);
}

}  // namespace telemetry
