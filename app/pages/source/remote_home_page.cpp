/*
 * Shows a source's home or discover page by picking one body for the route and swapping the whole
 * content when the choice changes. bodyFor() decides from the registered sources and what the
 * source can do, and refresh() builds the matching widget. Both run again when the sources change
 * or another route is shown. For a home or a discover body, loaded_ or discover_ points at the
 * content itself, and the read-only methods at the end answer through whichever of the two is set.
 */
#include "pages/source/remote_home_page.h"

#include <QBoxLayout>

#include "l10n/l10n.h"
#include "music/source.h"
#include "pages/common/loaded.h"
#include "pages/common/notice.h"
#include "pages/common/source_helpers.h"
#include "pages/home/layout_spec.h"
#include "pages/skeletons/home_skeleton.h"
#include "pages/source/browse_body.h"
#include "pages/source/discover_view.h"
#include "pages/source/page_header.h"
#include "state/app_state.h"
#include "ui/overhang.h"
#include "ui/state_binding.h"

BrowseBody::BrowseBody(AppState& app, const QString& sourceId, const QString& key, const Browse& browse,
                       QList<QWidget*> header, QWidget* parent)
    : remote::Scroll({}, parent)
{
    // Expects the column to have a box layout, as the cast does not check it.
    auto* layout = static_cast<QBoxLayout*>(column()->layout());
    // The stretch at the end stays last.
    int at = 0;
    // The header is a copy owned by this call, so the sections can be appended to it and the two
    // inserted as one run, header first. The same call fills shown_, which sections() and
    // genericViews() of the page read later.
    for (QWidget* part : header << remote::browseSections(app, sourceId, key, browse, std::nullopt, &shown_))
        overhang::insert(layout, at++, part);
}

namespace {

bool isDiscover(const Route& route) { return route.kind() == Route::Kind::discover; }

}  // namespace

RemoteHomePage::RemoteHomePage(AppState& app, const Route& route, QWidget* parent)
    : QWidget(parent), app_(app), route_(route)
{
    // The registry decides which body shows: a plug-in that arrives replaces
    // the placeholder.
    binding_ = new StateBinding(this, app_, StateArea::sources, [this] { refresh(); });
    binding_->refreshNow();
}

QString RemoteHomePage::_key(const Route& route)
{
    return isDiscover(route) ? home_layout::discoverKey(route.sourceId()) : home_layout::homeKey(route.sourceId());
}

std::optional<QString> RemoteHomePage::_spec(const Section& section) { return home_layout::entryOf(section); }

// Keeps as much as it can: a discover page that stays a discover page only gets its new source,
// and a route of the same kind and source needs no change.
void RemoteHomePage::showRoute(const Route& route)
{
    if (route == route_) return;
    const bool sameKind = route.kind() == route_.kind();
    const bool sameSource = route.sourceId() == route_.sourceId();
    // Set before anything below runs, since bodyFor(), makeHeader() and refresh() all read it.
    route_ = route;
    if (sameKind && body_ == Body::discover && discover_ && bodyFor() == Body::discover) {
        discover_->setSource(route_.sourceId());
        return;
    }
    if (sameKind && sameSource) return;
    // Forces the rebuild. Going from one source's home to another's gives Body::home both times,
    // and refresh() would otherwise keep the old source's content.
    built_ = false;
    refresh();
}

// A source that is not found counts as missing only after the plug-ins have loaded; until then it
// may still arrive, so placeholders show.
RemoteHomePage::Body RemoteHomePage::bodyFor() const
{
    const std::shared_ptr<Source> source = remote::_src(app_, route_.sourceId());
    if (!source) return app_.pluginsLoaded() ? Body::missing : Body::awaitingPlugin;
    if (!source->can(isDiscover(route_) ? QStringLiteral("browse") : QStringLiteral("home"))) return Body::noPage;
    return isDiscover(route_) ? Body::discover : Body::home;
}

// Makes new widgets on every call, because a header belongs to the content it is put into and is
// deleted with it.
QList<QWidget*> RemoteHomePage::makeHeader()
{
    // The home greets; the discover page is headed by its name.
    const QString title = isDiscover(route_) ? l10n::L().navDiscover() : QString();
    return {new PageHeader(app_, route_.sourceId(), !isDiscover(route_), title)};
}

void RemoteHomePage::refresh()
{
    const Body body = bodyFor();
    // A change in the sources that leads to the same body leaves the content alone, so the page
    // keeps its loaded data.
    if (built_ && body == body_) return;
    built_ = true;
    body_ = body;
    // These two point at the same widget as content_, so they are cleared before it is deleted.
    // Each case below then sets content_ again.
    loaded_ = nullptr;
    discover_ = nullptr;
    delete content_;
    const QString key = _key(route_);
    switch (body) {
        case Body::awaitingPlugin:
            content_ = new home_skeleton::HomeSkeleton(makeHeader(), app_.homeLayout(key));
            break;
        case Body::missing: content_ = new remote::Scroll(makeHeader() << remote::_missing(route_.sourceId())); break;
        case Body::noPage: {
            const QString text = isDiscover(route_) ? l10n::L().remoteNoDiscover() : l10n::L().remoteNoHome();
            content_ = new remote::Scroll(makeHeader() << new Notice(text));
            break;
        }
        case Body::discover:
            // The header is passed as a function that reads route_ when called, so a header made
            // after setSource() belongs to the new source.
            discover_ = new Discover(app_, route_.sourceId(), [this] { return makeHeader(); });
            content_ = discover_;
            break;
        case Body::home: {
            const QString source = route_.sourceId();
            // The lambdas run later, when the load ends or fails, so they hold their own copies of
            // the source and the key.
            loaded_ = new Loaded<Browse>(
                app_, DataReq<>::home(source),
                [this, source, key](const Browse& browse) {
                    return new BrowseBody(app_, source, key, browse, makeHeader());
                },
                [this, key] { return new home_skeleton::HomeSkeleton(makeHeader(), app_.homeLayout(key)); },
                // The header stays above the error notice.
                [this](Notice* notice) { return new remote::Scroll(makeHeader() << notice); });
            content_ = loaded_;
            break;
        }
    }
    content_->setParent(this);
    content_->setGeometry(rect());
    // A child added to a parent that is already visible stays hidden until it is shown.
    content_->show();
}

// A missing source and a page the source does not offer both count as errors, though nothing was
// loaded. For discover, loading is tested first; after it, either an error or a result is present.
LoadedView::Display RemoteHomePage::display() const
{
    switch (body_) {
        case Body::awaitingPlugin: return LoadedView::Display::waiting;
        case Body::missing:
        case Body::noPage: return LoadedView::Display::error;
        case Body::home: return loaded_->display();
        case Body::discover:
            if (discover_->loading()) return LoadedView::Display::waiting;
            return discover_->error() ? LoadedView::Display::error : LoadedView::Display::data;
    }
    return LoadedView::Display::waiting;
}

namespace {

// The page inside the page's content that shows now.
QWidget* remoteHomeShownPage(QWidget* content, Loaded<Browse>* loaded, Discover* discover)
{
    if (loaded) return loaded->body();
    if (discover) return discover->page();
    return content;
}

}  // namespace

QWidget* RemoteHomePage::shownPage() const { return remoteHomeShownPage(content_, loaded_, discover_); }

PageHeader* RemoteHomePage::header() const
{
    QWidget* page = shownPage();
    return page ? page->findChild<PageHeader*>() : nullptr;
}

Notice* RemoteHomePage::notice() const
{
    if (discover_) return discover_->notice();
    QWidget* page = shownPage();
    if (!page) return nullptr;
    // The page can be the notice itself, and findChild() looks only at descendants.
    if (auto* notice = qobject_cast<Notice*>(page)) return notice;
    return page->findChild<Notice*>();
}

namespace {

// Gives null while the home shows placeholders or an error, since the loaded body is then no
// BrowseBody; the callers turn that into an empty list.
const remote::SectionViews* remoteHomeViews(Loaded<Browse>* loaded, Discover* discover)
{
    if (discover) return &discover->shown();
    if (loaded)
        if (auto* body = qobject_cast<BrowseBody*>(loaded->body())) return &body->shown();
    return nullptr;
}

}  // namespace

QList<QWidget*> RemoteHomePage::sections() const
{
    const remote::SectionViews* views = remoteHomeViews(loaded_, discover_);
    return views ? views->home : QList<QWidget*>();
}

QList<QWidget*> RemoteHomePage::genericViews() const
{
    const remote::SectionViews* views = remoteHomeViews(loaded_, discover_);
    return views ? views->generic : QList<QWidget*>();
}

QString RemoteHomePage::layoutKey() const { return discover_ ? discover_->layoutKey() : _key(route_); }

std::optional<QString> RemoteHomePage::familyKey() const { return discover_ ? discover_->familyKey() : std::nullopt; }

DiscoverBars* RemoteHomePage::bars() const { return discover_ ? discover_->bars() : nullptr; }

// The content is placed by hand and not by a layout, so it has to follow each resize here.
void RemoteHomePage::resizeEvent(QResizeEvent*)
{
    if (content_) content_->setGeometry(rect());
}
