#include "pages/source/remote_home_page.h"

#include <algorithm>

#include "l10n/l10n.h"
#include "pages/home/category_cards.h"
#include "pages/home/home_section.h"
#include "pages/home/layout_spec.h"
#include "pages/remote/loaded.h"
#include "pages/remote/notice.h"
#include "pages/remote/page_scroll.h"
#include "pages/skeletons/home_skeleton.h"
#include "pages/source/discover_bars.h"

namespace {

qsizetype filledRows(const Browse& browse)
{
    return std::count_if(browse.filters.begin(), browse.filters.end(),
                         [](const QList<Choice>& row) { return !row.isEmpty(); });
}

QWidget* gap(int height)
{
    auto* box = new QWidget;
    box->setFixedHeight(height);
    return box;
}

}  // namespace

RemoteHomePage::RemoteHomePage(AppState& app, const PageRoute& route, QWidget* parent)
    : QWidget(parent), app_(app), route_(route)
{
    loaded_ = new Loaded<Browse>(
        app_, request(), [this](const Browse& browse) { return build(browse); }, [this] { return waiting(); }, {}, {},
        this);
}

void RemoteHomePage::showRoute(const PageRoute& route)
{
    if (route.sourceId != route_.sourceId || route.discover != route_.discover) {
        category_.clear();
        tab_.clear();
        lastBrowse_.reset();
        stripOffset_ = -1;
    }
    route_ = route;
    loaded_->setReq(request());
}

DataReq<Browse> RemoteHomePage::request() const
{
    return route_.discover ? DataReq<>::browse(route_.sourceId, category_) : DataReq<>::home(route_.sourceId);
}

void RemoteHomePage::openCategory(const QString& page, bool fromTab)
{
    if (page == category_) return;
    category_ = page;
    fromFilter_ = !fromTab;
    // The strip of the next bars starts where this one is.
    if (bars_ && bars_->cards()) stripOffset_ = bars_->cards()->offset();
    if (fromTab) {
        tab_ = page;
        tabsExpanded_ = false;
        panelOpen_ = false;
    }
    loaded_->setReq(request());
}

std::optional<QString> RemoteHomePage::familyKey() const
{
    if (!route_.discover || category_.isEmpty()) return std::nullopt;
    return home_layout::familyKey(route_.sourceId, tab_);
}

QList<Section> RemoteHomePage::kept(const Browse& browse)
{
    QList<Section> out;
    for (const Section& s : browse.sections)
        if (!s.modes.isEmpty() || !s.tracks.isEmpty() || !s.albums.isEmpty() || !s.artists.isEmpty() ||
            !s.playlists.isEmpty())
            out << s;
    return out;
}

QWidget* RemoteHomePage::build(const Browse& browse)
{
    sections_.clear();
    bars_ = nullptr;
    QList<QWidget*> parts;
    if (route_.discover) {
        // The tab the source marks selected becomes the page's tab (the last one wins).
        for (const Choice& t : browse.tabs)
            if (t.selected) tab_ = t.page;
        const QStringList chips{QStringLiteral("chips:%1").arg(filledRows(browse))};
        const std::optional<QString> family = familyKey();
        home_layout::remember(app_, home_layout::barsKey(layoutKey()),
                              family ? std::optional(home_layout::barsKey(*family)) : std::nullopt, chips);
        lastBrowse_ = browse;
        if (QWidget* bars = makeBars(browse, false)) parts << bars;
    }
    const QList<Section> sections = kept(browse);
    if (sections.isEmpty()) {
        auto* notice = new Notice(l10n::L().remoteNoContent());
        if (parts.isEmpty()) return notice;
        return new remote::Scroll(parts << gap(kFirstGap) << notice);
    }
    QStringList spec;
    for (const Section& section : sections) {
        // Sections of other styles wait for the page's own section view.
        QWidget* view = home_sections::homeSection(app_, route_.sourceId, section);
        if (!view) continue;
        parts << gap(sections_.isEmpty() ? kFirstGap : kGap) << view;
        sections_ << view;
        if (const auto entry = _spec(section)) spec << *entry;
    }
    home_layout::remember(app_, layoutKey(), familyKey(), spec);
    return new remote::Scroll(parts);
}

DiscoverBars* RemoteHomePage::makeBars(const Browse& shown, bool loading)
{
    bars_ = nullptr;
    if (shown.tabs.isEmpty() && shown.filters.isEmpty()) return nullptr;
    DiscoverBars::Actions actions;
    actions.onTab = [this](const QString& page) { openCategory(page, true); };
    actions.onChip = [this](const QString& page) { openCategory(page, false); };
    actions.onExpand = [this](bool expanded) { tabsExpanded_ = expanded; };
    actions.onPanel = [this](bool open) { panelOpen_ = open; };
    DiscoverBars::Options options;
    options.currentTab = tab_;
    // While a category loads its tab or chip shows on already; the chips of
    // a category picked from a tab wait for its result.
    if (loading) options.pending = category_;
    options.tabsExpanded = tabsExpanded_;
    options.panelOpen = panelOpen_;
    options.stripOffset = stripOffset_;
    const QList<QList<Choice>> filters = !loading || fromFilter_ ? shown.filters : QList<QList<Choice>>();
    bars_ = new DiscoverBars(shown.tabs, filters, options, actions);
    return bars_;
}

DiscoverBars* RemoteHomePage::bars() const { return bars_.data(); }

QWidget* RemoteHomePage::waiting()
{
    // The sections' placeholders in the shape the page had when last shown.
    const std::optional<QString> family = familyKey();
    const QStringList sections = home_layout::layoutOf(app_, layoutKey(), family);
    if (!route_.discover) return new home_skeleton::HomeSkeleton({}, sections);
    // A category loading under the bars of the last result.
    if (lastBrowse_) {
        QList<QWidget*> head;
        if (DiscoverBars* bars = makeBars(*lastBrowse_, true)) head << bars;
        return new home_skeleton::HomeSkeleton(head, sections);
    }
    // The first load: as many chip rows as the bars held. Whether the source
    // has tabs is not known before its first answer.
    const QStringList bars = home_layout::layoutOf(
        app_, home_layout::barsKey(layoutKey()), family ? std::optional(home_layout::barsKey(*family)) : std::nullopt);
    QList<QWidget*> head;
    if (const int chips = home_layout::chipsOf(bars); chips > 0) head << new home_skeleton::CategoryBones(false, chips);
    return new home_skeleton::HomeSkeleton(head, sections);
}

QString RemoteHomePage::layoutKey() const
{
    if (!route_.discover) return home_layout::homeKey(route_.sourceId);
    return home_layout::discoverKey(route_.sourceId, category_.isEmpty() ? QString() : tab_);
}

std::optional<QString> RemoteHomePage::_spec(const Section& section) { return home_layout::entryOf(section); }

void RemoteHomePage::resizeEvent(QResizeEvent*) { loaded_->setGeometry(rect()); }
