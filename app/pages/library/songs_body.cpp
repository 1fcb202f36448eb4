/*
 * Shows the songs of the library as a painted list under a bar with two pills and the total time,
 * with a year scrubber at its side. App state changes lead to refresh, which picks the empty view
 * or the list and decides whether the shown model still holds. A new model is built at once for a
 * short list and on a pool thread for a long one, and both ways end in showModel, which swaps it
 * in. Scrolling and the scrubber drive each other through the list's scroll bar.
 */
#include "pages/library/songs_body.h"

#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include "core/background_release.h"
#include "core/pool_work.h"
#include "l10n/app_localizations.h"
#include "pages/library/empty_state.h"
#include "pages/library/song_row_look.h"
#include "pages/library/songs_delegate.h"
#include "pages/library/theme_library_tokens.h"
#include "pages/library/year_scrubber.h"
#include "state/app_state.h"
#include "ui/buttons.h"
#include "ui/menu.h"
#include "ui/no_bars.h"
#include "ui/painted_list.h"
#include "ui/state_binding.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/track_menu.h"

namespace library {

namespace {

// The bar over the list, and the list's place under it.
constexpr int kBarTop = 8;
constexpr int kBarHeight = 40;
constexpr int kBarInset = 40;
constexpr int kPillGap = 8;
constexpr int kListLeft = 32;
constexpr int kListRight = 122;
constexpr double kListTop = 28;
constexpr double kListBottom = 200;
constexpr int kScrubberInset = 24;

theme::TextStyle totalStyle() { return theme::ts(13, theme::Ts().w(600).c(theme::songs::muted)); }

}  // namespace

SongsBody::SongsBody(AppState& app, QWidget* parent)
    : QWidget(parent), app_(app), model_(std::make_shared<SongsModel>())
{
    setObjectName(QStringLiteral("songs_body"));
    content_ = new QWidget(this);
    const AppLocalizations& l = AppLocalizations::of(this);
    play_ = new PlayPill(
        l.actionPlay(), QStringLiteral("play"), kBarHeight,
        [this] { app_.playList(model_->sorted(), QStringLiteral("library"), {}, false); }, false, content_);
    shuffle_ = new SoftPill(
        l.actionShuffle(), [this] { app_.playList(model_->sorted(), QStringLiteral("library"), {}, true); }, content_);

    list_ = new PaintedList(SongRowLook::kHeight, content_);
    list_->setContentInsets(kListTop, kListBottom);
    list_->setFadeIn(true, FadeIn::kDy, theme::songs::riseStepMs);
    // Nothing of the tab lies under the list: the window's background shows.
    list_->setBackdrop([] { return QColor::fromRgba(theme::P.bg); });
    // The list takes the delegate over; delegate_ is a plain pointer to it, good for as long as
    // the list holds that delegate.
    auto delegate = std::make_unique<SongsDelegate>(app_, list_);
    delegate_ = delegate.get();
    list_->setDelegate(std::move(delegate));
    connect(list_, &PaintedList::hoveredRowChanged, this,
            [this](int previous, int now) { delegate_->setHovered(previous, now); });

    // The current song is paused or resumed; another one starts the whole sorted list at its
    // track. Callers rule out headings first, as a heading has no track to look up.
    const auto playAt = [this](int entry) {
        const TrackRowState state = delegate_->stateOf(entry);
        if (state.current) {
            app_.togglePlay();
            return;
        }
        app_.playList(model_->sorted(), QStringLiteral("library"), {}, std::nullopt,
                      model_->trackOf(model_->entries[entry]));
    };
    list_->setOnDoubleTap([this, playAt](int entry) {
        if (!model_->entries[entry].heading()) playAt(entry);
    });
    // Entries count headings and songs together, so an entry is turned into a track index by
    // trackOf before sortedAt can use it.
    list_->setOnRowAction([this, playAt](int entry, RowAction action) {
        if (model_->entries[entry].heading()) return;
        if (action == RowAction::play)
            playAt(entry);
        else
            app_.toggleLike(model_->sortedAt(model_->trackOf(model_->entries[entry])));
    });
    list_->setOnLinkTap([this](int entry, const QString& route) {
        if (!model_->entries[entry].heading()) app_.open(route);
    });
    list_->setOnSecondaryTap([this](int entry, QPoint at) {
        if (model_->entries[entry].heading()) return;
        const data::Track& track = model_->sortedAt(model_->trackOf(model_->entries[entry]));
        menu::showMenu(list_, at, menus::trackMenu(list_, app_, track));
    });

    scrubber_ = new YearScrubber(
        0, {}, [this](double f) { seek(f); }, [this](double f) { return model_->labelAt(f); }, content_);
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { syncFraction(); });
    // A list that grows or shrinks changes the fraction even when the scroll value stays put.
    connect(list_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { syncFraction(); });

    // Made last, because refresh uses the content, list, delegate, scrubber and pills created
    // above.
    binding_ = new StateBinding(
        this, app_,
        StateArea::library | StateArea::settings | StateArea::playback | StateArea::queue | StateArea::likes,
        [this] { refresh(); });
    binding_->refreshNow();
}

SongsBody::~SongsBody() = default;

const SongsModel& SongsBody::model() const { return *model_; }

const TrackRowCell* SongsBody::cellOf(int entry) const { return delegate_->cellOf(entry); }

TrackRowState SongsBody::stateOf(int entry) const { return delegate_->stateOf(entry); }

// Walks the entries from the top, skipping headings, and gives -1 when no row shows the track, so
// its cost grows with the list.
int SongsBody::entryOfTrack(int track) const
{
    for (int i = 0; i < model_->entries.size(); ++i) {
        const SongEntry& entry = model_->entries[i];
        if (!entry.heading() && model_->trackOf(entry) == track) return i;
    }
    return -1;
}

// Runs on every bound state change, so each part first checks whether there is anything to do; a
// change of playback or likes alone comes down to new row states.
void SongsBody::refresh()
{
    const std::shared_ptr<SourceLibrary> library = app_.library();
    const FrozenList<data::Track> tracks = library ? library->tracks : nullptr;
    const int count = tracks ? int(tracks->size()) : 0;

    // The empty state stays the same view while it says the same.
    QString signature;
    // Stays empty while there is no library yet or it has tracks, which means no empty view. An
    // error is named before loading when both hold for the tracks.
    if (library && count == 0) {
        signature = library->errors.contains(SourceLibrary::kTracks)    ? QStringLiteral("error")
                    : library->loading.contains(SourceLibrary::kTracks) ? QStringLiteral("loading")
                                                                        : QStringLiteral("empty");
        // The view's texts are made in one language, so another locale has to make it anew.
        signature += AppLocalizations::of(this).localeName();
    }
    // The second test makes the view again when one is called for but none exists, though the
    // signature is unchanged.
    if (signature != emptySignature_ || (!signature.isEmpty() && !empty_)) {
        showEmpty(signature.isEmpty() ? nullptr
                                      : _emptyState(app_, SourceLibrary::kTracks, count,
                                                    AppLocalizations::of(this).libraryNoSongs(), this),
                  signature);
    }
    content_->setVisible(!empty_);

    const AppLocalizations& l = AppLocalizations::of(this);
    const QDate today = QDate::currentDate();
    // A model depends on the tracks, the language and the day, so the first refresh after midnight
    // builds again even for the same songs.
    const auto shows = [&](const SongsModel& model) {
        return tracks == model.tracks && &l == model.l10n && today == model.today;
    };
    if (shows(*model_)) {
        // A build for another list is no longer wanted.
        building_.reset();
    } else if (!tracks || tracks->size() <= kBuiltOnTheSpot) {
        // Also drops a long build still under way, whose late result would otherwise replace this
        // newer list.
        building_.reset();
        showModel(std::make_shared<SongsModel>(buildSongs(tracks, l, today)));
    } else if (!building_ || !shows(*building_)) {
        // Started only when no build for these same inputs is running; until it arrives the model
        // shown before stays in place.
        buildOffThread(tracks, l, today);
    }
    delegate_->setStates(app_.track().key(), app_.liked(), app_.playing());
    syncFraction();
}

void SongsBody::buildOffThread(const FrozenList<data::Track>& tracks, const AppLocalizations& l10n, const QDate& today)
{
    // What is being built, to tell a late result from the one still wanted.
    auto wanted = std::make_shared<SongsModel>();
    wanted->tracks = tracks;
    wanted->l10n = &l10n;
    wanted->today = today;
    // This object's identity marks the build. If build A is running when B starts, building_
    // points to B's object, so A's result finds a mismatch and is dropped.
    building_ = wanted;
    QPointer<SongsBody> self(this);
    // The rows are placed there too: the list's row tops of a long list are
    // a lot of fresh memory for the main loop to fill. The heights come from
    // the fonts, read here.
    const double firstHeading = headingHeight(true);
    const double heading = headingHeight(false);
    async::workThenDeliver(
        [wanted, firstHeading, heading] {
            auto model = std::make_shared<SongsModel>(buildSongs(wanted->tracks, *wanted->l10n, wanted->today));
            // Works on a model that no one else holds yet, so rows can be placed without a lock.
            placeRows(*model, firstHeading, heading, SongRowLook::kHeight);
            return model;
        },
        [self, wanted](std::shared_ptr<SongsModel> built) {
            // The widget may be gone by now, or a refresh may have reset or replaced the build.
            if (!self || self->building_ != wanted) return;
            self->building_.reset();
            self->showModel(std::move(built));
        });
}

void SongsBody::showModel(std::shared_ptr<SongsModel> model)
{
    const AppLocalizations& l = AppLocalizations::of(this);
    // The old model is held here until the delegate and the list have moved on to the new one, and
    // its entries tell below whether songs were already on show.
    std::shared_ptr<SongsModel> shown = std::exchange(model_, std::move(model));
    ++builds_;
    // Comes before the list is reset, so that the rows the list asks for from then on are those of
    // the new model.
    delegate_->setModel(model_);
    // Songs that replace shown songs (a rescan, another language) change
    // under the reader, who stays where they were: nothing rises in again.
    if (shown->entries.isEmpty())
        list_->reset();
    else
        list_->resetInPlace();
    // The rows of a long list, and maybe the last share of its tracks, are
    // freed on a pool thread.
    if (shown->entries.size() > kBuiltOnTheSpot) async::releaseInBackground(std::move(shown));
    scrubber_->setYears(model_->years);
    total_ = _hours(model_->seconds, l);
    play_->setLabel(l.actionPlay());
    shuffle_->setLabel(l.actionShuffle());
    // The labels may have changed the pills' widths, and the shuffle pill's place follows from the
    // play pill's.
    place();
    // The total is painted in the bar; the list repaints its own rows.
    update(0, 0, width(), kBarTop + kBarHeight);
    syncFraction();
}

// Replaces the empty view, or removes it when given null. The old one is deleted at once, and the
// signature is stored with the new one for the next refresh to compare.
void SongsBody::showEmpty(QWidget* view, const QString& signature)
{
    delete empty_.data();
    empty_ = view;
    emptySignature_ = signature;
    if (empty_) {
        empty_->setGeometry(rect());
        empty_->show();
    }
}

// Scrolls to a share of the range: 0.25 of a maximum of 8000 goes to 2000. The scrubber is not set
// here; it follows through valueChanged as the bar moves.
void SongsBody::seek(double fraction)
{
    QScrollBar* bar = list_->verticalScrollBar();
    if (auto* scroll = theme::NoBars::of(list_))
        scroll->animateTo(int(std::round(fraction * bar->maximum())), theme::songs::seekMs);
}

void SongsBody::syncFraction()
{
    const QScrollBar* bar = list_->verticalScrollBar();
    // A list that fits has a maximum of 0, which would divide by zero; it counts as being at the
    // top.
    fraction_ = bar->maximum() > 0 ? std::clamp(double(bar->value()) / bar->maximum(), 0.0, 1.0) : 0.0;
    scrubber_->setFraction(fraction_);
}

void SongsBody::place()
{
    content_->setGeometry(rect());
    if (empty_) empty_->setGeometry(rect());
    const int w = width();
    const int listTop = kBarTop + kBarHeight;
    const QSize playSize = play_->sizeHint();
    play_->setGeometry(kBarInset, kBarTop + (kBarHeight - playSize.height()) / 2, playSize.width(), playSize.height());
    const QSize shuffleSize = shuffle_->sizeHint();
    // QRect::right() is the last pixel inside, hence the + 1: a play pill 100 px wide ends at 139,
    // and shuffle starts at 148.
    shuffle_->setGeometry(play_->geometry().right() + 1 + kPillGap, kBarTop + (kBarHeight - shuffleSize.height()) / 2,
                          shuffleSize.width(), shuffleSize.height());
    // A body 1000 px wide leaves the list 1000 - 32 - 122 = 846 px; the lower bound of 1 keeps the
    // size positive in a tiny window.
    list_->setGeometry(kListLeft, listTop, std::max(1, w - kListLeft - kListRight), std::max(1, height() - listTop));
    scrubber_->move(w - kScrubberInset - scrubber_->width(), listTop + kScrubberInset);
    // The order matters: the overhang is raised after the scrubber, so it ends up above both it
    // and the list if they share a parent.
    scrubber_->raise();
    if (QWidget* overhang = scrubber_->overhang()) overhang->raise();
}

void SongsBody::resizeEvent(QResizeEvent*) { place(); }

void SongsBody::paintEvent(QPaintEvent*)
{
    if (empty_ || total_.isEmpty()) return;
    QPainter painter(this);
    const theme::TextStyle style = totalStyle();
    const QFontMetricsF metrics(style.font);
    const double width = metrics.horizontalAdvance(total_);
    painter.setFont(style.font);
    painter.setPen(style.color);
    // Drawn from its baseline, with the text's own width taken off so that it ends 40 px from the
    // right edge.
    painter.drawText(
        QPointF(this->width() - kBarInset - width, kBarTop + (kBarHeight - metrics.height()) / 2 + metrics.ascent()),
        total_);
}

}  // namespace library
