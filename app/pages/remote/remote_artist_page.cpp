/*
 * Swaps the page's single child between the missing-source notice and a data view of the artist,
 * as the source registry changes. A loaded value passes through two steps: its tracks are
 * converted and parked in converted_ for the like check, then the builder takes them from there
 * for the new artist page. The pages built share pageState_, and each gets its own drag strip when
 * a maker is set.
 */
#include "pages/remote/remote_artist_page.h"

#include "l10n/app_localizations.h"
#include "music/source.h"
#include "pages/artist/artist_page.h"
#include "pages/artist/compact_bar.h"
#include "pages/common/loaded.h"
#include "pages/common/source_helpers.h"
#include "pages/remote/artist_data.h"
#include "pages/remote/missing_source.h"
#include "pages/skeletons/page_skeletons.h"
#include "state/app_state.h"
#include "ui/state_binding.h"

RemoteArtistPage::RemoteArtistPage(AppState& app, QString source, QString id, QWidget* parent)
    : QWidget(parent),
      app_(app),
      source_(std::move(source)),
      id_(std::move(id)),
      pageState_(std::make_shared<artist::ArtistPageState>()),
      binding_(new StateBinding(this, app, StateArea::sources, [this] { refresh(); }))
{
    setObjectName(QStringLiteral("remote_artist_page"));
    binding_->refreshNow();
}

RemoteArtistPage::~RemoteArtistPage() = default;

RemoteArtistPage::Body RemoteArtistPage::bodyFor() const
{
    return remote::_src(app_, source_) ? Body::loaded : Body::missing;
}

void RemoteArtistPage::refresh()
{
    const Body body = bodyFor();
    // body_ starts as missing, so without built_ a first call for an unregistered source would
    // look unchanged and build nothing.
    if (built_ && body == body_) return;
    built_ = true;
    body_ = body;
    // loaded_ aliases content_ while the source is registered, so it must not outlive the delete.
    loaded_ = nullptr;
    delete content_;
    switch (body) {
        case Body::missing: content_ = new remote::MissingSource(app_, source_); break;
        case Body::loaded: {
            const QString key = source_ + QStringLiteral("/artist/") + id_;
            loaded_ = new Loaded<ArtistPage>(
                app_, DataReq<>::artist(source_, id_),
                [this, key](const ArtistPage& page) -> QWidget* {
                    // Looked up anew because this runs later, when a value arrives, and the source
                    // may be gone by then. The shared pointer holds it while the page data is
                    // built.
                    const std::shared_ptr<Source> source = remote::_src(app_, source_);
                    if (!source) return new QWidget;
                    // Taking the tracks also empties converted_, so they cannot end up in a page
                    // built from another value. With none waiting, the builder converts the page's
                    // own tracks.
                    std::optional<QList<data::Track>> tracks = std::exchange(converted_, std::nullopt);
                    const AppLocalizations& l10n = AppLocalizations::of(this);
                    auto* view =
                        new artist::ArtistPage(app_,
                                               tracks ? remote::_artistData(l10n, source, page, std::move(*tracks))
                                                      : remote::_artistData(l10n, source, page),
                                               key, pageState_);
                    if (makeStrip_) view->compactBar()->setDragStrip(makeStrip_());
                    return view;
                },
                [this] { return new ArtistSkeleton(app_); }, {}, {}, nullptr,
                // The tracks of each new value, converted on a worker thread
                // when there are many, are checked for likes and handed to
                // the page built from it.
                Loaded<ArtistPage>::Preparation{
                    [source = source_](const ArtistPage& page) {
                        // May run on a worker thread, so it uses its own copy of the source id and
                        // not the widget.
                        return std::any(remote::_tracks(page.tracks, source));
                    },
                    [](const ArtistPage& page) { return page.tracks.size() > remote::kConvertedOnTheSpot; },
                    [this](const ArtistPage&, std::any tracks) {
                        // The cast must name exactly the type the first function put into the any,
                        // or it throws.
                        converted_ = std::any_cast<QList<data::Track>>(std::move(tracks));
                        app_.checkLiked(*converted_);
                    },
                });
            content_ = loaded_;
            break;
        }
    }
    // Both widgets are made without a parent, and setParent() leaves a widget hidden until show().
    content_->setParent(this);
    content_->setGeometry(rect());
    content_->show();
}

void RemoteArtistPage::setDragStrip(std::function<QWidget*()> make)
{
    // Kept for pages built later; a page already on show gets its strip at once. The body may also
    // be the skeleton, which the cast below turns into null.
    makeStrip_ = std::move(make);
    if (!makeStrip_ || !loaded_) return;
    if (auto* view = qobject_cast<artist::ArtistPage*>(loaded_->body())) view->compactBar()->setDragStrip(makeStrip_());
}

void RemoteArtistPage::resizeEvent(QResizeEvent*)
{
    if (content_) content_->setGeometry(rect());
}
