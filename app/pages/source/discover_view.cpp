#include "pages/source/discover_view.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "core/async.h"
#include "core/lifetime.h"
#include "l10n/l10n.h"
#include "pages/common/theme_page_tokens.h"
#include "pages/home/category_cards.h"
#include "pages/home/layout_spec.h"
#include "pages/remote/error_text.h"
#include "pages/remote/notice.h"
#include "pages/remote/page_scroll.h"
#include "pages/remote/source_helpers.h"
#include "pages/skeletons/home_skeleton.h"
#include "pages/source/browse_bounds.h"
#include "pages/source/discover_bars.h"
#include "state/app_state.h"
#include "ui/keyed_widget_switcher.h"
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

}  // namespace

Discover::Discover(AppState& app, QString source, Header header, QWidget* parent)
    : QWidget(parent),
      app_(app),
      source_(std::move(source)),
      header_(std::move(header)),
      switcher_(new KeyedWidgetSwitcher(discoverFade(), this))
{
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
    QList<QWidget*> parts = header_ ? header_() : QList<QWidget*>();
    parts << _bars(waiting);
    shown_ = {};
    notice_ = nullptr;
    QString key;
    QWidget* page = nullptr;
    if (waiting) {
        key = QStringLiteral("waiting");
        page = new home_skeleton::HomeSkeleton(parts, _layoutOf(layoutKey(), familyKey()));
    } else if (error_) {
        key = QStringLiteral("error");
        notice_ = new Notice(remote::errorText(error_), l10n::L().actionRetry(), [this] {
            // The notice goes with the page it is on: reload after its click returns.
            QTimer::singleShot(0, this, [this] { _load(); });
        });
        page = new remote::Scroll(parts << notice_.data());
    } else {
        key = bodyKey();
        parts << remote::browseSections(app_, source_, layoutKey(), *browse_, familyKey(), &shown_);
        page = new remote::Scroll(parts);
    }
    // The first page shows at once; a page of the same state replaces the old one in place.
    const bool animate = built_ && key != switcher_->currentKey();
    // A quiet refresh of the shown category keeps the reader where they were.
    int offset = 0;
    if (!animate)
        if (auto* old = qobject_cast<QScrollArea*>(switcher_->currentWidget()))
            offset = old->verticalScrollBar()->value();
    built_ = true;
    switcher_->showWidget(key, page, animate);
    if (auto* scroll = qobject_cast<QScrollArea*>(page); scroll && offset > 0) {
        // The new page has its height once its layout has run.
        QPointer<QScrollArea> kept(scroll);
        QTimer::singleShot(0, this, [kept, offset] {
            if (kept) kept->verticalScrollBar()->setValue(offset);
        });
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

QWidget* Discover::page() const { return switcher_->currentWidget(); }

void Discover::resizeEvent(QResizeEvent*) { switcher_->setGeometry(rect()); }
