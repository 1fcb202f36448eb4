/*
 * Shows a library tab as a row of covers and keeps its stage, floor, caption, tab pills,
 * background wash and empty message in step with the app's state. One index names the current
 * item, while a separate animated position runs after it and drives the stage. State changes, tab
 * choices, settled drags, keys and finished artist lookups end in refresh(), which fetches the
 * items, corrects the index and updates each part. Drag moves bypass it and set just the position.
 * The stage calls back for navigation, cover addresses and the wash behind it, and the page paints
 * the rows left over.
 */
#include "pages/coverflow/coverflow_page.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "core/async.h"
#include "core/lifetime.h"
#include "covers/cover_tone.h"
#include "l10n/l10n.h"
#include "pages/common/error_text.h"
#include "pages/coverflow/cover_stage.h"
#include "pages/coverflow/labels.h"
#include "pages/coverflow/stage_floor.h"
#include "pages/coverflow/theme_coverflow_tokens.h"
#include "state/app_state.h"
#include "state/requests.h"
#include "state/source_library.h"
#include "ui/buttons.h"
#include "ui/cover_pill.h"
#include "ui/empty_message.h"
#include "ui/state_binding.h"
#include "ui/text.h"

using coverflow::Item;

namespace {

namespace coverflow_look = theme::coverflow;

// The loading notice of an empty tab: one line of dimmed text.
class LoadingText : public QWidget {
public:
    explicit LoadingText(QString text, QWidget* parent = nullptr) : QWidget(parent), text_(std::move(text))
    {
        setObjectName(QStringLiteral("coverflow_loading"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const QString& text() const { return text_; }
    QSize sizeHint() const override
    {
        // The text is measured against a width of 1e6 so that it stays on one line. The size is
        // kept to at least 1 by 1.
        const theme::Tx t = line();
        return t.sizeFor(1e6).toSize().expandedTo(QSize(1, 1));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        line().paint(p, QRectF(rect()));
    }

private:
    theme::Tx line() const
    {
        return theme::tx(text_, 15, theme::Ts().w(600).c(theme::wa(coverflow_look::subtitleAlpha)),
                         theme::TxOptions(1, Qt::AlignHCenter));
    }
    QString text_;
};

int sign(int x) { return (x > 0) - (x < 0); }

}  // namespace

// Order matters here. The callback of move_ uses stage_, which is null until the body creates it.
// Siblings made later lie on top, so the floor covers the stage and the pills cover both.
CoverflowPage::CoverflowPage(AppState& app, const Route& route, QWidget* parent)
    : QWidget(parent),
      app_(app),
      tabName_(route.tab().isEmpty() ? QStringLiteral("albums") : route.tab()),
      move_(this, 0.0, [this] { stage_->setPosition(move_.value()); }),
      tone_(new CoverTone(QString(), this)),
      stage_(nullptr),
      floor_(nullptr)
{
    setObjectName(QStringLiteral("coverflow_page"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(tone_, &CoverTone::paletteChanged, this, qOverload<>(&QWidget::update));

    stage_ = new coverflow::CoverStage(
        app_,
        {.goTo = [this](int i) { _goTo(i); },
         .dragStart =
             [this](double x, qint64 ms) {
                 // Without a drag unit the division below has no meaning, so no drag begins and
                 // the later move and end calls find drag_ unset.
                 if (items_.isEmpty() || metrics_.dragUnit <= 0) return;
                 move_.set(move_.value());
                 // The drag starts from the position on screen, which may lie between two covers,
                 // not from index_. x is rescaled so that one stage drag unit equals one shelf
                 // unit: with a dragUnit of 200, an x of 100 becomes half of kUnit.
                 drag_.emplace(move_.value(), x / metrics_.dragUnit * library::ShelfDrag::kUnit, ms);
             },
         .dragMove =
             [this](double x, qint64 ms) {
                 if (!drag_) return;
                 // The shelf's drag counts in its own unit per item: ours is
                 // the stage's drag unit.
                 move_.set(drag_->moveTo(x / metrics_.dragUnit * library::ShelfDrag::kUnit, ms, int(items_.size())));
             },
         .dragEnd =
             [this](qint64 ms) {
                 // The settle index is worked out from drag_ before _goTo runs, because _goTo
                 // resets drag_. It also clamps the result to the list.
                 if (drag_) _goTo(drag_->settleIndex(drag_->velocity(ms)));
             },
         .step = [this](int step) { _goTo(index_ + step); },
         .coverOf = [this](const Item& item) { return _coverOf(item); },
         .backdrop = [this](double ratio) -> const QImage& {
             // The wash is brought up to date here as well as in paintEvent, so the column handed
             // out does not depend on the page having painted first.
             updateWash();
             return wash_.column(ratio);
         }},
        this);
    floor_ = new coverflow::StageFloor(this);
    floor_->setStrips(&stage_->strips());
    const QStringList labels = coverflow::_labels();
    for (int i = 0; i < coverflow::kTabs; ++i) {
        auto* pill = new CoverPill(
            labels[i], QString(), false, [this, i] { _selectTab(i); }, this);
        pill->setObjectName(QStringLiteral("coverflow_pill_") + coverflow::tabNames()[i]);
        pills_ << pill;
    }
    binding_ = new StateBinding(
        this, app_,
        StateArea::library | StateArea::sources | StateArea::playback | StateArea::queue | StateArea::settings,
        [this] { refresh(); });
    // The first refresh uses the stage, the floor and the pills, so it has to come after all of
    // them are made.
    binding_->refreshNow();
}

CoverflowPage::~CoverflowPage() = default;

// The strip goes above the floor but under the pills, which therefore still get their clicks. An
// empty message already on show is moved below the strip. Null just forgets the strip.
void CoverflowPage::setDragStrip(QWidget* strip)
{
    strip_ = strip;
    if (!strip) return;
    strip->setParent(this);
    strip->setGeometry(0, 0, width(), kStripHeight);
    strip->stackUnder(pills_.first());
    strip->show();
    if (empty_) empty_->stackUnder(strip);
}

std::optional<double> CoverflowPage::dragPosition() const
{
    if (!drag_) return std::nullopt;
    return drag_->position();
}

// The pointer leads into items_, so it must not be kept across a call that may rebuild the list,
// such as refresh().
const Item* CoverflowPage::current() const
{
    if (items_.isEmpty() || index_ < 0 || index_ >= items_.size()) return nullptr;
    return &items_[index_];
}

// Rebuilds the items when the tab, the address of the library's list or the locale differs from
// the last build. The list is compared by address alone, so a change is noticed when the library
// holds a new list object. Without a library the result is empty.
const QList<Item>& CoverflowPage::_itemsFor()
{
    const std::shared_ptr<SourceLibrary> library = app_.library();
    const void* list = nullptr;
    if (library) {
        switch (tab_) {
            case coverflow::albums: list = library->albums.get(); break;
            case coverflow::playlists: list = library->playlists.get(); break;
            case coverflow::artists: list = library->artists.get(); break;
            default: list = library->tracks.get(); break;
        }
    }
    const l10n::Locale locale = l10n::currentLocale();
    if (itemsBuilt_ && itemsTab_ == tab_ && itemsList_ == list && itemsLocale_ == locale) return items_;
    items_ = library ? coverflow::buildItems(app_, tab_) : QList<Item>();
    itemsTab_ = tab_;
    itemsList_ = list;
    itemsLocale_ = locale;
    itemsBuilt_ = true;
    stage_->setItems(items_);
    return items_;
}

// Picks the item to open a tab on: the first one that is playing, else on the albums tab the album
// of the current track, else 0.
int CoverflowPage::_start(const QList<Item>& items) const
{
    for (int i = 0; i < items.size(); ++i)
        if (items[i].playingIn(app_)) return i;
    if (tab_ == coverflow::albums && app_.hasQueue()) {
        const data::Track t = app_.track();
        // The title alone would confuse albums of the same name, so the subtitle must also begin
        // with the track's artists. With no artists the prefix test passes for every subtitle and
        // the title decides.
        for (int i = 0; i < items.size(); ++i)
            if (items[i].title == t.album && items[i].subtitle.startsWith(t.artists)) return i;
    }
    return 0;
}

// Brings everything on show in line with the app's state and can be called at any time after
// construction. While ready_ is false the next non-empty list is entered by a jump to its start
// item; afterwards the index is kept and just corrected.
void CoverflowPage::refresh()
{
    if (tab_ < 0) tab_ = coverflow::tabOf(tabName_);
    const QList<Item>& items = _itemsFor();
    const int n = int(items.size());
    const std::optional<QString> key = app_.hasQueue() ? std::optional<QString>(app_.track().key()) : std::nullopt;
    bool jumped = false;
    if (n == 0) {
        // Once the list has been empty, the next filled one is treated as new and gets a fresh
        // start item.
        ready_ = false;
        lastKey_ = key;
    } else if (!ready_) {
        ready_ = true;
        lastKey_ = key;
        drag_.reset();
        index_ = _start(items);
        move_.set(index_);
        jumped = true;
    } else {
        // The list shrank below the current item: index 7 in a list of 5 becomes 4, without a
        // spring.
        if (index_ >= n) {
            index_ = n - 1;
            move_.set(index_);
        }
        // The songs tab follows the playing track, but just when the track changes, so a user who
        // has browsed away is not pulled back by other state changes.
        if (tab_ == coverflow::songs && key != lastKey_) {
            // The key is recorded even when a drag is on, so a track change during a drag is not
            // caught up with after it.
            lastKey_ = key;
            if (key && !drag_) {
                for (int a = 0; a < n; ++a) {
                    if (items[a].trackKey != key) continue;
                    if (a != index_) {
                        direction_ = sign(a - index_);
                        index_ = a;
                        move_.animateTo(index_, coverflow_look::springMs, SpringCurve{coverflow_look::springBounce});
                    }
                    // A track may be listed more than once; the first place it is found wins.
                    break;
                }
            }
        }
    }
    stage_->setPosition(move_.value());
    stage_->refreshPlayState();
    // After a jump the caption changes without animation, like the covers.
    syncCaption(!jumped);
    const Item* item = current();
    tone_->setUrl(item ? _coverOf(*item) : QString());
    syncPills();
    // While a scan is running an empty tab shows no message, since items may still arrive.
    syncEmpty(n == 0 && !app_.scanning());
    update();
}

// Moves to an item and clamps the index, so callers may pass index_ - 1 or index_ + 1 at the ends.
// The spring starts even when the target is the current index: that brings the covers back after a
// short drag that settles where it began. direction_ keeps its old value in that case.
void CoverflowPage::_goTo(int i)
{
    const int n = int(items_.size());
    if (n == 0) return;
    const int target = std::clamp(i, 0, n - 1);
    if (target != index_) {
        direction_ = sign(target - index_);
        index_ = target;
    }
    drag_.reset();
    move_.animateTo(index_, coverflow_look::springMs, SpringCurve{coverflow_look::springBounce});
    refresh();
}

void CoverflowPage::_selectTab(int i)
{
    if (i == tab_ || i < 0 || i >= coverflow::kTabs) return;
    tab_ = i;
    direction_ = 0;
    // Makes refresh() choose a start item for the new tab instead of carrying over the old index.
    // The direction of 0 tells the caption that there was no step to either side.
    ready_ = false;
    drag_.reset();
    stage_->setHovered(false);
    refresh();
}

void CoverflowPage::_open(const Item& item)
{
    if (!item.route.isEmpty()) app_.go(item.route);
}

// Returns the address to show for an item at once, and for an artist without a picture of its own
// starts a lookup of the artist's page. Until that ends the item's own address serves; fetchArtist
// then refreshes the page and this method finds the answer in artistCovers_.
QString CoverflowPage::_coverOf(const Item& item)
{
    if (!item.artist || item.ownPicture || item.artistId.isEmpty()) return item.imageUrl;
    const QString source = app_.sourceId();
    const QString key = source + QLatin1Char('/') + item.artistId;
    // An empty stored address means that the lookup found no picture, which differs from a missing
    // entry: it stops further lookups and falls back to the item's address.
    if (const auto known = artistCovers_.constFind(key); known != artistCovers_.cend())
        return known->isEmpty() ? item.imageUrl : *known;
    const std::shared_ptr<Source> registered = app_.sources()[source];
    if (!registered || !registered->can(QStringLiteral("artist"))) return item.imageUrl;
    if (const std::optional<ArtistPage> page = app_.peekData(DataReq<>::artist(source, item.artistId))) {
        artistCovers_.insert(key, page->artist.imageUrl);
        return page->artist.imageUrl.isEmpty() ? item.imageUrl : page->artist.imageUrl;
    }
    // This method runs for a cover again and again, so the set of running keys keeps it to one
    // lookup per artist at a time.
    if (!artistLookupsRunning_.contains(key)) {
        artistLookupsRunning_.insert(key);
        const QString id = item.artistId;
        // The lookup begins from the event loop because this call may come from within refresh(),
        // which fetchArtist calls in turn. The id is copied because the item may be gone by then.
        QTimer::singleShot(0, this, [this, key, id] { lookUpArtist(key, id); });
    }
    return item.imageUrl;
}

void CoverflowPage::lookUpArtist(QString key, QString artistId)
{
    ++artistLookups_;
    async::start(fetchArtist(key, app_.sourceId(), artistId), QStringLiteral("cover flow: "));
}

// The strings are taken by value because the coroutine outlives the call that started it, and
// references to the caller's strings would dangle after the first wait.
QCoro::Task<void> CoverflowPage::fetchArtist(QString key, QString sourceId, QString artistId)
{
    const lifetime::Guard alive(this);
    QString url;
    try {
        QCoro::Task<ArtistPage> load = app_.getData(DataReq<>::artist(sourceId, artistId));
        const ArtistPage page = co_await std::move(load);
        url = page.artist.imageUrl;
    } catch (const lifetime::Ended&) {
        // Passed on so that the handler below does not mistake the end of the page for a failed
        // lookup.
        throw;
    } catch (...) {
        // A failed lookup is remembered as none and not asked again.
        url.clear();
    }
    // The page may have been destroyed during the load, so members are touched only after this
    // check.
    co_await alive;
    artistCovers_.insert(key, url);
    artistLookupsRunning_.remove(key);
    stage_->update();
    // If the artist is the current item, the tone has to be taken from the new picture too.
    refresh();
}

// An error comes before the loading notice, and that before the plain empty text. The widget has
// no parent yet; syncEmpty gives it one.
QWidget* CoverflowPage::_emptyMessage()
{
    const QString kind = coverflow::kindOf(tab_);
    const std::shared_ptr<SourceLibrary> library = app_.library();
    if (library) {
        if (const auto error = library->errors.constFind(kind); error != library->errors.constEnd()) {
            auto* retry = new Btn(l10n::L().actionRetry(), BtnSize::m, BtnKind::secondary);
            retry->setOnTap([this] { app_.reloadLibrary(); });
            return new EmptyMessage(l10n::L().stateLoadFailed(), remote::errorText(*error), {retry}, true);
        }
        if (library->loading.contains(kind)) return new LoadingText(l10n::L().stateLoading());
    }
    return new EmptyMessage(coverflow::_empty()[tab_], std::nullopt, {}, true);
}

// The key holds all that the message depends on, for example 2/loading/en-US for tab 2. While it
// stays the same the widget is kept, so frequent refreshes do not rebuild it.
void CoverflowPage::syncEmpty(bool show)
{
    QString key;
    if (show) {
        const QString kind = coverflow::kindOf(tab_);
        const std::shared_ptr<SourceLibrary> library = app_.library();
        key = QString::number(tab_);
        if (library && library->errors.contains(kind))
            key += QStringLiteral("/error/") + remote::errorText(library->errors.value(kind));
        else if (library && library->loading.contains(kind))
            key += QStringLiteral("/loading");
        key += QLatin1Char('/') + l10n::currentLocale().toLanguageTag();
    }
    if (key == emptyKey_ && (empty_ != nullptr) == show) return;
    emptyKey_ = key;
    delete empty_;
    empty_ = nullptr;
    if (!show) return;
    empty_ = _emptyMessage();
    empty_->setParent(this);
    empty_->stackUnder(strip_ ? strip_.data() : pills_.first());
    // Placed before it is shown, so it does not appear first at a default position.
    layoutParts();
    empty_->show();
}

void CoverflowPage::syncCaption(bool animate)
{
    const Item* item = current();
    if (!item) {
        captionKey_.clear();
        floor_->clearCaption();
        return;
    }
    captionKey_ = QString::number(tab_) + QLatin1Char('/') + QString::number(index_);
    floor_->showCaption(captionKey_, item->title, item->subtitle, direction_, animate);
}

void CoverflowPage::syncPills()
{
    const std::shared_ptr<SourceLibrary> library = app_.library();
    const QStringList labels = coverflow::_labels();
    for (int i = 0; i < coverflow::kTabs; ++i) {
        QString count = QStringLiteral("0");
        if (library) {
            qsizetype n = 0;
            switch (i) {
                case coverflow::albums: n = library->albums->size(); break;
                case coverflow::playlists: n = library->playlists->size(); break;
                case coverflow::artists: n = library->artists->size(); break;
                default: n = library->tracks->size(); break;
            }
            // A count of 0 while the list is still loading is not known to be true, so an ellipsis
            // stands in for it.
            count =
                n == 0 && library->loading.contains(coverflow::kindOf(i)) ? QStringLiteral("…") : coverflow::_count(n);
        }
        pills_[i]->setLabel(labels[i]);
        pills_[i]->setCount(count);
        pills_[i]->setSelected(i == tab_);
    }
    // A new label or count can change a pill's width, so the row has to be centred again.
    layoutParts();
}

void CoverflowPage::layoutParts()
{
    const int w = width();
    const int h = height();
    metrics_ = coverflow::StageMetrics::from(std::max(1, w), std::max(1, h));
    stage_->setGeometry(0, int(std::lround(metrics_.bandTop())), w, int(std::lround(metrics_.bandHeight)));
    stage_->setMetrics(metrics_);
    floor_->setGeometry(rect());
    floor_->setMetrics(metrics_);
    if (strip_) strip_->setGeometry(0, 0, w, kStripHeight);
    int row = 0;
    for (const CoverPill* pill : pills_) row += pill->sizeHint().width();
    row += kPillGap * (int(pills_.size()) - 1);
    // The row is centred: 600 px of pills and gaps in a width of 1000 start at 200. A row wider
    // than the page starts at a negative x and overhangs on both sides.
    int x = (w - row) / 2;
    for (CoverPill* pill : pills_) {
        const QSize size = pill->sizeHint();
        pill->setGeometry(x, kPillsTop, size.width(), size.height());
        x += size.width() + kPillGap;
    }
    if (empty_) {
        const int width = std::max(1, w - 2 * kEmptyInset);
        const int height = empty_->hasHeightForWidth() ? empty_->heightForWidth(width) : empty_->sizeHint().height();
        // kEmptyAlign runs from -1 at the top through 0 in the middle to 1 at the bottom. With h
        // 600 and a height of 100, a value of 0 gives 250 and -0.2 gives 200.
        const int top = int(std::lround((h - height) / 2.0 * (1 + kEmptyAlign)));
        empty_->setGeometry(kEmptyInset, top, width, height);
    }
}

void CoverflowPage::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
        case Qt::Key_Left: _goTo(index_ - 1); break;
        case Qt::Key_Right: _goTo(index_ + 1); break;
        case Qt::Key_Escape: app_.back(); break;
        case Qt::Key_Space: app_.togglePlay(); break;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            const Item* item = current();
            if (!item) {
                // With no item to open, the key is left for the parent widget.
                event->ignore();
                return;
            }
            _open(*item);
            break;
        }
        default: event->ignore(); return;
    }
    event->accept();
}

void CoverflowPage::paintEvent(QPaintEvent*)
{
    if (height() < 1) return;
    QPainter p(this);
    updateWash();
    // The stage lays the wash behind its covers itself, and the floor the
    // black below its fade: neither is laid twice.
    const bool floorLaysBlack = floor_->isVisible() && metrics_.side > 0;
    // Rounded up so that a row the black covers just in part still gets the wash. With a blackTop
    // of 600.4 the wash ends at 601. If the floor lays no black, the wash runs to the bottom.
    const int black = floorLaysBlack ? std::clamp(int(std::ceil(metrics_.blackTop)), 0, height()) : height();
    const int stageTop = std::min(stage_->y(), black);
    // stageTop was capped at black, which keeps the clamp's lower bound from exceeding its upper
    // one. With black at 601, a stage at 100 and a backdrop of 400 rows, the page lays 0 to 100
    // and 500 to 601.
    const int stageBottom = std::clamp(stage_->y() + stage_->backdropHeight(), stageTop, black);
    wash_.paint(p, width(), 0, stageTop);
    wash_.paint(p, width(), stageBottom, black);
}

void CoverflowPage::updateWash()
{
    // The colour is the deep tone of the current cover; with no item the wash gets none. The
    // height is passed each time because the wash has one row per device row of the page.
    wash_.setLook(current() ? std::optional<QColor>(tone_->palette().deep) : std::nullopt, height());
}

void CoverflowPage::resizeEvent(QResizeEvent*) { layoutParts(); }

void CoverflowPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Takes the focus on showing, so the keys work without a click first.
    setFocus(Qt::OtherFocusReason);
}
