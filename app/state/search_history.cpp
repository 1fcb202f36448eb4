/*
 * Holds recent queries and opened hits newest first and mirrors both to one JSON file. The
 * remember and forget methods change the list in memory, rewrite the file through
 * _saveSearchHistory, then signal StateArea::searchHistory. Loading fills the lists without saving
 * or notifying. A failed read or a FileError on writing becomes a warning in the log, so the lists
 * in memory stay usable without the file.
 */
#include <QDebug>
#include <QFile>

#include "core/checked_members.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/settings_limits.h"
#include "state/app_state.h"

// The recent queries and opened hits, kept in <support>/search_history.json.

namespace {

void logHistoryFailure(const QString& error) { qWarning().noquote() << QStringLiteral("search history: ") + error; }

}  // namespace

QString AppState::_historyPath() { return supportDir() + QStringLiteral("/search_history.json"); }

// Lists are taken as stored, without the limits; what was read before an
// error is kept.
void AppState::_loadSearchHistory()
{
    // Cleared before the file is looked at, so a missing or unreadable file leaves empty lists
    // instead of earlier entries.
    searchQueries_.clear();
    searchHits_.clear();
    const QString path = _historyPath();
    if (!QFile::exists(path)) return;
    try {
        const Json history = files::readJson(path, files::kSettingsReadLimit);
        if (!history.is_object()) throw ArgumentError(QStringLiteral("the file does not hold a JSON object"));

        QStringList queries;
        for (const Json& query : json::checkedMember(history, "queries", json::Kind::List)) {
            if (query.is_string() && !query.get_ref<const std::string&>().empty())
                queries.append(json::toQString(query.get_ref<const std::string&>()));
        }
        searchQueries_ = queries;

        // Filled locally and assigned after the loop. An error in one hit therefore leaves
        // searchHits_ empty, while the queries assigned above stay.
        QList<SearchHit> hits;
        for (const Json& hit : json::checkedMember(history, "hits", json::Kind::List)) {
            if (hit.is_object()) hits.append(SearchHit::fromJson(hit));
        }
        searchHits_ = hits;
    } catch (const std::exception& error) {
        logHistoryFailure(errorText(error));
    }
}

void AppState::_saveSearchHistory()
{
    Json queries = Json::array();
    for (const QString& query : searchQueries_) queries.push_back(json::toStd(query));
    Json hits = Json::array();
    for (const SearchHit& hit : searchHits_) hits.push_back(hit.toJson());
    const Json history{{"queries", std::move(queries)}, {"hits", std::move(hits)}};

    try {
        // The change in memory stands even when this write fails; the next change writes both
        // lists again.
        files::writeWhole(_historyPath(), QByteArray::fromStdString(json::dump(history)));
    } catch (const files::FileError& error) {
        logHistoryFailure(error.text());
    }
}

void AppState::rememberQuery(const QString& text)
{
    const QString query = text.trimmed();
    if (query.isEmpty()) return;
    // The new query goes in front and its older copy is left out: with a, b, c stored, " b " gives
    // b, a, c. The comparison is case-sensitive, so "B" and "b" are two entries.
    QStringList queries{query};
    for (const QString& older : std::as_const(searchQueries_)) {
        if (older != query) queries.append(older);
    }
    // The oldest entries sit at the end, so they are the ones cut off.
    searchQueries_ = queries.mid(0, kMaxSearchQueries);
    _saveSearchHistory();
    notifyListeners(StateArea::searchHistory);
}

void AppState::rememberHit(const SearchHit& hit)
{
    const QString key = hit.key();
    QList<SearchHit> hits{hit};
    for (const SearchHit& older : std::as_const(searchHits_)) {
        // An older hit with the same key gives way to the new one, which also brings its title,
        // cover and track up to date.
        if (older.key() != key) hits.append(older);
    }
    searchHits_ = hits.mid(0, kMaxSearchHits);
    _saveSearchHistory();
    notifyListeners(StateArea::searchHistory);
}

void AppState::forgetHit(const SearchHit& hit)
{
    // Taken as a copy first, so the comparison still holds if hit refers to an element of the list
    // being changed.
    const QString key = hit.key();
    searchHits_.removeIf([&key](const SearchHit& remembered) { return remembered.key() == key; });
    _saveSearchHistory();
    notifyListeners(StateArea::searchHistory);
}

void AppState::clearSearchQueries()
{
    searchQueries_.clear();
    _saveSearchHistory();
    notifyListeners(StateArea::searchHistory);
}
