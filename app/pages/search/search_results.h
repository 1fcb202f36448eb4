#pragma once

// The results body of the search page: four searches of one source for one
// query at once (tracks, albums, artists, playlists), then tabs with a count
// per kind over an overview of the best hits or one kind's loaded results
// with a load-more button. A new query gets a new body. The selected tab is
// process-wide (search::rememberedTab). Rows and cards report the hit they
// open or play through the hit action.

#include <QCoroTask>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <exception>
#include <functional>
#include <map>
#include <memory>

#include "music/source.h"
#include "state/data.h"
#include "state/search_hit.h"
#include "ui/buttons.h"

class AppState;
class KeyedWidgetSwitcher;
class LineTabs;
class QScrollArea;
class Spinner;

namespace search_results {
class ArtistRow;
class SongList;
}  // namespace search_results

class SearchResults : public QWidget {
    Q_OBJECT

public:
    using OnHit = std::function<void(const SearchHit&)>;

    static constexpr int kTabsTop = 22;
    static constexpr int kSide = 40;
    static constexpr double kSpinner = 28;
    static constexpr int kErrorTop = 40;
    static constexpr int kRightColumn = 428;
    static constexpr int kColumnGap = 32;
    static constexpr int kNarrowColumn = 600;
    static constexpr int kOverviewSongs = 5;

    SearchResults(AppState& app, QString sourceId, QString query, OnHit onHit, QWidget* parent = nullptr);
    ~SearchResults() override;

    const QString& sourceId() const { return sourceId_; }
    const QString& query() const { return query_; }

    // The state.
    bool loaded() const { return loaded_; }
    const std::map<SearchKind, SearchResult>& results() const { return results_; }
    const std::exception_ptr& error() const { return error_; }
    bool loadingMore(SearchKind kind) const { return loadingMore_.contains(int(kind)); }
    bool following(const Artist& artist) const;

    // The length of the result's list of the kind (0 for shows).
    static qint64 _len(const SearchResult& result, SearchKind kind);
    // The count a tab shows: the source's total when it gives one, else the
    // number loaded.
    qint64 _count(SearchKind kind) const;
    // The model tracks as view tracks of this source.
    QList<data::Track> _tracks(const QList<Track>& list) const;
    // The playlist row's second line.
    static QString _meta(const Playlist& playlist);

    // Loads the next page of the kind.
    void _more(SearchKind kind);
    // Selects a results tab (and remembers it).
    void selectTab(int tab);

    // What shows: the spinner, a message (error or no results) or the tabs.
    Spinner* spinner() const { return spinner_; }
    const QString& message() const { return message_; }
    LineTabs* tabs() const { return tabs_; }
    // The scroll area of the tab shown, or null.
    QScrollArea* tabContent() const;
    // The load-more button of the tab shown, or null.
    Btn* loadMoreButton() const { return loadMore_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> _loadAll();
    QCoro::Task<void> loadMore(SearchKind kind);
    QCoro::Task<void> follow(QString id, bool on, bool previous);
    std::shared_ptr<Source> _src() const;

    // Shows what the state says; the tab's content is made anew.
    void rebuild();
    void place();
    QWidget* _body();
    QWidget* overview();
    QWidget* _header(const QString& title, QWidget* right = nullptr);
    QWidget* _seeAll(const QString& text, std::function<void()> tap, bool chevron = false);
    QWidget* loadMoreFor(SearchKind kind);
    QWidget* _songs(const QList<data::Track>& tracks, int n);
    QWidget* _albums(const QList<Album>& albums, int n, bool strip);
    QWidget* _artists(const QList<Artist>& artists, int n);
    QWidget* _playlists(const QList<Playlist>& playlists, int n);
    void toggleFollow(const Artist& artist);
    void syncLoadMore();

    AppState& app_;
    QString sourceId_;
    QString query_;
    OnHit onHit_;

    std::map<SearchKind, SearchResult> results_;
    QSet<int> loadingMore_;
    std::exception_ptr error_;
    bool loaded_ = false;
    QMap<QString, bool> followOverrides_;

    Spinner* spinner_ = nullptr;
    QString message_;
    bool noResults_ = false;
    LineTabs* tabs_ = nullptr;
    KeyedWidgetSwitcher* switcher_ = nullptr;
    QPointer<Btn> loadMore_;
    SearchKind loadMoreKind_ = SearchKind::tracks;
    QList<QPointer<search_results::ArtistRow>> artistRows_;
};
