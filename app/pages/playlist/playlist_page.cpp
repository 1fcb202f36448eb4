/*
 * Ties the panel, filter box, sort tabs and track table of one playlist together. Filter, sort,
 * removals, new data and app state changes all end in refresh(), which works out the shown rows as
 * indices into data_, hands them to the table when they differ, passes on the playback and like
 * state and places the children. The header is painted by the page itself from the row's column
 * widths. The filter, sort and removals live in state_, which is shared so that a later page of
 * the same playlist can carry on with them.
 */
#include "pages/playlist/playlist_page.h"

#include <QPainter>

#include "l10n/app_localizations.h"
#include "pages/playlist/pl_row_look.h"
#include "pages/playlist/playlist_filter_box.h"
#include "pages/playlist/playlist_panel.h"
#include "pages/playlist/playlist_rows.h"
#include "pages/playlist/playlist_table.h"
#include "pages/playlist/theme_playlist_tokens.h"
#include "state/app_state.h"
#include "ui/buttons.h"
#include "ui/elision_report.h"
#include "ui/fade_in.h"
#include "ui/icons.h"
#include "ui/menu.h"
#include "ui/mini_player.h"
#include "ui/painted_list.h"
#include "ui/state_binding.h"
#include "ui/text_tabs.h"
#include "ui/theme.h"
#include "ui/track_menu.h"

namespace playlist {

namespace {

constexpr double kPlaylistClockSize = 16;

theme::TextStyle playlistHeaderStyle() { return theme::ts(12, theme::Ts().w(600).c(theme::playlist::header)); }

// The order is part of the state: a tab's index is stored as the sort, with 0 the playlist's
// order, 1 title and 2 album.
QStringList sortLabels(const AppLocalizations& l) { return {l.sortDefault(), l.sortTitleAZ(), l.sortAlbumAZ()}; }

}  // namespace

PlaylistPage::PlaylistPage(AppState& app, PlaylistData data, QString key, std::shared_ptr<PlaylistPageState> state,
                           QWidget* parent)
    : QWidget(parent),
      app_(app),
      data_(std::make_shared<const PlaylistData>(std::move(data))),
      key_(std::move(key)),
      state_(state ? std::move(state) : std::make_shared<PlaylistPageState>())
{
    setObjectName(QStringLiteral("playlist_page"));
    const AppLocalizations& l = AppLocalizations::of(this);

    panel_ = new PlaylistPanel(app_, [this](bool shuffled) { _play(std::nullopt, shuffled); });
    panel_->setData(*data_);
    panelFade_ = new FadeIn(panel_, 0, kPanelRise, this);

    filter_ = new PlaylistFilterBox(
        state_->filter, [this](const QString& text) { setFilter(text); },
        [this](bool focused) {
            state_->filterFocused = focused;
            refresh();
        },
        this);
    sort_ = new TextTabs(
        sortLabels(l), state_->sort, [this](int index) { setSort(index); }, this);

    list_ = new PaintedList(PlRowLook::kHeight + PlRowLook::kGap, this);
    list_->setContentInsets(kListTopRoom, kListBottomRoom);
    list_->setFadeIn(true, kRowRise, kRowStepMs);
    list_->setFadeMaxDelay(kRowSteps * kRowStepMs);
    // The list takes the table over as its delegate; table_ is a plain pointer to it, for use
    // while the list holds it.
    auto table = std::make_unique<PlaylistTable>(app_, list_);
    table_ = table.get();
    list_->setDelegate(std::move(table));
    connect(list_, &PaintedList::hoveredRowChanged, this,
            [this](int previous, int now) { table_->setHovered(previous, now); });
    list_->setOnDoubleTap([this](int index) { _playRow(index); });
    list_->setOnRowAction([this](int index, RowAction action) {
        // The index is checked against the rows shown now, since row() must not be asked for one
        // past the end.
        if (index < 0 || index >= table_->shownCount()) return;
        if (action == RowAction::play)
            _playRow(index);
        else
            app_.toggleLike(table_->row(index).track);
    });
    list_->setOnLinkTap([this](int index, const QString& route) {
        if (index >= 0 && index < table_->shownCount()) app_.open(route);
    });
    list_->setOnSecondaryTap([this](int index, QPoint at) { openMenu(index, at); });

    back_ = new BackBtn([this] { app_.back(); }, this);
    back_->resize(back_->sizeHint());

    binding_ = new StateBinding(
        this, app_,
        StateArea::playback | StateArea::queue | StateArea::likes | StateArea::sources | StateArea::settings,
        [this] { refresh(); });
    // The first refresh comes last because refresh() and place() use the children made above.
    binding_->refreshNow();
}

PlaylistPage::~PlaylistPage() = default;

void PlaylistPage::setData(PlaylistData data)
{
    // A new object replaces the old one rather than changing it, as the table was handed the same
    // shared pointer along with indices into its rows.
    data_ = std::make_shared<const PlaylistData>(std::move(data));
    // The table takes the new rows even where the shown indices stay.
    tableShown_ = false;
    rowsInPlace_ = true;
    refresh();
}

void PlaylistPage::setFilter(const QString& text)
{
    if (text == state_->filter) return;
    state_->filter = text;
    refresh();
}

void PlaylistPage::setSort(int index)
{
    if (index == state_->sort) return;
    state_->sort = index;
    sort_->setSelected(index);
    refresh();
}

void PlaylistPage::_play(const std::optional<data::Track>& track, std::optional<bool> shuffled)
{
    // The plan holds the tracks to queue and the position to start from; without one the current
    // queue is left alone.
    const std::optional<PlayPlan> plan = playPlan(*data_, track);
    if (!plan) return;
    app_.playList(plan->tracks, data_->origin, data_->name, shuffled, plan->start);
}

void PlaylistPage::_playRow(int index)
{
    if (index < 0 || index >= table_->shownCount()) return;
    const data::Track& track = table_->row(index).track;
    // Checked before the current track, so a track that cannot play does not toggle playback
    // either.
    if (unavailable(track)) return;
    // The state decides which track is current, not the rows' last refresh.
    if (track.key() == app_.track().key()) {
        // The current track is paused or resumed here instead of starting the queue again from it.
        app_.togglePlay();
        return;
    }
    _play(track);
}

void PlaylistPage::openMenu(int index, QPoint at)
{
    if (index < 0 || index >= table_->shownCount()) return;
    // A copy, because the rows can change while the menu is open.
    const data::Track track = table_->row(index).track;
    // The page may be gone by the time the removal is reported, so the callback holds a guarded
    // pointer and the key, not the page or the row.
    QPointer<PlaylistPage> self(this);
    const QString key = track.key();
    menu::showMenu(list_, at, menus::trackMenu(list_, app_, track, data_->editId, [self, key] {
                       if (!self) return;
                       self->state_->removed.insert(key);
                       // Set before refresh(), so that the list closes the gap in place instead of
                       // starting over.
                       self->rowsInPlace_ = true;
                       self->refresh();
                   }));
}

void PlaylistPage::refresh()
{
    const AppLocalizations& l = AppLocalizations::of(this);
    // Shown rows are worked out anew on every refresh.
    const QList<int> shown = _rows(*data_, state_->filter, state_->sort, state_->removed);
    // Without rows the line repeats the filter as typed.
    const QString emptyLine = state_->filter.isEmpty() ? l.playlistEmpty() : l.playlistNoMatch(state_->filter);
    // Refreshes also come from playback and likes, so the list is reset only when its content
    // changes. With no rows the line counts too: going from filter "ab" to "abc" with no match
    // leaves the indices empty both times, but the line quotes the filter and must be redrawn. A
    // new sort resets the list even if the order comes out the same.
    if (!tableShown_ || shown != shown_ || shownSort_ != state_->sort ||
        (shown.isEmpty() && emptyLine != table_->emptyLine())) {
        tableShown_ = true;
        shown_ = shown;
        shownSort_ = state_->sort;
        table_->setRows(data_, shown_, emptyLine);
        if (rowsInPlace_)
            list_->resetInPlace();
        else
            list_->reset();
    }
    // Cleared even when no reset happened, or a later change of filter or sort would wrongly be
    // done in place.
    rowsInPlace_ = false;
    // Outside the condition above, since the current track, likes and playing state change while
    // the rows stay the same.
    table_->setStates(app_.track().key(), app_.liked(), app_.playing());
    sort_->setLabels(sortLabels(l));
    sort_->setSelected(state_->sort);
    panel_->setData(*data_);
    place();
    update();
}

QList<QRectF> PlaylistPage::headerCells() const
{
    // On a page 1200 wide the title starts at 444, the album at 780 and the added text at 1020.
    // The clock's box starts at 1160 - 16 = 1144, which leaves the added cell 124. On a narrow
    // page that cell shrinks to 0.
    const double left = kColumnLeft;
    const double right = std::max(left + 1, double(width() - kSide));
    const double top = kBodyTop + kToolbarHeight + kHeaderGap;
    const double titleLeft = left + PlRowLook::kIndexColumn;
    const double albumLeft = titleLeft + PlRowLook::kTitleColumn;
    const double addedLeft = albumLeft + PlRowLook::kAlbumColumn;
    const double clockLeft = right - kPlaylistClockSize;
    return {QRectF(left, top, PlRowLook::kIndexColumn, kHeaderHeight),
            QRectF(titleLeft, top, PlRowLook::kTitleColumn, kHeaderHeight),
            QRectF(albumLeft, top, PlRowLook::kAlbumColumn, kHeaderHeight),
            QRectF(addedLeft, top, std::max(0.0, clockLeft - addedLeft), kHeaderHeight),
            QRectF(clockLeft, top + (kHeaderHeight - kPlaylistClockSize) / 2, kPlaylistClockSize, kPlaylistClockSize)};
}

void PlaylistPage::place()
{
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    back_->move(kSide, kTop);
    back_->raise();

    // The panel keeps its height; the page's bottom belongs to the mini player.
    panel_->setMaxHeight(h - kBodyTop - MiniPlayer::kPageRoom);
    // Asked only after the maximum height is set, so the answer can take the limit into account.
    const int panelHeight = panel_->preferredHeight();
    panelFade_->setGeometry(kSide, kBodyTop, PlaylistPanel::kWidth, panelHeight);

    const int columnWidth = std::max(1, w - kColumnLeft - kSide);
    filter_->move(kColumnLeft, kBodyTop);
    const QSize tabs = sort_->sizeHint();
    // The tabs end at the column's right edge but start no further left than the filter box's end.
    // On a page 1200 wide the column is 748, so tabs 200 wide start at 412 + 548 = 960.
    sort_->setGeometry(kColumnLeft + std::max(PlaylistFilterBox::kWidth, columnWidth - tabs.width()),
                       kBodyTop + (kToolbarHeight - tabs.height()) / 2, tabs.width(), tabs.height());

    // 84 + 40 + 20 + 20 + 8 + 1 = 173, the last 1 being the divider that paintEvent() draws at
    // 172.
    const int listTop = kBodyTop + kToolbarHeight + kHeaderGap + kHeaderHeight + kDividerGap + 1;
    const int inset = int(PlRowLook::kInset);
    // The list reaches 8 px past the column on both sides. Its rows start their cells 8 px in, so
    // the cells line up with the header while the row's fill extends beyond it.
    list_->setGeometry(kColumnLeft - inset, listTop, columnWidth + 2 * inset, std::max(1, h - listTop));
}

void PlaylistPage::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    const AppLocalizations& l = AppLocalizations::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<QRectF> cells = headerCells();
    const theme::TextStyle head = playlistHeaderStyle();
    const QFontMetricsF metrics(head.font);
    painter.setFont(head.font);
    painter.setPen(head.color);
    // These names go with the first four cells by index; the fifth cell holds the clock icon in
    // place of a text.
    const QStringList names = {QStringLiteral("#"), l.playlistColTitle(), l.playlistColAlbum(), l.playlistColAdded()};
    for (int i = 0; i < names.size(); ++i) {
        const QRectF& cell = cells[i];
        // drawText() takes the baseline, so the ascent is added to the centred top. The 8 px taken
        // off the width keep a shortened name clear of the next heading.
        painter.drawText(QPointF(cell.left(), cell.top() + (cell.height() - metrics.height()) / 2 + metrics.ascent()),
                         theme::elidedText(metrics, names[i], std::max(0.0, cell.width() - 8)));
    }
    Ico(QStringLiteral("clock"), kPlaylistClockSize, theme::playlist::header).paint(painter, cells[4].topLeft());
    const double dividerTop = cells[0].bottom() + kDividerGap;
    painter.fillRect(QRectF(kColumnLeft, dividerTop, std::max(1, width() - kColumnLeft - kSide), 1),
                     theme::playlist::divider);
}

// The choice of rows does not depend on the size, so placing the children is enough.
void PlaylistPage::resizeEvent(QResizeEvent*) { place(); }

}  // namespace playlist
