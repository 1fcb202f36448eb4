#include "pages/source/discover_view.h"

#include <QBoxLayout>
#include <QTimer>
#include <algorithm>

#include "core/async.h"
#include "core/lifetime.h"
#include "l10n/l10n.h"
#include "pages/common/error_text.h"
#include "pages/common/notice.h"
#include "pages/common/page_scroll.h"
#include "pages/common/source_helpers.h"
#include "pages/common/theme_page_tokens.h"
#include "pages/home/category_cards.h"
#include "pages/home/layout_spec.h"
#include "pages/home/shelf_card.h"
#include "pages/skeletons/home_skeleton.h"
#include "pages/source/browse_bounds.h"
#include "pages/source/discover_bars.h"
#include "pages/source/source_card.h"
#include "state/app_state.h"
#include "ui/keyed_widget_switcher.h"
#include "ui/overhang.h"
#include "ui/state_binding.h"

namespace {

qsizetype discoverChipRows(const Browse& browse)
{
    return std::count_if(browse.filters.begin(), browse.filters.end(),
                         [](const QList<Choice>& row) { return !row.isEmpty(); });
}

motion::SwitchOptions discoverFade()
{
    motion::SwitchOptions options;
    options.durationMs = theme::loaded::crossFadeMs;
    options.in = motion::Curve::easeOutCubic();
    options.out = motion::Curve::linear();
    options.transition = motion::switch_transition::fade();
    return options;
}

std::optional<QString> discoverBarsKey(const std::optional<QString>& key)
{
    if (!key) return std::nullopt;
    return home_layout::barsKey(*key);
}

// The body's room on every side for what grows past its place (a hovered
// card's picture).
constexpr int kDiscoverBodyRoom = std::max(remote::Card::kRoom, home_sections::ShelfCard::kRoom);

// The switcher of the body: as tall as the body shown, so the page's scroll
// view scrolls it with the header and the bars.
class DiscoverBodySwitcher : public KeyedWidgetSwitcher {
public:
    DiscoverBodySwitcher() : KeyedWidgetSwitcher(discoverFade())
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        overhang::set(this, kDiscoverBodyRoom);
    }

    QSize sizeHint() const override { return currentWidget() ? currentWidget()->sizeHint() : QSize(0, 0); }
    QSize minimumSizeHint() const override
    {
        return currentWidget() ? currentWidget()->minimumSizeHint() : QSize(0, 0);
    }
    bool hasHeightForWidth() const override { return currentWidget() && currentWidget()->hasHeightForWidth(); }
    int heightForWidth(int width) const override
    {
        return currentWidget() ? currentWidget()->heightForWidth(width) : 0;
    }

protected:
    bool event(QEvent* event) override
    {
        // The body's layout changed its size: the page's column takes the new one.
        if (event->type() == QEvent::LayoutRequest) updateGeometry();
        return KeyedWidgetSwitcher::event(event);
    }
};

// The body's views in a column, inside the body's room.
QWidget* discoverBody(const QList<QWidget*>& views)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kDiscoverBodyRoom, kDiscoverBodyRoom, kDiscoverBodyRoom, kDiscoverBodyRoom);
    column->setSpacing(0);
    for (QWidget* view : views) overhang::insert(column, -1, view);
    column->addStretch(1);
    return body;
}

}  // namespace

Discover::Discover(AppState& app, QString source, Header header, QWidget* parent)
    : QWidget(parent),
      app_(app),
      source_(std::move(source)),
      header_(std::move(header)),
      switcher_(new DiscoverBodySwitcher),
      barsSlot_(new QWidget)
{
    barsSlot_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* bars = new QVBoxLayout(barsSlot_);
    bars->setContentsMargins(0, 0, 0, 0);
    bars->setSpacing(0);
    scroll_ = new remote::Scroll((header_ ? header_() : QList<QWidget*>()) << barsSlot_ << switcher_, this);
    // The cached results, the registry, the account and the language all
    // change what the request finds.
    binding_ =
        new StateBinding(this, app_, StateArea::data | StateArea::sources | StateArea::accounts | StateArea::settings,
                         [this] { onState(); });
    _load();
}

Discover::~Discover() = default;

DataReq<Browse> Discover::request() const { return DataReq<>::browse(source_, category_); }

QString Discover::layoutKey() const
{
    return home_layout::discoverKey(source_, category_.isEmpty() ? QString() : tab_);
}

std::optional<QString> Discover::familyKey() const
{
    if (category_.isEmpty()) return std::nullopt;
    return home_layout::familyKey(source_, tab_);
}

QString Discover::bodyKey() const
{
    return category_.isEmpty() ? source_ + QStringLiteral("/browse") : source_ + QStringLiteral("/browse:") + category_;
}

void Discover::setSource(const QString& source)
{
    if (source == source_) return;
    source_ = source;
    category_.clear();
    tab_.clear();
    lastBrowse_.reset();
    stripOffset_ = -1;
    _load();
}

void Discover::_load()
{
    error_ = nullptr;
    // Every load makes the replies of older ones stale, also one answered
    // from the cache: a late reply must not replace it.
    ++serial_;
    if (const std::optional<Browse> cached = app_.peekData(request())) {
        _got(*cached);
        rebuild();
        return;
    }
    browse_.reset();
    fetch();
    rebuild();
}

void Discover::fetch()
{
    // Without the source nothing starts; the view waits until it arrives.
    if (!remote::_src(app_, source_)) return;
    fetched_ = serial_;
    async::start(fetchTask(serial_, request()), QStringLiteral("discover: "));
}

QCoro::Task<void> Discover::fetchTask(int serial, DataReq<Browse> req)
{
    const lifetime::Guard alive(this);
    std::optional<Browse> result;
    std::exception_ptr failure;
    try {
        QCoro::Task<Browse> loading = app_.loadData(std::move(req));
        result = co_await std::move(loading);
    } catch (const lifetime::Ended&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    co_await alive;
    // A reply of an older load is dropped.
    if (serial != serial_) co_return;
    if (result)
        _got(*result);
    else
        error_ = failure;
    rebuild();
}

void Discover::_got(const Browse& browse)
{
    browse_ = remote::boundedChoices(browse);
    lastBrowse_ = browse_;
    for (const Choice& t : browse.tabs)
        if (t.selected) tab_ = t.page;
    const QStringList chips{QStringLiteral("chips:%1").arg(discoverChipRows(browse))};
    home_layout::remember(app_, home_layout::barsKey(layoutKey()), discoverBarsKey(familyKey()), chips);
}

void Discover::_open(const QString& page, bool filter, const std::optional<QString>& tab)
{
    if (page == category_) return;
    category_ = page;
    fromFilter_ = filter;
    // The strip of the next bars starts where this one is.
    if (bars_ && bars_->cards()) stripOffset_ = bars_->cards()->offset();
    if (tab) {
        tab_ = *tab;
        tabsExpanded_ = false;
        panelOpen_ = false;
    }
    _load();
}

QStringList Discover::_layoutOf(const QString& key, const std::optional<QString>& family) const
{
    return home_layout::layoutOf(app_, key, family);
}

QList<QWidget*> Discover::_bars(bool loading)
{
    bars_ = nullptr;
    const std::optional<Browse>& shown = browse_ ? browse_ : lastBrowse_;
    int placeholders = 0;
    if (loading && (!shown || !fromFilter_))
        placeholders = std::max(
            0, home_layout::chipsOf(_layoutOf(home_layout::barsKey(layoutKey()), discoverBarsKey(familyKey()))));
    if (!shown) return {new home_skeleton::CategoryBones(true, placeholders)};
    if (shown->tabs.isEmpty() && shown->filters.isEmpty()) return {};

    DiscoverBars::Actions actions;
    actions.onTab = [this](const QString& page) { _open(page, false, page); };
    actions.onChip = [this](const QString& page) { _open(page, true); };
    actions.onExpand = [this](bool expanded) { tabsExpanded_ = expanded; };
    actions.onPanel = [this](bool open) { panelOpen_ = open; };
    DiscoverBars::Options options;
    options.currentTab = tab_;
    // While a category loads its tab or chip is marked already.
    if (loading) options.pending = category_;
    options.tabsExpanded = tabsExpanded_;
    options.panelOpen = panelOpen_;
    options.stripOffset = stripOffset_;
    const QList<QList<Choice>> filters = !loading || fromFilter_ ? shown->filters : QList<QList<Choice>>();
    bars_ = new DiscoverBars(shown->tabs, filters, options, actions);
    QList<QWidget*> out{bars_.data()};
    if (placeholders > 0) out << new home_skeleton::CategoryBones(false, placeholders);
    return out;
}

void Discover::rebuild()
{
    const bool waiting = loading();
    setBars(_bars(waiting));
    shown_ = {};
    notice_ = nullptr;
    skeleton_ = nullptr;
    QString key;
    QList<QWidget*> views;
    if (waiting) {
        key = QStringLiteral("waiting");
        skeleton_ = new home_skeleton::SkeletonSections(_layoutOf(layoutKey(), familyKey()));
        views << skeleton_.data();
    } else if (error_) {
        key = QStringLiteral("error");
        notice_ = new Notice(remote::errorText(error_), l10n::L().actionRetry(), [this] {
            // The notice goes with the body it is in: reload after its click returns.
            QTimer::singleShot(0, this, [this] { _load(); });
        });
        views << notice_.data();
    } else {
        key = bodyKey();
        views = remote::browseSections(app_, source_, layoutKey(), *browse_, familyKey(), &shown_);
    }
    // The first body shows at once; a body of the same state replaces the
    // old one in place, where the reader is.
    const bool animate = built_ && key != switcher_->currentKey();
    built_ = true;
    switcher_->showWidget(key, discoverBody(views), animate);
    switcher_->updateGeometry();
}

void Discover::setBars(const QList<QWidget*>& views)
{
    auto* column = static_cast<QBoxLayout*>(barsSlot_->layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        // The bars may be the ones whose click led here.
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    for (QWidget* view : views) {
        overhang::insert(column, -1, view);
        view->show();
    }
}

void Discover::onState()
{
    if (browse_) {
        const std::optional<Browse> now = app_.peekData(request());
        if (!now) {
            // The cache was cleared, or its key changed with the language or
            // the account: placeholders again after this frame, and a reload.
            if (reloadScheduled_) return;
            reloadScheduled_ = true;
            QTimer::singleShot(0, this, [this] {
                reloadScheduled_ = false;
                if (browse_ && !app_.peekData(request())) _load();
            });
        } else if (remote::boundedChoices(*now) != *browse_) {
            // A background revalidation brought a new value.
            _got(*now);
            rebuild();
        }
        return;
    }
    // Waiting for a source that was not registered when the load began.
    if (!error_ && fetched_ != serial_ && remote::_src(app_, source_)) fetch();
}

QWidget* Discover::page() const { return scroll_; }

QWidget* Discover::body() const { return switcher_->currentWidget(); }

QList<QWidget*> Discover::barViews() const
{
    QList<QWidget*> views;
    const QLayout* column = barsSlot_->layout();
    for (int i = 0; i < column->count(); ++i)
        if (QWidget* view = column->itemAt(i)->widget()) views << view;
    return views;
}

void Discover::resizeEvent(QResizeEvent*) { scroll_->setGeometry(rect()); }
