/*
 * Builds and runs the page of one album from its key. The constructor creates the child widgets
 * and binds refresh() to the app state; refresh() rereads the album, hands texts and flags to the
 * children and calls place(). place() computes the geometry and stores the title's box and the
 * column's scroll, from which paintFace() later paints the texts. Resizing and scrolling rerun
 * place() without rereading the state. Without an album the page comes down to the back button and
 * a message.
 */
#include "pages/album/album_page.h"

#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "pages/album/album_cover.h"
#include "pages/album/album_texts.h"
#include "pages/album/album_tracks.h"
#include "pages/album/artist_line.h"
#include "pages/album/column_fit.h"
#include "pages/album/theme_album_tokens.h"
#include "state/app_state.h"
#include "ui/album_menu.h"
#include "ui/buttons.h"
#include "ui/cover_wash.h"
#include "ui/elision_report.h"
#include "ui/fade_in.h"
#include "ui/menu.h"
#include "ui/menu_below.h"
#include "ui/painted_list.h"
#include "ui/round_btn.h"
#include "ui/state_binding.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/track_menu.h"

namespace album {

// The texts of the page, above the wash and beneath the controls.
class AlbumFace : public QWidget {
public:
    explicit AlbumFace(AlbumPage* page) : QWidget(page), page_(page) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (width() < 1 || height() < 1) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The texts and their positions are kept by the page, so whoever changes them must also
        // update this widget.
        page_->paintFace(painter);
    }

private:
    AlbumPage* page_;
};

namespace {

const QString kAlbumPageLog = QStringLiteral("album page: ");

// The gaps of the left column from the cover down. place() and paintFace() both use them, so a new
// gap has to enter the height sum as well as the positions.
constexpr double kAlbumKindGap = 18;
constexpr double kAlbumTitleGap = 10;
constexpr double kAlbumArtistGap = 18;
constexpr double kAlbumActionsGap = 24;
constexpr double kAlbumTitleLineHeight = 1.05;

theme::TextStyle albumKindStyle() { return theme::ts(13, theme::Ts().w(600).c(theme::album::_muted)); }
theme::Tx albumTitleText(const QString& title, double size)
{
    return theme::tx(title, size, theme::Ts().w(800).f(theme::F::semi).c(theme::album::title).h(kAlbumTitleLineHeight),
                     {2});
}
theme::TextStyle albumTracksTitleStyle() { return theme::ts(20, theme::Ts().w(700).f(theme::F::semi)); }
theme::TextStyle albumSummaryStyle() { return theme::ts(13, theme::Ts().w(500).c(theme::album::_faint)); }
theme::TextStyle albumNotFoundStyle() { return theme::ts(20, theme::Ts().w(700).c(theme::album::notFound)); }

}  // namespace

// The order of creation is the stacking order: the wash lies lowest, the texts above it, the
// controls on top. The button handlers read album_ when clicked, so they act on the album of the
// latest refresh and do nothing where they need one and there is none.
AlbumPage::AlbumPage(AppState& app, QString key, QWidget* parent) : QWidget(parent), app_(app), key_(std::move(key))
{
    setObjectName(QStringLiteral("album_page"));
    wash_ = new CoverWash(QString(), CoverWash::kHeight, this);
    face_ = new AlbumFace(this);

    cover_ = new AlbumCover(QString());
    coverFade_ = new FadeIn(cover_, 0, kCoverRise, this);
    coverFade_->setAttribute(Qt::WA_TransparentForMouseEvents);

    artist_ = new ArtistLine(this);

    const AppLocalizations& l = AppLocalizations::of(this);
    play_ = new PlayPill(
        std::nullopt, QStringLiteral("play"), kButton, [this] { app_.playAlbum(key_, false); }, false, this);
    shuffle_ = new RoundBtn(
        QStringLiteral("shuffle"), l.actionShuffle(), false, false, kButton,
        [this](QWidget*) { app_.playAlbum(key_, true); }, this);
    save_ = new RoundBtn(
        QStringLiteral("heart"), l.actionSaveAlbum(), false, false, kButton,
        [this](QWidget*) {
            if (album_) async::start(app_.toggleSaveAlbum(*album_), kAlbumPageLog);
        },
        this);
    more_ = new RoundBtn(
        QStringLiteral("more"), l.actionMore(), false, false, kButton,
        [this](QWidget* self) {
            if (album_) common::menuBelow(self, menus::albumMenu(self, app_, *album_));
        },
        this);

    list_ = new PaintedList(AlbumRowLook::kHeight + AlbumTracks::kRowGap, this);
    list_->setContentInsets(kListTopRoom, kListBottomRoom);
    list_->setFadeIn(true, FadeIn::kDy, kRowStepMs);
    // Caps the stagger at 14 steps of 20 ms, so rows far down the list wait 280 ms at most.
    list_->setFadeMaxDelay(kRowSteps * kRowStepMs);
    auto tracks = std::make_unique<AlbumTracks>(app_, list_);
    // The raw pointer is taken before ownership moves into the list; tracks_ may be used only
    // while the list keeps this delegate.
    tracks_ = tracks.get();
    list_->setDelegate(std::move(tracks));
    connect(list_, &PaintedList::hoveredRowChanged, this,
            [this](int previous, int now) { tracks_->setHovered(previous, now); });
    list_->setOnDoubleTap([this](int index) { _playRow(index); });
    list_->setOnRowAction([this](int index, RowAction action) {
        if (index < 0 || index >= tracks_->tracks().size()) return;
        if (action == RowAction::play)
            _playRow(index);
        else
            app_.toggleLike(tracks_->tracks()[index]);
    });
    list_->setOnSecondaryTap([this](int index, QPoint at) {
        if (index < 0 || index >= tracks_->tracks().size()) return;
        menu::showMenu(list_, at, menus::trackMenu(list_, app_, tracks_->tracks()[index]));
    });

    back_ = new BackBtn([this] { app_.back(); }, this);
    back_->resize(back_->sizeHint());

    // Comes after all the widgets exist, because the first refresh, run at once below, touches
    // every one of them.
    binding_ = new StateBinding(this, app_,
                                StateArea::library | StateArea::playback | StateArea::queue | StateArea::likes |
                                    StateArea::sources | StateArea::settings,
                                [this] { refresh(); });
    binding_->refreshNow();
}

AlbumPage::~AlbumPage() = default;

double AlbumPage::coverSide() const { return cover_->side(); }

void AlbumPage::_playRow(int index)
{
    if (index < 0 || index >= tracks_->tracks().size()) return;
    // The state decides which track is current, not the rows' last refresh.
    if (tracks_->tracks()[index].key() == app_.track().key()) {
        app_.togglePlay();
        return;
    }
    // The index counts rows of the list as shown. Shuffle is left unset here, where the play and
    // shuffle buttons pass false and true.
    app_.playAlbum(key_, std::nullopt, index);
}

// Runs on each bound state change, so it has to be cheap to repeat: the rows are replaced only
// when they differ. The part pointers must be set before the first call.
void AlbumPage::refresh()
{
    const AppLocalizations& l = AppLocalizations::of(this);
    album_ = app_.albumOf(key_);
    notFound_ = l.albumNotFound();
    const bool found = album_.has_value();
    // The back button and the text layer stay visible, since they are what the page shows without
    // an album.
    for (QWidget* part : {static_cast<QWidget*>(wash_), static_cast<QWidget*>(coverFade_),
                          static_cast<QWidget*>(artist_), static_cast<QWidget*>(play_), static_cast<QWidget*>(shuffle_),
                          static_cast<QWidget*>(save_), static_cast<QWidget*>(more_), static_cast<QWidget*>(list_)})
        part->setVisible(found);
    if (!found) {
        // Still needed without an album: it places the back button, below which the message is
        // painted, and clears the title box.
        place();
        face_->update();
        return;
    }

    // An album whose tracks are not available is shown with an empty list and a summary of zero
    // tracks.
    const QList<data::Track> tracks = app_.albumTracks(key_).value_or(QList<data::Track>());
    kind_ = kindLine(l, album_->year);
    title_ = album_->name;
    tracksTitle_ = l.albumTracksTitle();
    summary_ = l.albumTracksDuration(tracks.size(), totalMinutes(tracks));
    cover_->setUrl(album_->imageUrl);
    wash_->setUrl(album_->imageUrl);
    const QString route = album_->artistRoute;
    std::function<void()> openArtist;
    // The route is captured by value, because album_ is replaced on the next refresh. With an
    // empty route the callback stays empty.
    if (!route.isEmpty()) openArtist = [this, route] { app_.go(route); };
    artist_->setLine(album_->artists, album_->imageUrl, std::move(openArtist));

    const bool saved = app_.savedAlbumKeys().contains(key_);
    save_->setActive(saved);
    save_->setIcon(saved ? QStringLiteral("heart-filled") : QStringLiteral("heart"));
    save_->setTooltip(saved ? l.actionUnsave() : l.actionSaveAlbum());
    play_->setLabel(l.actionPlay());
    shuffle_->setTooltip(l.actionShuffle());
    more_->setTooltip(l.actionMore());

    const QString footer = _footer(l, *album_);
    // Pausing or liking a track leaves the rows alone and goes through setStates() below;
    // resetting the list each time would disturb it. tracksShown_ lets the first pass through even
    // when both the tracks and the footer are empty.
    if (!tracksShown_ || tracks != shownTracks_ || footer != tracks_->footer()) {
        tracksShown_ = true;
        shownTracks_ = tracks;
        tracks_->setTracks(tracks, footer);
        list_->reset();
    }
    // Follows setTracks(), so that the current track, the likes and the playing state apply to the
    // new rows.
    tracks_->setStates(app_.track().key(), app_.liked(), app_.playing());
    place();
    face_->update();
}

// Places everything from the page's size, the texts and the scroll. It reads title_ and album_, so
// refresh() sets those first, and it doesn't repaint the text layer: callers that change texts or
// scroll do that.
void AlbumPage::place()
{
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    // Starts 96 to the left of the page and ends 24 past its right edge, so it is 120 wider than
    // the page.
    wash_->setGeometry(-kWashLeft, 0, w + kWashLeft + kWashRight, int(CoverWash::kHeight));
    face_->setGeometry(0, 0, w, h);
    back_->move(kSide, kTop);
    back_->raise();

    if (!album_) {
        titleBox_ = {};
        return;
    }
    // The column from the cover's top to the actions' bottom.
    const QFontMetricsF kindMetrics(albumKindStyle().font);
    // The height of the whole column for a given cover side and title size. With a cover of 400
    // the fixed parts come to 518 (400 + 18 + 10 + 18 + 24 + 48), to which the kind line, the
    // wrapped title and the artist line are added.
    const auto columnHeight = [&](double cover, double titlePixels) {
        return cover + kAlbumKindGap + kindMetrics.height() + kAlbumTitleGap +
               albumTitleText(title_, titlePixels).sizeFor(kColumn).height() + kAlbumArtistGap + ArtistLine::kHeight +
               kAlbumActionsGap + kButton;
    };
    // QRect::bottom() is the last row inside, hence the 1. A back button 40 high at 20 has its
    // bottom at 59, and the column starts at 96.
    const int naturalTop = back_->geometry().bottom() + 1 + kBelowBack;
    const double room = h - kColumnBottomRoom - naturalTop;
    const ColumnFit fit = fitColumn(AlbumCover::kSide, titleSize(title_), smallTitleSize(), room, columnHeight);
    titlePixels_ = fit.title;
    cover_->setSide(fit.cover);
    // Still too tall: the column scrolls under the wheel.
    columnOverflow_ = std::max(0.0, std::ceil(columnHeight(fit.cover, fit.title) - room));
    // A page that grew may leave less to scroll: a scroll of 120 with an overflow of 50 becomes
    // 50, and 0 once the column fits.
    columnScroll_ = std::clamp(columnScroll_, 0.0, columnOverflow_);
    const int columnTop = naturalTop - int(columnScroll_);
    const int shadow = AlbumCover::kShadowRoom;
    // Moved out by the shadow's room, so that the cover itself, not its widget, starts at kSide:
    // the widget's left edge is at 40 - 96 = -56.
    coverFade_->setGeometry(kSide - shadow, columnTop - shadow, cover_->sizeHint().width(),
                            cover_->sizeHint().height());

    const double kindTop = columnTop + fit.cover + kAlbumKindGap;
    const theme::Tx title = albumTitleText(title_, titlePixels_);
    const double titleTop = kindTop + kindMetrics.height() + kAlbumTitleGap;
    // Kept in page coordinates with the scroll already applied; paintFace() derives the kind
    // line's place from it.
    titleBox_ = QRectF(kSide, titleTop, kColumn, title.sizeFor(kColumn).height());
    const double artistTop = titleBox_.bottom() + kAlbumArtistGap;
    artist_->setGeometry(kSide, int(std::round(artistTop)), std::min(kColumn, artist_->sizeHint().width()),
                         int(ArtistLine::kHeight));
    const int actionsTop = int(std::round(artistTop + ArtistLine::kHeight + kAlbumActionsGap));
    int x = kSide;
    const QSize playSize = play_->sizeHint();
    // Centred in the row of kButton height: a button 40 high sits 4 below the row's top.
    play_->setGeometry(x, actionsTop + (kButton - playSize.height()) / 2, playSize.width(), playSize.height());
    x += playSize.width() + kButtonGap;
    for (RoundBtn* button : {shuffle_, save_, more_}) {
        const QSize size = button->sizeHint();
        button->setGeometry(x, actionsTop + (kButton - size.height()) / 2, size.width(), size.height());
        x += size.width() + kButtonGap;
    }

    // The right part starts at 40 + 400 + 64 = 504 and the list at 96 + 28 + 12 + 1 = 137, so a
    // page 1200 wide leaves the list 656. The lower limit of 1 keeps the size positive on a narrow
    // page.
    const int right = kSide + kColumn + kColumnGap;
    const int listTop = kHeaderTop + kHeaderHeight + kDividerGap + 1;
    list_->setGeometry(right, listTop, std::max(1, w - right - kSide), std::max(1, h - listTop));
}

// Paints what refresh() and place() stored last and computes no layout of the column itself.
void AlbumPage::paintFace(QPainter& painter) const
{
    if (!album_) {
        const theme::TextStyle style = albumNotFoundStyle();
        const QFontMetricsF metrics(style.font);
        painter.setFont(style.font);
        painter.setPen(style.color);
        const double top = back_->geometry().bottom() + 1 + kNotFoundBelowBack;
        painter.drawText(QPointF(kSide, top + metrics.ascent()),
                         theme::elidedText(metrics, notFound_, std::max(1, width() - 2 * kSide)));
        return;
    }

    const theme::TextStyle kind = albumKindStyle();
    const QFontMetricsF kindMetrics(kind.font);
    painter.setFont(kind.font);
    painter.setPen(kind.color);
    // Goes back up from the title's box by the same gap place() added, so the kind line scrolls
    // along with the title.
    const double kindTop = titleBox_.top() - kAlbumTitleGap - kindMetrics.height();
    painter.drawText(QPointF(kSide, kindTop + kindMetrics.ascent()), theme::elidedText(kindMetrics, kind_, kColumn));
    albumTitleText(title_, titlePixels_).paint(painter, titleBox_);

    // The header of the track list and its divider.
    const double right = kSide + kColumn + kColumnGap;
    const double width = std::max(1.0, this->width() - right - kSide);
    const theme::TextStyle head = albumTracksTitleStyle();
    const QFontMetricsF headMetrics(head.font);
    const theme::TextStyle summary = albumSummaryStyle();
    const QFontMetricsF summaryMetrics(summary.font);
    // The summary is measured first and keeps its width; the heading gets the rest less 16. With a
    // width of 656 and a summary of 150 the summary starts at 1010 and the heading is elided at
    // 490.
    const double summaryWidth = std::min(width, summaryMetrics.horizontalAdvance(summary_));
    painter.setFont(summary.font);
    painter.setPen(summary.color);
    painter.drawText(QPointF(right + width - summaryWidth,
                             kHeaderTop + (kHeaderHeight - summaryMetrics.height()) / 2 + summaryMetrics.ascent()),
                     theme::elidedText(summaryMetrics, summary_, width));
    painter.setFont(head.font);
    painter.setPen(head.color);
    painter.drawText(QPointF(right, kHeaderTop + (kHeaderHeight - headMetrics.height()) / 2 + headMetrics.ascent()),
                     theme::elidedText(headMetrics, tracksTitle_, std::max(0.0, width - summaryWidth - 16)));
    // The divider fills the single row at 136, directly above the list's top at 137, so the two
    // must change together.
    painter.fillRect(QRectF(right, kHeaderTop + kHeaderHeight + kDividerGap, width, 1), theme::album::divider);
}

void AlbumPage::resizeEvent(QResizeEvent*) { place(); }

void AlbumPage::wheelEvent(QWheelEvent* event)
{
    // The column's zone reaches halfway into the gap: 40 + 400 + 32 = 472.
    const bool overColumn = event->position().x() < kSide + kColumn + kColumnGap / 2;
    if (!album_ || !overColumn || columnOverflow_ <= 0) {
        // An ignored wheel event goes on to the parent widget.
        event->ignore();
        return;
    }
    // A usual wheel notch is 120 units. Turning one notch down gives -1 step and adds 48 to the
    // scroll; from 30 with an overflow of 60 that would be 78 and is held at 60.
    const double steps = event->angleDelta().y() / 120.0;
    const double scroll = std::clamp(columnScroll_ - steps * kWheelStep, 0.0, columnOverflow_);
    // Accepted even when the column is already at its end, so that the wheel does not start to
    // move something behind the page.
    event->accept();
    if (scroll == columnScroll_) return;
    columnScroll_ = scroll;
    // place() moves the cover, artist line and buttons; the painted texts follow only with the
    // repaint of the text layer.
    place();
    face_->update();
}

}  // namespace album
