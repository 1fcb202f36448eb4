/*
 * Switches the tab between the artist cloud and the empty state as the bound state areas change.
 * Each refresh leaves at most one of the two views alive, and since a QPointer turns null when its
 * widget is deleted, the two pointers also record which view is showing.
 */
#include "pages/library/artists_body.h"

#include "l10n/l10n.h"
#include "pages/library/artist_cloud.h"
#include "pages/library/empty_state.h"
#include "state/app_state.h"
#include "state/source_library.h"
#include "ui/state_binding.h"

namespace library {

ArtistsBody::ArtistsBody(AppState& app, QWidget* parent) : QWidget(parent), app_(app)
{
    // The current track marks its artist; the accent and language come with the settings.
    binding_ =
        new StateBinding(this, app, {StateArea::library, StateArea::sources, StateArea::queue, StateArea::settings},
                         [this] { refresh(); });
    binding_->refreshNow();
}

void ArtistsBody::refresh()
{
    const std::shared_ptr<SourceLibrary> library = app_.library();
    const FrozenList<LibraryArtist> artists = library ? library->artists : FrozenList<LibraryArtist>();
    const int count = artists ? int(artists->size()) : 0;
    // Without a library this branch is skipped, and the cloud is shown with a null list.
    if (library && count == 0) {
        const std::exception_ptr error = library->errors.value(SourceLibrary::kArtists);
        const bool loading = library->loading.contains(SourceLibrary::kArtists);
        // Built anew only when there is none or the error or loading flag changed; other state
        // changes keep the widget that is there.
        if (!empty_ || error != errorShown_ || loading != loadingShown_) {
            delete empty_;
            empty_ = _emptyState(app_, SourceLibrary::kArtists, 0, l10n::L().libraryNoArtists(), this);
            if (empty_) {
                empty_->setGeometry(rect());
                empty_->show();
            }
        }
        errorShown_ = error;
        loadingShown_ = loading;
        delete cloud_;
        return;
    }
    delete empty_;
    if (!cloud_) {
        cloud_ = new ArtistCloud(app_, artists, this);
        cloud_->setGeometry(rect());
        cloud_->show();
    } else {
        // Reusing the cloud keeps its scroll view and lets the old layout show until the new one
        // is made.
        cloud_->setArtists(artists);
    }
    cloud_->setCurrentArtist(app_.track().artists);
}

void ArtistsBody::resizeEvent(QResizeEvent*)
{
    if (empty_) empty_->setGeometry(rect());
    if (cloud_) cloud_->setGeometry(rect());
}

}  // namespace library
