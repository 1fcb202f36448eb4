/*
 * Runs the searches of one query side by side, keeps their results by kind, and turns that state
 * into a spinner, a painted message or tabs over a scroll area. The constructor shows the waiting
 * state and starts _loadAll(); when the outcomes are in, rebuild() decides again what shows.
 * Loading a further page or selecting a tab leads back to rebuild(), which makes the tab's content
 * anew, while following an artist changes the present rows in place. The pointers to the load-more
 * button and the artist rows are therefore reset before the content is built and filled in while
 * it is. Coroutines hold a lifetime guard and check it after waiting, before they touch the widget
 * again.
 */
#include "pages/search/search_results.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <array>
#include <cmath>

#include "core/async.h"
#include "core/lifetime.h"
#include "core/toast.h"
#include "l10n/app_localizations.h"
#include "pages/common/error_text.h"
#include "pages/common/source_helpers.h"
#include "pages/search/result_cards.h"
#include "pages/search/result_songs.h"
#include "pages/search/search_memory.h"
#include "pages/search/theme_search_tokens.h"
#include "pages/search/wrap_box.h"
#include "state/app_state.h"
#include "state/routes.h"
#include "ui/buttons.h"
#include "ui/fade_in.h"
#include "ui/icons.h"
#include "ui/keyed_widget_switcher.h"
#include "ui/line_tabs.h"
#include "ui/no_bars.h"
#include "ui/spinner.h"
#include "ui/text.h"
#include "ui/theme.h"

using search_results::AlbumCard;
using search_results::ArtistRow;
using search_results::PlaylistRow;
using search_results::SongList;

namespace {

using theme::Ts;

// The order counts: _loadAll() pairs outcomes[i] with kKinds[i], and the tabs follow the same
// order from index 1 on.
constexpr std::array<SearchKind, 4> kKinds{SearchKind::tracks, SearchKind::albums, SearchKind::artists,
                                           SearchKind::playlists};

// Rows whose hover fill reaches past the text edges stand this far out on
// both sides; everything else keeps this much space inside its column.
constexpr int kResultsBleed = 8;
constexpr int kContentTop = 24;
constexpr int kContentBottom = 200;
constexpr int kHeaderHeight = 32;
constexpr int kSeeAllGap = 12;
constexpr int kSectionGap = 28;
constexpr int kCardsGap = 10;
constexpr int kSongsGap = 8;
constexpr int kArtistGap = 16;
constexpr int kPlaylistGap = 4;
constexpr int kRightSectionGap = 14;
constexpr int kLoadMoreGap = 20;
constexpr double kCardGap = 16;
constexpr double kCardRunGap = 20;
// The distance from one card's left edge to the next one's.
constexpr double kCardStep = AlbumCard::kWidth + kCardGap;
// Caps both the cards the overview builds and the cards a wide strip shows.
constexpr int kMaxStrip = 8;
constexpr double kChevron = 12;
constexpr double kChevronGap = 4;
constexpr int kOverviewArtists = 2;
constexpr int kOverviewPlaylists = 4;
constexpr int kSeeAllAlbumsFrom = 6;

// How one search ended: either result or error is set. Holding the failure as a value lets the
// other kinds still show when one search fails.
struct Outcome {
    std::optional<SearchResult> result;
    std::exception_ptr error;
};

// Fetches the first page, from offset 0. The parameters are taken by value so that the coroutine's
// frame keeps the source and the query alive while it waits.
QCoro::Task<Outcome> searchKind(std::shared_ptr<Source> source, QString query, SearchKind kind)
{
    Outcome outcome;
    try {
        QCoro::Task<SearchResult> search = source->search(query, kind, 0);
        outcome.result = co_await std::move(search);
    } catch (const lifetime::Ended&) {
        // The end of a lifetime is no search failure; it passes on and ends the caller too,
        // instead of being stored as an error to show.
        throw;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

theme::TextStyle headerStyle() { return theme::ts(18, Ts().w(700).f(theme::F::semi)); }
theme::TextStyle seeAllStyle() { return theme::ts(13, Ts().w(700).f(theme::F::semi)); }

// A column of parts; parts added with `inset` keep kResultsBleed of space on both sides.
class Column : public QWidget {
public:
    explicit Column(QWidget* parent = nullptr) : QWidget(parent), layout_(new QVBoxLayout(this))
    {
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(0);
    }

    // An inset part goes into a box with 8 of space left and right; without the inset it takes the
    // column's full width, so that a hover fill can reach past the text. Either way the layout
    // gives the part a parent, so the column owns it.
    void add(QWidget* part, bool inset = true, Qt::Alignment align = {})
    {
        if (!inset) {
            layout_->addWidget(part, 0, align);
            return;
        }
        auto* box = new QWidget;
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(kResultsBleed, 0, kResultsBleed, 0);
        layout->setSpacing(0);
        layout->addWidget(part, 1, align);
        if (align & Qt::AlignLeft) layout->addStretch(0);
        layout_->addWidget(box);
    }
    void space(int height) { layout_->addSpacing(height); }
    void stretch() { layout_->addStretch(1); }
    QVBoxLayout* layout() const { return layout_; }

private:
    QVBoxLayout* layout_;
};

// A heading row: the title, and a view at its right end.
class Header : public QWidget {
public:
    // The right view may be null. Otherwise it becomes a child of the header, which places it by
    // hand, as there is no layout.
    Header(QString title, QWidget* right) : title_(std::move(title)), right_(right)
    {
        setFixedHeight(kHeaderHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (right_) right_->setParent(this);
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (!right_) return;
        // A link of fixed size has no size hint of its own.
        const QSize size = right_->sizeHint().isValid() ? right_->sizeHint() : right_->size();
        right_->setGeometry(width() - size.width(), (height() - size.height()) / 2, size.width(), size.height());
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The title ends 8 before the right view: in a header 428 wide with a link of 60, it gets
        // 428 - 68 = 360. The floor of 1 below keeps the rectangle valid in a very narrow header.
        const double room = width() - (right_ ? right_->width() + kResultsBleed : 0);
        theme::Tx(title_, headerStyle()).paint(painter, QRectF(0, 0, std::max(1.0, room), height()));
    }

private:
    QString title_;
    QWidget* right_;
};

// Has to measure just what _seeAll() paints: the text and, with a chevron, 4 of gap and 12 of
// icon. A text of 50.3 with a chevron makes 66.3, rounded up to 67 so that the end is not cut off.
QSize seeAllSize(const QString& text, bool chevron)
{
    const QFontMetricsF metrics(seeAllStyle().font);
    const double width = metrics.horizontalAdvance(text) + (chevron ? kChevronGap + kChevron : 0);
    return QSize(int(std::ceil(width)), int(std::ceil(metrics.height())));
}

// The first album cards that fit the width, one row of them.
class AlbumStrip : public QWidget {
public:
    // Takes the cards over as children and fixes the height to the tallest one, so the strip stays
    // one row high however many cards fit.
    explicit AlbumStrip(QList<QWidget*> cards) : cards_(std::move(cards))
    {
        int height = 0;
        for (QWidget* card : std::as_const(cards_)) {
            card->setParent(this);
            height = std::max(height, card->sizeHint().height());
        }
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(height);
    }

    // A row of n cards has n - 1 gaps; adding one gap to the width makes it n whole steps. A width
    // of three steps less 16 thus gives 3, and one pixel less gives 2. The result stays from 1 to
    // 8, so even a strip without width shows a card.
    static int fitting(int width)
    {
        return std::clamp(int(std::floor((std::max(1, width) + kCardGap) / kCardStep)), 1, kMaxStrip);
    }

protected:
    // Cards past the fitting number are hidden, not deleted, so they can come back when the strip
    // gets wider.
    void resizeEvent(QResizeEvent*) override
    {
        const int n = fitting(width());
        for (int i = 0; i < cards_.size(); ++i) {
            QWidget* card = cards_[i];
            card->setGeometry(int(i * kCardStep), 0, card->sizeHint().width(), card->sizeHint().height());
            card->setVisible(i < n);
        }
    }

private:
    QList<QWidget*> cards_;
};

// Wraps the content in a scroll area without visible bars, which takes ownership of it. The
// content follows the viewport's width. Its background fill is turned off after setWidget(),
// because that call turns it on.
QScrollArea* makeScroll(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    scroll->setWidget(content);
    // The scroll area paints its content's background unless told not to.
    content->setAutoFillBackground(false);
    theme::NoBars::apply(scroll);
    return scroll;
}

}  // namespace

// rebuild() comes before the load starts, so the spinner stands while the searches run.
SearchResults::SearchResults(AppState& app, QString sourceId, QString query, OnHit onHit, QWidget* parent)
    : QWidget(parent), app_(app), sourceId_(std::move(sourceId)), query_(std::move(query)), onHit_(std::move(onHit))
{
    setObjectName(QStringLiteral("search_results"));
    rebuild();
    async::start(_loadAll(), QStringLiteral("search: "));
}

SearchResults::~SearchResults() = default;

// Looks the source up at each call instead of keeping it. The result can be null, so callers test
// it first; loadMore() relies on the test in _more().
std::shared_ptr<Source> SearchResults::_src() const { return remote::_src(app_, sourceId_); }

// Fills results_ with the first page of the kinds and shows the outcome. The widget may be deleted
// while this waits, so members are written after the guard is checked.
QCoro::Task<void> SearchResults::_loadAll()
{
    const lifetime::Guard alive(this);
    std::shared_ptr<Source> source = _src();
    if (!source) co_return;
    // The four searches run together.
    QCoro::Task<Outcome> tracks = searchKind(source, query_, SearchKind::tracks);
    QCoro::Task<Outcome> albums = searchKind(source, query_, SearchKind::albums);
    QCoro::Task<Outcome> artists = searchKind(source, query_, SearchKind::artists);
    QCoro::Task<Outcome> playlists = searchKind(source, query_, SearchKind::playlists);
    std::array<Outcome, 4> outcomes;
    // A QCoro task starts running when it is called, so these awaits just collect. Searches of
    // 300, 200, 900 and 400 ms take about 900 ms together, not 1800.
    outcomes[0] = co_await std::move(tracks);
    outcomes[1] = co_await std::move(albums);
    outcomes[2] = co_await std::move(artists);
    outcomes[3] = co_await std::move(playlists);
    // Stands between the last wait and the first write to a member; without it the lines below
    // could write into a deleted widget.
    co_await alive;

    loaded_ = true;
    bool stored = false;
    // A kind that failed gets no entry in results_, and readers take a missing entry as empty. Of
    // several failures the first in the order of kKinds is kept.
    for (size_t i = 0; i < kKinds.size(); ++i) {
        if (outcomes[i].result) {
            results_[kKinds[i]] = *outcomes[i].result;
            stored = true;
        } else if (!error_) {
            error_ = outcomes[i].error;
        }
    }
    // One success is enough to drop the error: if tracks fail and albums arrive, the tabs show
    // with 0 songs. The error message appears when all four searches failed.
    if (stored) error_ = nullptr;
    rebuild();
    // The liked state is asked for after the rows are shown, and not at all when the track search
    // failed or found nothing.
    const auto found = results_.find(SearchKind::tracks);
    if (found != results_.end() && !found->second.tracks.isEmpty()) app_.checkLiked(_tracks(found->second.tracks));
}

// Counts loaded items, not pages, since loadMore() uses the number as the offset of the next page.
qint64 SearchResults::_len(const SearchResult& result, SearchKind kind)
{
    switch (kind) {
        case SearchKind::tracks: return result.tracks.size();
        case SearchKind::albums: return result.albums.size();
        case SearchKind::artists: return result.artists.size();
        case SearchKind::playlists: return result.playlists.size();
        case SearchKind::shows: return 0;
    }
    return 0;
}

// A total of 240 with 20 loaded gives 240; a total of 0 with 20 loaded gives 20; a failed kind
// gives 0. rebuild() shows the tabs if at least one kind counts above 0.
qint64 SearchResults::_count(SearchKind kind) const
{
    const auto found = results_.find(kind);
    if (found == results_.end()) return 0;
    return found->second.total > 0 ? found->second.total : _len(found->second, kind);
}

// A track that names no source gets this page's source; one that names its own keeps it.
QList<data::Track> SearchResults::_tracks(const QList<Track>& list) const
{
    QList<data::Track> tracks;
    tracks.reserve(list.size());
    for (const Track& track : list)
        tracks.append(data::Track::of(track.source.isEmpty() ? track.withSource(sourceId_) : track));
    return tracks;
}

// The owner goes before the track count. With no owner and a count of 0 the line stays empty
// instead of saying "0 tracks".
QString SearchResults::_meta(const Playlist& playlist)
{
    if (!playlist.owner.isEmpty()) return playlist.owner;
    if (playlist.trackCount >= 1) return AppLocalizations::of().countTracks(playlist.trackCount);
    return {};
}

// A choice made here goes before the value the search returned. The stored results are not changed
// by a follow, so without the override a rebuilt row would fall back to the old state.
bool SearchResults::following(const Artist& artist) const
{
    return followOverrides_.value(artist.id, artist.following);
}

// Does nothing without a source, without a first page of the kind, or while a page of that kind is
// loading. The kind is marked before the coroutine starts, so a second tap cannot fetch the same
// page twice.
void SearchResults::_more(SearchKind kind)
{
    if (!_src() || !results_.count(kind) || loadingMore_.contains(int(kind))) return;
    loadingMore_.insert(int(kind));
    syncLoadMore();
    async::start(loadMore(kind), QStringLiteral("search: "));
}

// Asks for the page after the items already loaded: with 20 loaded the offset is 20, and a page of
// 20 makes the list 40 long. Expects the checks of _more() to have passed.
QCoro::Task<void> SearchResults::loadMore(SearchKind kind)
{
    const lifetime::Guard alive(this);
    std::shared_ptr<Source> source = _src();
    const SearchResult old = results_[kind];
    std::exception_ptr failure;
    try {
        QCoro::Task<SearchResult> next = source->search(query_, kind, _len(old, kind));
        const SearchResult page = co_await std::move(next);
        co_await alive;
        // Read again after the wait, so the page is appended to what is stored now. The total
        // stays as it was, while the new page's more flag decides whether a button is built again.
        SearchResult merged = results_[kind];
        merged.tracks += page.tracks;
        merged.albums += page.albums;
        merged.artists += page.artists;
        merged.playlists += page.playlists;
        merged.more = page.more;
        results_[kind] = merged;
    } catch (const lifetime::Ended&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // Shown before the guard is checked, as it needs nothing of the widget: the failure is
    // reported even if the body has gone meanwhile.
    if (failure) misc::showToast(remote::errorText(failure));
    co_await alive;
    // The mark has to go first, because both branches read it for the button's label. After a
    // failure the list is unchanged and just the button is refreshed; after a success the longer
    // list needs a rebuild.
    loadingMore_.remove(int(kind));
    if (failure)
        syncLoadMore();
    else
        rebuild();
}

// Shows the new state at once and calls the source afterwards. The former state goes along so that
// a failure can restore it. Rows are matched by artist id, and a row deleted by a rebuild reads as
// null and is skipped.
void SearchResults::toggleFollow(const Artist& artist)
{
    const bool previous = following(artist);
    followOverrides_[artist.id] = !previous;
    for (const QPointer<ArtistRow>& row : std::as_const(artistRows_))
        if (row && row->artist().id == artist.id) row->setFollowing(!previous);
    async::start(follow(artist.id, !previous, previous), QStringLiteral("search: "));
}

// Sends the change and, if that fails, puts the former state back. A success needs no further
// step, as toggleFollow() has shown it already.
QCoro::Task<void> SearchResults::follow(QString id, bool on, bool previous)
{
    const lifetime::Guard alive(this);
    std::shared_ptr<Source> source = _src();
    if (!source) co_return;
    std::exception_ptr failure;
    try {
        QCoro::Task<void> call = source->followArtist(id, on);
        co_await std::move(call);
    } catch (const lifetime::Ended&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    // Tested here rather than awaited, so that the toast below still appears when the widget is
    // gone. The rows are looked up by id again, since a rebuild may have replaced the one that was
    // tapped.
    if (alive) {
        followOverrides_[id] = previous;
        for (const QPointer<ArtistRow>& row : std::as_const(artistRows_))
            if (row && row->artist().id == id) row->setFollowing(previous);
    }
    misc::showToast(remote::errorText(failure));
}

// The tab is stored first because rebuild() and _body() read it from there, not from a parameter.
void SearchResults::selectTab(int tab)
{
    search::setRememberedTab(tab);
    rebuild();
}

QScrollArea* SearchResults::tabContent() const
{
    return switcher_ ? qobject_cast<QScrollArea*>(switcher_->currentWidget()) : nullptr;
}

// Brings the button in line with loadingMore_ for the kind it was built for. A tab without a
// button needs nothing. The label changes length with the state, so the layout is told to measure
// the button again.
void SearchResults::syncLoadMore()
{
    if (!loadMore_) return;
    const AppLocalizations& l = AppLocalizations::of(this);
    const bool busy = loadingMore_.contains(int(loadMoreKind_));
    loadMore_->setLabel(busy ? l.stateLoadingShort() : l.actionLoadMore());
    loadMore_->setEnabled(!busy);
    loadMore_->updateGeometry();
}

// Chooses between four views: the spinner until loaded, the error, the text for no results, or the
// tabs. Message and flag are reset first, so a text from an earlier state is not painted under the
// tabs.
void SearchResults::rebuild()
{
    const AppLocalizations& l = AppLocalizations::of(this);
    const bool showTabs = loaded_ && !error_ && std::any_of(kKinds.begin(), kKinds.end(), [this](SearchKind kind) {
                              return _count(kind) > 0;
                          });
    message_.clear();
    noResults_ = false;
    if (!loaded_) {
        if (!spinner_) spinner_ = new Spinner(kSpinner, Spinner::kDelayMs, this);
        spinner_->show();
    } else if (spinner_) {
        delete spinner_;
        spinner_ = nullptr;
    }
    if (loaded_ && error_) message_ = remote::errorText(error_);
    if (loaded_ && !error_ && !showTabs) {
        message_ = l.searchNoResults(query_);
        noResults_ = true;
    }

    if (!showTabs) {
        // Tabs and switcher are made and deleted as a pair: place() tests tabs_ alone before it
        // uses switcher_.
        delete tabs_;
        tabs_ = nullptr;
        delete switcher_;
        switcher_ = nullptr;
        place();
        update();
        return;
    }

    const int tab = search::rememberedTab();
    // The positions are the numbers _body() switches on and overview() passes to selectTab(); a
    // tab moved here has to move there too. The first one stands for the overview and has no
    // count.
    QList<LineTabSpec> specs{{l.actionAll(), std::nullopt},
                             {l.tabSongs(), QString::number(_count(SearchKind::tracks))},
                             {l.tabAlbums(), QString::number(_count(SearchKind::albums))},
                             {l.tabArtistSearch(), QString::number(_count(SearchKind::artists))},
                             {l.tabPlaylists(), QString::number(_count(SearchKind::playlists))}};
    if (!tabs_) {
        tabs_ = new LineTabs(
            specs, tab, [this](int index) { selectTab(index); }, LineTabs::kGap, true, this);
        tabs_->show();
        switcher_ = new KeyedWidgetSwitcher({.durationMs = theme::search::tabFadeMs,
                                             .in = motion::Curve::linear(),
                                             .out = motion::Curve::linear(),
                                             .transition = motion::switch_transition::fade()},
                                            this);
        switcher_->show();
    } else {
        // The bar and the switcher survive a rebuild; just the counts and the selection are
        // renewed.
        tabs_->setTabs(specs);
        tabs_->setSelected(tab);
    }

    // The same tab made anew keeps its scroll position.
    const QString key = QString::number(tab);
    // Stays -1 unless the old content belongs to the same tab. A list scrolled to 1200 returns
    // there after loading more, while changing tabs starts at the top.
    int keepOffset = -1;
    if (QScrollArea* old = tabContent(); old && switcher_->currentKey() == key)
        keepOffset = old->verticalScrollBar()->value();
    // Has to come before _body(), which fills both again; cleared later, they would lose the new
    // widgets. A tab without a button or artists leaves them empty.
    artistRows_.clear();
    loadMore_ = nullptr;
    QScrollArea* scroll = makeScroll(_body());
    if (keepOffset > 0) {
        QScrollBar* bar = scroll->verticalScrollBar();
        // A new scroll bar has no range until its content is laid out, and a value set before that
        // would be cut to 0. An offset of 1200 therefore waits until the maximum reaches at least
        // 1200.
        connect(bar, &QScrollBar::rangeChanged, bar, [bar, keepOffset](int, int maximum) {
            if (maximum >= keepOffset && bar->value() != keepOffset) bar->setValue(keepOffset);
        });
    }
    place();
    switcher_->showWidget(key, scroll, true);
    update();
}

// Builds the content of the remembered tab. The side margins are 40 - 8 = 32: inset parts get the
// missing 8 from Column::add() and line up with the tabs at 40, while rows added without inset
// start at 32.
QWidget* SearchResults::_body()
{
    auto* column = new Column;
    column->layout()->setContentsMargins(kSide - kResultsBleed, kContentTop, kSide - kResultsBleed, kContentBottom);
    const auto list = [this](SearchKind kind) -> const SearchResult& {
        // Static, because the lambda returns a reference: a kind without a result reads as an
        // empty list that outlives the call.
        static const SearchResult none;
        const auto found = results_.find(kind);
        return found == results_.end() ? none : found->second;
    };
    switch (search::rememberedTab()) {
        case 1: {
            const QList<data::Track> tracks = _tracks(list(SearchKind::tracks).tracks);
            column->add(_songs(tracks, int(tracks.size())), false);
            column->add(loadMoreFor(SearchKind::tracks), true, Qt::AlignLeft);
            break;
        }
        case 2: {
            const QList<Album>& albums = list(SearchKind::albums).albums;
            column->add(_albums(albums, int(albums.size()), false));
            column->add(loadMoreFor(SearchKind::albums), true, Qt::AlignLeft);
            break;
        }
        case 3: {
            auto* narrow = new Column;
            // 600 for the text and 8 on both sides for the bleed, 616 in all. The narrow column
            // brings its own insets, so it is added to the outer one without another.
            narrow->setMaximumWidth(kNarrowColumn + 2 * kResultsBleed);
            const QList<Artist>& artists = list(SearchKind::artists).artists;
            narrow->add(_artists(artists, int(artists.size())));
            narrow->add(loadMoreFor(SearchKind::artists), true, Qt::AlignLeft);
            column->add(narrow, false);
            break;
        }
        case 4: {
            auto* narrow = new Column;
            narrow->setMaximumWidth(kNarrowColumn + 2 * kResultsBleed);
            const QList<Playlist>& playlists = list(SearchKind::playlists).playlists;
            narrow->add(_playlists(playlists, int(playlists.size())), false);
            narrow->add(loadMoreFor(SearchKind::playlists), true, Qt::AlignLeft);
            column->add(narrow, false);
            break;
        }
        // Takes tab 0 and a remembered number outside 1 to 4.
        default: column->add(overview(), false); break;
    }
    // Takes up the spare height, so a short list stays at the top of the viewport.
    column->stretch();
    return column;
}

// Lays songs and albums on the left, artists and playlists in a fixed column on the right. A
// section whose list is empty is left out with its heading, and without artists and playlists the
// left side has the full width.
QWidget* SearchResults::overview()
{
    const AppLocalizations& l = AppLocalizations::of(this);
    const auto resultOf = [this](SearchKind kind) {
        const auto found = results_.find(kind);
        return found == results_.end() ? SearchResult() : found->second;
    };
    const SearchResult tracks = resultOf(SearchKind::tracks);
    const SearchResult albums = resultOf(SearchKind::albums);
    const SearchResult artists = resultOf(SearchKind::artists);
    const SearchResult playlists = resultOf(SearchKind::playlists);

    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Both columns hold 8 of bleed at their facing edges, so a spacing of 16 puts the texts 8 + 16
    // + 8 = 32 apart.
    layout->setSpacing(kColumnGap - 2 * kResultsBleed);

    auto* left = new Column;
    if (!tracks.tracks.isEmpty()) {
        left->add(_header(l.tabSongs()));
        left->space(kSongsGap);
        left->add(_songs(_tracks(tracks.tracks), kOverviewSongs), false);
        const qint64 count = _count(SearchKind::tracks);
        // Compares the tab's count, not the loaded number: 5 songs fit the overview and get no
        // link, 6 get one.
        if (count >= kOverviewSongs + 1) {
            left->space(kSeeAllGap);
            left->add(_seeAll(l.searchViewAllSongs(count), [this] { selectTab(1); }), true, Qt::AlignLeft);
        }
        left->space(kSectionGap);
    }
    if (!albums.albums.isEmpty()) {
        left->add(_header(l.tabAlbums()));
        left->space(kCardsGap);
        left->add(_albums(albums.albums, int(std::min<qsizetype>(albums.albums.size(), kMaxStrip)), true));
        const qint64 count = _count(SearchKind::albums);
        // The link appears when there are more albums than loaded, or more than 6. With 4 loaded,
        // a count of 4 gives no link and 9 gives one; with 8 loaded, a count of 8 gives one too,
        // as a narrow strip may hide some.
        if (count > std::min<qint64>(albums.albums.size(), kSeeAllAlbumsFrom)) {
            left->space(kSeeAllGap);
            left->add(_seeAll(l.searchViewAllAlbums(count), [this] { selectTab(2); }), true, Qt::AlignLeft);
        }
    }
    left->stretch();
    layout->addWidget(left, 1, Qt::AlignTop);

    if (!artists.artists.isEmpty() || !playlists.playlists.isEmpty()) {
        auto* right = new Column;
        right->setFixedWidth(kRightColumn + 2 * kResultsBleed);
        if (!artists.artists.isEmpty()) {
            right->add(_header(l.tabArtistSearch(),
                               _seeAll(
                                   l.searchAllCount(_count(SearchKind::artists)), [this] { selectTab(3); }, true)));
            right->space(kCardsGap);
            right->add(_artists(artists.artists, kOverviewArtists));
            right->space(kRightSectionGap);
        }
        if (!playlists.playlists.isEmpty()) {
            right->add(_header(l.tabPlaylists(),
                               _seeAll(
                                   l.searchAllCount(_count(SearchKind::playlists)), [this] { selectTab(4); }, true)));
            right->space(kCardsGap);
            right->add(_playlists(playlists.playlists, kOverviewPlaylists), false);
        }
        right->stretch();
        layout->addWidget(right, 0, Qt::AlignTop);
    }
    return row;
}

QWidget* SearchResults::_header(const QString& title, QWidget* right) { return new Header(title, right); }

// The text is painted, not held by a label, so the accessible name is set separately. The fixed
// size comes from seeAllSize() and is what Header falls back on to place the link.
QWidget* SearchResults::_seeAll(const QString& text, std::function<void()> tap, bool chevron)
{
    auto* link = new Tap;
    link->setObjectName(QStringLiteral("see_all"));
    link->setAccessibleName(text);
    link->setBuilder([text, chevron](QPainter& painter, const QRectF& rect, bool hovered, bool) {
        const theme::TextStyle style = seeAllStyle();
        const QColor colour = hovered ? theme::search::linkHover : theme::search::link;
        const QFontMetricsF metrics(style.font);
        painter.setFont(style.font);
        painter.setPen(colour);
        // The point given to drawText() is the baseline, so the ascent is added to the top of the
        // centred line. With a height of 18, a line of 16 and an ascent of 12 it lies at 1 + 12 =
        // 13.
        painter.drawText(QPointF(0, (rect.height() - metrics.height()) / 2 + metrics.ascent()), text);
        if (chevron) {
            const double x = metrics.horizontalAdvance(text) + kChevronGap;
            Ico(QStringLiteral("chevron-right"), kChevron, colour)
                .paint(painter, QPointF(x, (rect.height() - kChevron) / 2));
        }
    });
    link->setOnTap(std::move(tap));
    link->setFixedSize(seeAllSize(text, chevron));
    return link;
}

// Returns a box even when nothing more is to be loaded, so callers can add it without a test. With
// a further page it also makes the new button the one syncLoadMore() works on.
QWidget* SearchResults::loadMoreFor(SearchKind kind)
{
    const auto found = results_.find(kind);
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    if (found == results_.end() || !found->second.more) return box;
    layout->addSpacing(kLoadMoreGap);
    auto* button = new Btn(QString(), BtnSize::m, BtnKind::secondary);
    button->setObjectName(QStringLiteral("load_more"));
    button->setOnTap([this, kind] { _more(kind); });
    layout->addWidget(button, 0, Qt::AlignLeft);
    // Both are set before syncLoadMore(), which reads them and gives the button its label. If the
    // kind is still loading when its tab is built again, the button thus comes up disabled.
    loadMore_ = button;
    loadMoreKind_ = kind;
    syncLoadMore();
    return box;
}

// Hands over the whole list along with n: the overview passes all loaded songs with an n of 5. The
// hit action is copied into the callback, which then does not depend on this widget.
QWidget* SearchResults::_songs(const QList<data::Track>& tracks, int n)
{
    const OnHit onHit = onHit_;
    return new SongList(app_, tracks, n, AppLocalizations::of(this).searchQueueName(query_),
                        [onHit](const SearchHit& hit) {
                            if (onHit) onHit(hit);
                        });
}

// Builds at most n cards, fewer if the list is shorter, and puts them in one row or in wrapping
// rows. The value given to FadeIn grows with the index, from 0 for the first card.
QWidget* SearchResults::_albums(const QList<Album>& albums, int n, bool strip)
{
    QList<QWidget*> cards;
    for (int i = 0; i < std::min<qsizetype>(n, albums.size()); ++i) {
        const Album album = albums[i];
        auto* card = new AlbumCard(album, [this, album] {
            QStringList names;
            for (const Artist& artist : album.artists) names << artist.name;
            SearchHit hit{QStringLiteral("album"),          sourceId_,      album.id,    album.name,
                          names.join(QStringLiteral(", ")), album.imageUrl, std::nullopt};
            // App and route are taken before the hit action runs, so nothing of this widget is
            // read afterwards, even if the action should lead to its deletion.
            AppState& app = app_;
            const QString route = Route::remote(Route::Kind::remoteAlbum, sourceId_, album.id).text();
            if (onHit_) onHit_(hit);
            app.go(route);
        });
        cards << new FadeIn(card, theme::search::albumStepMs * i);
    }
    if (strip) return new AlbumStrip(cards);
    auto* wrap = new WrapBox(kCardGap, kCardRunGap);
    for (QWidget* card : std::as_const(cards)) wrap->add(card);
    return wrap;
}

// Builds up to n rows and notes them in artistRows_, where toggleFollow() and follow() find them
// to change their state without a rebuild.
QWidget* SearchResults::_artists(const QList<Artist>& artists, int n)
{
    const std::shared_ptr<Source> source = _src();
    const bool canFollow = source && source->can(QStringLiteral("followArtist"));
    auto* column = new Column;
    for (int i = 0; i < std::min<qsizetype>(n, artists.size()); ++i) {
        const Artist artist = artists[i];
        // Stays an empty function when there is no source or it cannot follow artists.
        std::function<void()> onFollow;
        if (canFollow) onFollow = [this, artist] { toggleFollow(artist); };
        auto* row = new ArtistRow(
            artist, following(artist),
            [this, artist] {
                SearchHit hit{QStringLiteral("artist"), sourceId_,   artist.id, artist.name, QString(),
                              artist.imageUrl,          std::nullopt};
                // As with the albums, what the navigation needs is local before the hit action is
                // called.
                AppState& app = app_;
                const QString route = Route::remote(Route::Kind::remoteArtist, sourceId_, artist.id).text();
                if (onHit_) onHit_(hit);
                app.go(route);
            },
            onFollow);
        artistRows_ << row;
        column->add(row, false);
        column->space(kArtistGap);
    }
    return column;
}

// The row shows _meta(), but the hit carries the plain owner: a playlist without one may show its
// track count and still reports an empty owner.
QWidget* SearchResults::_playlists(const QList<Playlist>& playlists, int n)
{
    auto* column = new Column;
    for (int i = 0; i < std::min<qsizetype>(n, playlists.size()); ++i) {
        const Playlist playlist = playlists[i];
        auto* row = new PlaylistRow(playlist, _meta(playlist), [this, playlist] {
            SearchHit hit{QStringLiteral("playlist"), sourceId_,   playlist.id, playlist.name, playlist.owner,
                          playlist.imageUrl,          std::nullopt};
            AppState& app = app_;
            const QString route = Route::remote(Route::Kind::remotePlaylist, sourceId_, playlist.id).text();
            if (onHit_) onHit_(hit);
            app.go(route);
        });
        column->add(row, false);
        column->space(kPlaylistGap);
    }
    return column;
}

// Positions the children by hand, as the body has no layout; it runs on a resize and after
// rebuild() has made or removed them.
void SearchResults::place()
{
    if (spinner_) {
        const int size = spinner_->sizeHint().width();
        // Leaves 0.375 of the free height above: in a body 628 high, a spinner of 28 stands at
        // 0.375 * 600 = 225, a little above the middle.
        spinner_->setGeometry((width() - size) / 2, int(0.375 * (height() - size)), size, size);
    }
    if (tabs_) {
        const int tabsHeight = tabs_->sizeHint().height();
        tabs_->setGeometry(kSide, kTabsTop, std::max(1, width() - 2 * kSide), tabsHeight);
        const int top = kTabsTop + tabsHeight;
        // Spans the full width, unlike the tab bar, because the content brings its own side
        // margins. The height is kept at 1 or more when the body is lower than the tabs.
        switcher_->setGeometry(0, top, width(), std::max(1, height() - top));
    }
}

void SearchResults::resizeEvent(QResizeEvent*) { place(); }

// Paints the message alone; spinner and tabs are child widgets, and while they show the message is
// empty. An error stands at the fixed top of 40, the text for no results is centred.
void SearchResults::paintEvent(QPaintEvent*)
{
    if (message_.isEmpty() || width() < 1 || height() < 1) return;
    QPainter painter(this);
    const double room = std::max(1, width() - 2 * kSide);
    if (!noResults_) {
        theme::tx(message_, 15, Ts().w(600).c(theme::search::muted), {std::nullopt})
            .paint(painter, QRectF(kSide, kErrorTop, room, height() - kErrorTop));
        return;
    }
    const theme::Tx text = theme::tx(message_, 24, Ts().w(700).f(theme::F::semi), {2, Qt::AlignHCenter});
    const QSizeF size = text.sizeFor(room);
    // The same share as for the spinner, so the text appears about where that stood: 60 of text in
    // a height of 628 starts at 0.375 * 568 = 213.
    const double top = 0.375 * (height() - size.height());
    text.paint(painter, QRectF(kSide, top, room, size.height()));
}
