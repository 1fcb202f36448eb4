/*
 * Keeps the shown page as the last entry of a back stack and moves between pages by editing that
 * stack and a forward stack. Moves such as go and back raise navSerial_, record the direction in
 * wentBack_, refresh a shown library and notify the navigation area. Which start page, tabs and
 * artist or album links exist depends on what the sources can do. Page events, the language,
 * section layouts and a refresh timer that re-arms itself build on the same state.
 */
#include <algorithm>

#include "core/analytics_events.h"
#include "l10n/app_language.h"
#include "l10n/l10n.h"
#include "music/raw_call_source.h"
#include "state/app_state.h"
#include "state/routes.h"

// Routes, the back and forward stacks, the now-playing view, the start page,
// page analytics, the language setting, saved section layouts and the timed
// refresh of the current source's pages.

namespace {

const QString kLibraryRoute = Route::library(QStringLiteral("albums")).text();
const QString kHomeRoute = Route::home().text();
const QString kDiscoverRoute = Route::discover().text();
const QString kSearchRoute = Route::search().text();

const QStringList kDiscoverLayout = {QStringLiteral("shelf:14"), QStringLiteral("songs:12")};
const QStringList kHomeLayout = {QStringLiteral("modes:5"), QStringLiteral("shelf:10"), QStringLiteral("songs:12")};

}  // namespace

// ---- Routes -------------------------------------------------------------------

QString AppState::albumRoute(const QString& key) { return Route::album(key).text(); }

// A library queue is labelled from the current translation instead of the stored name, so its
// label follows the language setting.
QString AppState::queueName() const { return from() == QLatin1String("library") ? l10n::L().navLibrary() : name(); }

std::optional<QString> AppState::queueFromRoute() const
{
    static const QString album = QStringLiteral("album:");
    static const QString playlist = QStringLiteral("playlist:");
    const QString& origin = from();
    // The size check refuses a bare "album:", which names no album.
    if (origin.startsWith(album) && origin.size() > album.size()) return albumRoute(origin.mid(album.size()));
    if (origin.startsWith(playlist)) {
        const QString rest = origin.mid(playlist.size());
        const qsizetype slash = rest.indexOf(u'/');
        // Splits at the first slash, so "playlist:src/12/3" gives source "src" and id "12/3". No
        // slash (-1) or an empty source (0) falls through to nullopt.
        if (slash >= 1) return Route::remote(Route::Kind::remotePlaylist, rest.left(slash), rest.mid(slash + 1)).text();
    }
    return std::nullopt;
}

QString AppState::pageKind(const QString& route) { return Route::pageKind(route); }

// Yields a route only when the source is registered and supports "artist", so callers can treat
// nullopt as "no link".
std::optional<QString> AppState::artistRouteFor(const QString& sourceId, const QString& id) const
{
    const std::shared_ptr<Source> source = sources_.get(sourceId);
    if (id.isEmpty() || !source || !source->can(QStringLiteral("artist"))) return std::nullopt;
    return Route::remote(Route::Kind::remoteArtist, sourceId, id).text();
}

std::optional<QString> AppState::albumRouteOf(const data::Track& entry) const
{
    if (!entry.track || entry.track->album.id.isEmpty()) return std::nullopt;
    const std::shared_ptr<Source> source = sources_.get(entry.track->source);
    if (!source || !source->can(QStringLiteral("album"))) return std::nullopt;
    return Route::remote(Route::Kind::remoteAlbum, entry.track->source, entry.track->album.id).text();
}

// ---- Moving -------------------------------------------------------------------

void AppState::go(const QString& route)
{
    // Going to the page already shown adds no duplicate entry and keeps the forward stack.
    if (route == path()) return;
    // A new move starts a new branch: after A, B and back to A, going to C means B can no longer
    // be reached by forward().
    _forwardStack.clear();
    backStack_.append(route);
    ++navSerial_;
    wentBack_ = false;
    _refreshLibraryIfShown();
    notifyListeners(StateArea::navigation);
}

void AppState::open(const QString& route)
{
    nowPlayingOpen_ = false;
    go(route);
    // go() returns without notifying when the route is already shown, yet the closed now-playing
    // view must still reach the listeners.
    notifyListeners(StateArea::navigation);
}

void AppState::replace(const QString& route)
{
    if (route == path()) return;
    // Overwrites the top entry, so back() skips the replaced page; the forward stack stays as it
    // is.
    backStack_.last() = route;
    ++navSerial_;
    wentBack_ = false;
    _refreshLibraryIfShown();
    notifyListeners(StateArea::navigation);
}

void AppState::back()
{
    // One entry has to remain, since the top of the stack is the current page and replace() writes
    // to it.
    if (backStack_.size() < 2) return;
    _forwardStack.append(backStack_.takeLast());
    ++navSerial_;
    wentBack_ = true;
    _refreshLibraryIfShown();
    notifyListeners(StateArea::navigation);
}

void AppState::forward()
{
    if (_forwardStack.isEmpty()) return;
    backStack_.append(_forwardStack.takeLast());
    ++navSerial_;
    wentBack_ = false;
    _refreshLibraryIfShown();
    notifyListeners(StateArea::navigation);
}

void AppState::goTab(int tab)
{
    if ((tab == kHomeTab && !hasHome()) || (tab == kDiscoverTab && !hasDiscover())) {
        go(kLibraryRoute);
        return;
    }
    switch (tab) {
        case kHomeTab: go(kHomeRoute); break;
        case kDiscoverTab: go(kDiscoverRoute); break;
        case kLibraryTab: go(kLibraryRoute); break;
        // The search tab and any unknown number both end here.
        default: go(kSearchRoute); break;
    }
}

void AppState::focusSearch()
{
    go(kSearchRoute);
    // A counter instead of a flag: raising it is a change even when the search page was already
    // open and go() did nothing.
    searchFocus_.setValue(searchFocus_.value() + 1);
}

QList<int> AppState::visibleTabs() const
{
    QList<int> tabs;
    if (hasHome()) tabs.append(kHomeTab);
    if (hasDiscover()) tabs.append(kDiscoverTab);
    tabs << kLibraryTab << kSearchTab;
    return tabs;
}

void AppState::openNowPlaying(std::optional<NpTab> tab)
{
    // Without a tab the view opens on the one used last.
    if (tab) npTab_ = *tab;
    nowPlayingOpen_ = true;
    notifyListeners(StateArea::navigation);
}

void AppState::closeNowPlaying()
{
    nowPlayingOpen_ = false;
    notifyListeners(StateArea::navigation);
}

void AppState::setNpTab(NpTab tab)
{
    npTab_ = tab;
    notifyListeners(StateArea::navigation);
}

// ---- Start page ---------------------------------------------------------------

QString AppState::_startPath() const
{
    const QString id = sourceId();
    // The local source is settled before the lookup; for the others "home" is preferred to
    // "browse", and the library is the fallback.
    if (id == QLatin1String("local")) return kLibraryRoute;
    const std::shared_ptr<Source> source = sources_.get(id);
    if (source->can(QStringLiteral("home"))) return kHomeRoute;
    if (source->can(QStringLiteral("browse"))) return kDiscoverRoute;
    return kLibraryRoute;
}

void AppState::_pickStart()
{
    const QString start = _startPath();
    _savePrefs(Json{{"start", json::toStd(start)}});
    // Only a stack with a single entry is redirected. Once the user has moved on, the page stays,
    // and just the saved start changes.
    if (backStack_.size() == 1 && backStack_.first() != start) backStack_.first() = start;
}

void AppState::_resetToStart()
{
    const QString current = path();
    backStack_ = {_startPath()};
    // A user in the settings stays there with the new start page beneath: the stack becomes start,
    // settings, and back() leads to the start.
    if (Route::parse(current).kind() == Route::Kind::settings) backStack_.append(current);
    _forwardStack.clear();
    ++navSerial_;
    wentBack_ = false;
}

void AppState::_leaveMissingTabs()
{
    const Route::Kind current = Route::parse(path()).kind();
    // Uses replace() so that no entry for the missing page is left beneath the library.
    if ((current == Route::Kind::home && !hasHome()) || (current == Route::Kind::discover && !hasDiscover()))
        replace(kLibraryRoute);
}

// ---- Page analytics -----------------------------------------------------------

void AppState::_trackPage()
{
    // The now-playing view covers the route, so while it is open its tab counts as the page.
    const QString page = nowPlayingOpen_ ? QStringLiteral("/now-playing/") + npTabName(npTab_) : pageKind(path());
    // Repeated calls on the same page send one event.
    if (page == _lastPage) return;
    _lastPage = page;
    analytics::event(QStringLiteral("page_open"), {{QStringLiteral("app_page"), page}});
}

// ---- Settings-like setters ----------------------------------------------------

void AppState::setLang(const QString& code)
{
    // A code that is not in the language table stores "system".
    const QString normalised = AppLanguage::byCode(code).code;
    // Compares the normalised code, so an unknown code while "system" is already set neither saves
    // nor notifies.
    if (normalised == lang_) return;
    lang_ = normalised;
    _savePrefs(Json{{"lang", json::toStd(lang_)}});
    notifyListeners(StateArea::settings);
}

QStringList AppState::homeLayout(const QString& pageKey) const
{
    if (const auto saved = savedHomeLayout(pageKey)) return *saved;
    // A key ending in "/discover" starts with the discover sections; any other key gets the home
    // ones.
    return pageKey.endsWith(QLatin1String("/discover")) ? kDiscoverLayout : kHomeLayout;
}

std::optional<QStringList> AppState::savedHomeLayout(const QString& pageKey) const
{
    for (const auto& [key, layout] : _homeLayouts) {
        if (key == pageKey) return layout;
    }
    return std::nullopt;
}

void AppState::rememberHomeLayout(const QString& pageKey, const QStringList& layout)
{
    // A page with nothing saved compares as nullopt, which differs even from an empty layout, so a
    // first empty layout is still stored.
    if (savedHomeLayout(pageKey) == layout) return;
    const auto saved = std::find_if(_homeLayouts.begin(), _homeLayouts.end(),
                                    [&pageKey](const auto& entry) { return entry.first == pageKey; });
    if (saved != _homeLayouts.end())
        saved->second = layout;
    else
        _homeLayouts.append({pageKey, layout});
    // All pages share the one settings key "homeLayout", so the unchanged layouts are written
    // along with the new one.
    Json all = Json::object();
    for (const auto& [key, sections] : _homeLayouts) {
        Json list = Json::array();
        for (const QString& section : sections) list.push_back(json::toStd(section));
        all[json::toStd(key)] = std::move(list);
    }
    _savePrefs(Json{{"homeLayout", std::move(all)}});
}

// ---- Timed refresh ------------------------------------------------------------

void AppState::_scheduleRefresh(std::chrono::milliseconds delay)
{
    // A pending refresh is dropped, and the new delay counts from now.
    _refreshTimer.stop();
    _refreshTimer.setInterval(delay);
    _refreshTimer.start();
}

void AppState::_refreshIdle()
{
    const QString id = sourceId();
    const std::shared_ptr<Source> source = sources_.get(id);
    // Only a source that makes raw calls is refreshed, and only for the pages it supports.
    if (source && rawCallerOf(source.get())) {
        _watchCache();
        QList<DataReqBase> requests;
        if (source->can(QStringLiteral("home"))) requests.append(DataReq<>::home(id));
        if (source->can(QStringLiteral("browse"))) requests.append(DataReq<>::browse(id, QString()));
        for (const DataReqBase& req : requests) store_->revalidate(_cacheKey(req), req.policy, _rawLoader(source, req));
    }
    // Runs even when nothing was refreshed, so the timer still serves a source chosen later.
    _scheduleRefresh(options_.refreshInterval);
}
