#include "state/app_state.h"

#include <QDir>
#include <QtConcurrent>

#include "cache/image_cache.h"
#include "core/async.h"
#include "core/errors.h"
#include "core/prefs.h"
#include "core/shutdown_work.h"
#include "core/system.h"

namespace {

constexpr char kStartRoute[] = "/library/albums";

QList<std::pair<QString, QStringList>> layoutsSetting(const Json& prefs)
{
    QList<std::pair<QString, QStringList>> layouts;
    const Json& value = models::field(prefs, "homeLayout");
    if (!value.is_object()) return layouts;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!it.value().is_array()) continue;
        QStringList sections;
        for (const auto& section : it.value()) sections.append(models::textForm(section));
        layouts.append({json::toQString(it.key()), sections});
    }
    return layouts;
}

double volumeSetting(const Json& prefs)
{
    const Json& value = models::field(prefs, "volume");
    return value.is_number() ? std::clamp(value.get<double>(), 0.0, 1.0) : AppState::kDefaultVolume;
}

// Closes every source at once and waits for all of them: each close has its
// own bound, so the whole shut-down waits for one bound, not one per source.
// Holds the sources, not the registry, which goes with the state.
QCoro::Task<void> closeEvery(QList<std::shared_ptr<Source>> all)
{
    std::vector<QCoro::Task<void>> closing;
    closing.reserve(all.size());
    for (const std::shared_ptr<Source>& source : all) closing.push_back(source->close());
    for (qsizetype i = 0; i < all.size(); ++i) {
        try {
            co_await std::move(closing[size_t(i)]);
        } catch (...) {
            qWarning().noquote() << QStringLiteral("sources: close ") + all[i]->id() + QStringLiteral(": ") +
                                        errorText(std::current_exception());
        }
    }
}

}  // namespace

QString npTabName(NpTab tab)
{
    switch (tab) {
        case NpTab::lyrics: return QStringLiteral("lyrics");
        case NpTab::queue: return QStringLiteral("queue");
        case NpTab::similar: return QStringLiteral("similar");
        case NpTab::comments: return QStringLiteral("comments");
    }
    return {};
}

AppState::AppState(AppStateOptions options, QObject* parent) : QObject(parent), options_(std::move(options))
{
    const QString support = supportDir();

    // Each setting is read from a fresh copy of the file, as every reader does.
    backStack = {models::textOr(models::field(_prefs(), "start"), QString::fromLatin1(kStartRoute))};
    _homeLayouts = layoutsSetting(_prefs());
    _sourceId = models::textOr(models::field(_prefs(), "source"), QStringLiteral("local"));
    store = std::make_unique<SwrStore>(support + QStringLiteral("/cache/api"), options_.clock, options_.storeLimits);
    audioCache = std::make_unique<AudioDiskCache>(support + QStringLiteral("/cache/audio"), cache::systemNow,
                                                  options_.audioCacheLimits);
    accountIds = models::textMap(models::field(_prefs(), "accountIds"));
    volume = volumeSetting(_prefs());
    muted = models::_b(models::field(_prefs(), "muted"));
    lang = models::textOr(models::field(_prefs(), "lang"), QStringLiteral("system"));
    mcpConfig = McpConfig::fromJson(models::field(_prefs(), "mcp"));

    ImageDiskCache::instance().setRoot(support + QStringLiteral("/cache/images"));
    startTrimTimer(options_.trimDelay);
    removeObsoletePageCache();
    _restorePlayer();
    _loadSearchHistory();
    connect(&positionNotifier, &DoubleNotifier::changed, this, [this] { _savePlayerSoon(); });

    playerSaveTimer.setSingleShot(true);
    playerSaveTimer.setInterval(options_.playerSaveDelay);
    connect(&playerSaveTimer, &QTimer::timeout, this, [this] { _savePlayer(); });
    volumeSaveTimer.setSingleShot(true);
    volumeSaveTimer.setInterval(options_.volumeSaveDelay);
    connect(&volumeSaveTimer, &QTimer::timeout, this, [this] { _writeVolume(); });
    _refreshTimer.setSingleShot(true);
    connect(&_refreshTimer, &QTimer::timeout, this, [this] { _refreshIdle(); });
    preloadTimer.setSingleShot(true);
    preloadTimer.setInterval(options_.preloadDelay);
    connect(&preloadTimer, &QTimer::timeout, this, [this] {
        if (auto target = std::exchange(preloadTarget_, std::nullopt))
            async::start(_preloadNext(std::move(*target)), QStringLiteral("play: "));
    });
}

AppState::~AppState()
{
    if (!disposed_) dispose();
}

void AppState::startTrimTimer(std::chrono::milliseconds delay)
{
    _trimTimer.setSingleShot(true);
    _trimTimer.setInterval(delay);
    connect(&_trimTimer, &QTimer::timeout, this, [this] { trimCaches(); });
    _trimTimer.start();
}

// Started one after another without waiting; their failures stay in the log.
void AppState::trimCaches()
{
    async::start(store->trim(), QStringLiteral("swr trim: "));
    async::start(ImageDiskCache::instance().trim(), QStringLiteral("image cache trim: "));
    async::start(audioCache->trim(), QStringLiteral("audio cache trim: "));
}

// An earlier version kept rendered pages here.
void AppState::removeObsoletePageCache()
{
    const QString folder = supportDir() + QStringLiteral("/page-cache");
    (void)QtConcurrent::run([folder] { QDir(folder).removeRecursively(); });
}

McpService& AppState::mcp()
{
    if (!mcp_) {
        auto notify = [this] { notifyListeners(); };
        mcp_ = options_.makeMcp ? options_.makeMcp(*this, notify) : makeInertMcpService(notify);
    }
    return *mcp_;
}

void AppState::notifyListeners()
{
    if (disposed_) return;
    emit changed();
    _savePlayerSoon();
    _trackPage();
}

void AppState::dispose()
{
    if (disposed_) return;
    ++pluginGeneration;
    async::start(mcp().stop(false), QStringLiteral("mcp: "));
    _trimTimer.stop();
    _refreshTimer.stop();
    preloadTimer.stop();
    disconnect(_cacheSub);
    if (volumeSaveTimer.isActive()) {
        volumeSaveTimer.stop();
        _writeVolume();
    }
    playerSaveTimer.stop();
    _savePlayer();
    if (engine) async::start(engine->dispose(), QStringLiteral("player: "));
    audioCache->dispose();
    store->dispose();
    // The program waits for these closes (bounded) before it ends.
    shutdown_work::hold(closeEvery(sources.all()), QStringLiteral("sources: "));
    positionNotifier.disconnect();
    disposed_ = true;
    disconnect(this, &AppState::changed, nullptr, nullptr);
}

// ---- Settings ---------------------------------------------------------------

QString AppState::supportDir() { return sys::supportDir(); }

QString AppState::_prefsPath() { return supportDir() + QStringLiteral("/prefs.json"); }

Json AppState::_prefs() { return prefs::read(_prefsPath()); }

void AppState::_savePrefs(const Json& changes) { prefs::save(_prefsPath(), changes); }

void AppState::_writeVolume() { _savePrefs(Json{{"volume", volume}, {"muted", muted}}); }
