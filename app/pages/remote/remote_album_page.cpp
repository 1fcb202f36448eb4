/*
 * Fills the page with one of two widgets: the missing-source notice, or a data view that loads the
 * album. refresh() chooses between them when the registered sources change. A loaded value is
 * converted to tracks, put into the library state, and then shown by an album page that gets only
 * its key.
 */
#include "pages/remote/remote_album_page.h"

#include "pages/album/album_page.h"
#include "pages/common/loaded.h"
#include "pages/common/source_helpers.h"
#include "pages/remote/missing_source.h"
#include "pages/skeletons/page_skeletons.h"
#include "state/app_state.h"
#include "ui/state_binding.h"

RemoteAlbumPage::RemoteAlbumPage(AppState& app, QString source, QString id, QWidget* parent)
    : QWidget(parent), app_(app), source_(std::move(source)), id_(std::move(id))
{
    setObjectName(QStringLiteral("remote_album_page"));
    binding_ = new StateBinding(this, app_, StateArea::sources, [this] { refresh(); });
    binding_->refreshNow();
}

QString RemoteAlbumPage::albumKey(const QString& source, const AlbumPage& page)
{
    // Source "abc" and album id "7" give "@abc/7".
    return u'@' + source + u'/' + page.album.id;
}

void RemoteAlbumPage::refresh()
{
    const bool registered = remote::_src(app_, source_) != nullptr;
    // The first call gets past this because content_ is still null. Later calls return unless this
    // source came or went, so a change to another source leaves the loaded album alone.
    if (content_ && registered == (loaded_ != nullptr)) return;
    // loaded_ and missing_ only alias content_, so they are cleared along with it.
    delete content_;
    loaded_ = nullptr;
    missing_ = nullptr;
    if (!registered) {
        missing_ = new remote::MissingSource(app_, source_);
        content_ = missing_;
    } else {
        const QString source = source_;
        loaded_ = new Loaded<AlbumPage>(
            app_, DataReq<>::album(source, id_),
            [this, source](const AlbumPage& page) { return new album::AlbumPage(app_, albumKey(source, page)); },
            [this] { return new AlbumSkeleton(app_); },
            // A failure shows the bare notice with its Retry button.
            {}, {}, nullptr,
            // Each new value, a background revalidation's too, goes into the
            // library state; the tracks of a long album are converted on a
            // worker thread first.
            Loaded<AlbumPage>::Preparation{
                [source](const AlbumPage& page) { return std::any(AppState::albumTracksOf(source, page)); },
                [](const AlbumPage& page) { return page.tracks.size() > remote::kConvertedOnTheSpot; },
                [this, source](const AlbumPage& page, std::any tracks) {
                    // The page is built from a key, not from the value, so the album has to be in
                    // the state by then.
                    app_.putAlbum(source, page, std::any_cast<QList<data::Track>>(std::move(tracks)));
                },
            });
        content_ = loaded_;
    }
    // setParent() hides the widget, hence the show() below.
    content_->setParent(this);
    content_->setGeometry(rect());
    content_->show();
}

void RemoteAlbumPage::resizeEvent(QResizeEvent*)
{
    if (content_) content_->setGeometry(rect());
}
