/*
 * Builds the program's central state from the saved settings, sends out its change notifications
 * and shuts it down in a fixed order. The constructor reads the preferences, creates the result
 * store and audio cache, and only then the player that works on them. Changes arrive at
 * notifyListeners() directly, through the player's changed signal, through update(), or gathered
 * by _notifySoon(); from there they go out as one signal per area, followed by the player-file
 * save and the page analytics. dispose() stops the timers and services, hands the source closes to
 * the shutdown work and then silences the signals.
 */
#include "state/app_state.h"

#include <QDir>
#include <QtConcurrent>

#include "cache/image_cache.h"
#include "core/async.h"
#include "core/errors.h"
#include "core/shutdown_work.h"
#include "core/system.h"
#include "state/routes.h"

namespace {

// A value that is not an object gives no layouts, and an entry that is not an array is skipped
// without losing the others: {"a": ["x"], "b": 3} yields only "a".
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

// A number outside the range is clamped, so a saved 1.7 becomes 1.0; a missing or non-numeric
// value gives the player's default.
double volumeSetting(const Json& prefs)
{
    const Json& value = models::field(prefs, "volume");
    return value.is_number() ? std::clamp(value.get<double>(), 0.0, 1.0) : Player::kDefaultVolume;
}

// Closes every source at once and waits for all of them: each close has its
// own bound, so the whole shut-down waits for one bound, not one per source.
// Holds the sources, not the registry, which goes with the state.
QCoro::Task<void> closeEvery(QList<std::shared_ptr<Source>> all)
{
    std::vector<QCoro::Task<void>> closing;
    closing.reserve(all.size());
    // A QCoro task runs as soon as it is created, up to its first suspension, so this loop sets
    // all closes going before the first one is awaited.
    for (const std::shared_ptr<Source>& source : all) closing.push_back(source->close());
    for (qsizetype i = 0; i < all.size(); ++i) {
        // Caught per source: a close that fails is logged, and the loop still waits for the
        // remaining ones.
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

AppState::AppState(AppStateOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      scans_(
          QStringLiteral("library: "), [this] { return _scanLocal(); },
          [this](bool busy) {
              // Set before notifying, so library listeners already read the new value.
              scanning_ = busy;
              notifyListeners(StateArea::library);
          }),
      pluginLoads_(QStringLiteral("plugins: "), [this] { return _loadPluginsOnce(); })
{
    const QString support = supportDir();

    // Each setting is read from a fresh copy of the file, as every reader does.
    backStack_ = {models::textOr(models::field(_prefs(), "start"), Route::library(QStringLiteral("albums")).text())};
    _homeLayouts = layoutsSetting(_prefs());
    // Kept even when no such source is registered yet, since plug-ins load later; sourceId()
    // answers "local" until then.
    _sourceId = models::textOr(models::field(_prefs(), "source"), QStringLiteral("local"));
    store_ = std::make_unique<SwrStore>(support + QStringLiteral("/cache/api"), options_.clock, options_.storeLimits);
    audioCache_ = std::make_unique<AudioDiskCache>(support + QStringLiteral("/cache/audio"), cache::systemNow,
                                                   options_.audioCacheLimits);
    accountIds_ = models::textMap(models::field(_prefs(), "accountIds"));
    lang_ = models::textOr(models::field(_prefs(), "lang"), QStringLiteral("system"));
    mcpConfig_ = McpConfig::fromJson(models::field(_prefs(), "mcp"));

    ImageDiskCache::instance().setRoot(support + QStringLiteral("/cache/images"));
    startTrimTimer(options_.trimDelay);
    removeObsoletePageCache();
    // Restores the queue from the player file.
    PlayerHost& host = *this;
    // Passed as a PlayerHost reference because that base is private: the conversion is allowed
    // here, but not inside make_unique.
    player_ = std::make_unique<Player>(options_, sources_, *audioCache_, host);
    // Restored before the changed signal is connected, so restoring the volume notifies nobody.
    player_->restoreVolume(volumeSetting(_prefs()), models::_b(models::field(_prefs(), "muted")));
    connect(player_.get(), &Player::changed, this, [this](StateAreas areas) { notifyListeners(areas); });
    _loadSearchHistory();

    _refreshTimer.setSingleShot(true);
    // The timer fires once per start; _refreshIdle() has to schedule the next round itself.
    connect(&_refreshTimer, &QTimer::timeout, this, [this] { _refreshIdle(); });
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
    async::start(store_->trim(), QStringLiteral("swr trim: "));
    async::start(ImageDiskCache::instance().trim(), QStringLiteral("image cache trim: "));
    async::start(audioCache_->trim(), QStringLiteral("audio cache trim: "));
}

// An earlier version kept rendered pages here.
void AppState::removeObsoletePageCache()
{
    // The path is captured by value because the deletion runs on a pool thread and may outlast
    // this object.
    const QString folder = supportDir() + QStringLiteral("/page-cache");
    (void)QtConcurrent::run([folder] { QDir(folder).removeRecursively(); });
}

McpService& AppState::mcp()
{
    // Created on first use: the factory from the options when there is one, else the inert
    // service. Both get the callback that signals the mcp area.
    if (!mcp_) {
        auto notify = [this] { notifyListeners(StateArea::mcp); };
        mcp_ = options_.makeMcp ? options_.makeMcp(*this, notify) : makeInertMcpService(notify);
    }
    return *mcp_;
}

// ---- Notification -----------------------------------------------------------

AppState::AreaSignal AppState::areaSignal(StateArea area)
{
    // A new StateArea needs a case here, as falling out of the switch is undefined behaviour.
    switch (area) {
        case StateArea::playback: return &AppState::playbackChanged;
        case StateArea::queue: return &AppState::queueChanged;
        case StateArea::navigation: return &AppState::navigationChanged;
        case StateArea::library: return &AppState::libraryChanged;
        case StateArea::sources: return &AppState::sourcesChanged;
        case StateArea::accounts: return &AppState::accountsChanged;
        case StateArea::settings: return &AppState::settingsChanged;
        case StateArea::data: return &AppState::dataChanged;
        case StateArea::searchHistory: return &AppState::searchHistoryChanged;
        case StateArea::lyrics: return &AppState::lyricsChanged;
        case StateArea::likes: return &AppState::likesChanged;
        case StateArea::mcp: return &AppState::mcpChanged;
    }
    Q_UNREACHABLE();
}

void AppState::notifyListeners(StateAreas areas)
{
    if (disposed_) return;
    if (areas) {
        // Signals go out in the order of kStateAreas, whatever the order in which the areas were
        // set.
        for (const StateArea area : kStateAreas) {
            // A listener may have disposed the state.
            if (areas.testFlag(area) && !disposed_) (this->*areaSignal(area))();
        }
        if (disposed_) return;
        emit anyAreaChanged(areas);
    }
    player_->_savePlayerSoon();
    _trackPage();
}

void AppState::_notifySoon(StateAreas areas)
{
    // Calls for playback and then queue within one turn end in a single notification carrying both
    // areas.
    pendingAreas_ |= areas;
    if (_notifyScheduled) return;
    _notifyScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag and the pending areas are reset before the listeners run, so a listener
            // that calls _notifySoon() again queues a fresh notification instead of losing its
            // areas.
            _notifyScheduled = false;
            notifyListeners(std::exchange(pendingAreas_, {}));
        },
        Qt::QueuedConnection);
}

void AppState::update(const std::function<void(SessionFields&)>& change)
{
    // The copy is what the result is compared with. A change that leaves the fields equal signals
    // no area, yet notifyListeners() still arms the save and the page tracking.
    const SessionFields before = session_;
    change(session_);
    notifyListeners(SessionFields::changedAreas(before, session_));
}

void AppState::dispose()
{
    if (disposed_) return;
    ++pluginGeneration_;
    // mcp() creates the service if nothing has used it yet, so there is always one to stop.
    async::start(mcp().stop(false), QStringLiteral("mcp: "));
    _trimTimer.stop();
    _refreshTimer.stop();
    disconnect(_cacheSub);
    player_->dispose();
    audioCache_->dispose();
    store_->dispose();
    // The program waits for these closes (bounded) before it ends.
    shutdown_work::hold(closeEvery(sources_.all()), QStringLiteral("sources: "));
    // Set only after the steps above, so notifications they raise still reach listeners; from here
    // on notifyListeners() returns at once.
    disposed_ = true;
    likeTurns_.endAll();
    // Cuts the change signals one by one rather than the whole object, which leaves other
    // connections such as QObject::destroyed in place.
    for (const StateArea area : kStateAreas) disconnect(this, areaSignal(area), nullptr, nullptr);
    disconnect(this, &AppState::anyAreaChanged, nullptr, nullptr);
}

// ---- Settings ---------------------------------------------------------------

QString AppState::supportDir() { return sys::supportDir(); }
