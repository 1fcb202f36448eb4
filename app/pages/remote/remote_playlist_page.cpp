#include "pages/remote/remote_playlist_page.h"

#include "l10n/l10n.h"
#include "pages/common/loaded.h"
#include "pages/common/source_helpers.h"
#include "pages/library/added_text.h"
#include "pages/playlist/playlist_page.h"
#include "pages/remote/missing_source.h"
#include "pages/skeletons/page_skeletons.h"
#include "state/app_state.h"
#include "ui/state_binding.h"

RemotePlaylistPage::RemotePlaylistPage(AppState& app, QString source, QString id, QWidget* parent)
    : QWidget(parent),
      app_(app),
      source_(std::move(source)),
      id_(std::move(id)),
      state_(std::make_shared<playlist::PlaylistPageState>())
{
    // The registry decides what shows: a plug-in that arrives replaces the
    // missing-source page.
    binding_ = new StateBinding(this, app_, StateArea::sources, [this] { refresh(); });
    binding_->refreshNow();
}

namespace {

// What a new value of the playlist is made into before the page sees it.
struct PreparedPlaylist {
    QList<data::Track> tracks;
    playlist::PlaylistData data;
};

}  // namespace

playlist::PlaylistData RemotePlaylistPage::_playlistData(const QString& source, const QString& id,
                                                         const Playlist& value)
{
    return _playlistData(id, value, remote::_tracks(value.tracks, source), source, l10n::L());
}

playlist::PlaylistData RemotePlaylistPage::_playlistData(const QString& id, const Playlist& value,
                                                         const QList<data::Track>& tracks, const QString& source,
                                                         const AppLocalizations& l10n)
{
    playlist::PlaylistData data;
    data.editId = value.mine && !value.fixed ? id : QString();
    data.name = value.name;
    data.owner = value.owner;
    data.description = value.description;
    data.imageUrl = value.imageUrl;
    const QDate today = QDate::currentDate();
    data.rows.reserve(tracks.size());
    for (const data::Track& track : tracks)
        data.rows << playlist::PlaylistRow{library::addedText(track.added, today, l10n), track};
    data.trackCount = value.trackCount;
    data.origin = QStringLiteral("playlist:") + source + QLatin1Char('/') + id;
    return data;
}

void RemotePlaylistPage::refresh()
{
    const Body body = remote::_src(app_, source_) ? Body::loaded : Body::missing;
    if (built_ && body == body_) return;
    built_ = true;
    body_ = body;
    delete content_;
    loaded_ = nullptr;

    switch (body_) {
        case Body::missing:
            state_ = std::make_shared<playlist::PlaylistPageState>();
            content_ = new remote::MissingSource(app_, source_, this);
            break;
        case Body::loaded: {
            const QString key = source_ + QStringLiteral("/playlist/") + id_;
            loaded_ = new Loaded<Playlist>(
                app_, DataReq<>::playlist(source_, id_),
                [this, key](const Playlist& value) -> QWidget* {
                    // New data of the playlist shown (a reload after an edit,
                    // a background refresh) goes into the page in place.
                    std::optional<playlist::PlaylistData> prepared = std::exchange(prepared_, std::nullopt);
                    playlist::PlaylistData data = prepared ? std::move(*prepared) : _playlistData(source_, id_, value);
                    auto* shown = qobject_cast<playlist::PlaylistPage*>(loaded_ ? loaded_->body() : nullptr);
                    if (shown && shown->key() == key) {
                        shown->setData(std::move(data));
                        return shown;
                    }
                    return new playlist::PlaylistPage(app_, std::move(data), key, state_);
                },
                [this]() -> QWidget* {
                    // A page that shows its placeholder starts afresh.
                    state_ = std::make_shared<playlist::PlaylistPageState>();
                    return new PlaylistSkeleton(app_);
                },
                {}, {}, this,
                // Each new value's tracks are converted once, for the like
                // check and the page's rows; on a worker thread when there
                // are many (which reads the window's message table).
                Loaded<Playlist>::Preparation{
                    [id = id_, source = source_](const Playlist& value) {
                        PreparedPlaylist prepared;
                        prepared.tracks = remote::_tracks(value.tracks, source);
                        prepared.data =
                            _playlistData(id, value, prepared.tracks, source, AppLocalizations::of(nullptr));
                        return std::any(std::move(prepared));
                    },
                    [](const Playlist& value) { return value.tracks.size() > remote::kConvertedOnTheSpot; },
                    [this](const Playlist&, std::any made) {
                        auto prepared = std::any_cast<PreparedPlaylist>(std::move(made));
                        app_.checkLiked(prepared.tracks);
                        prepared_ = std::move(prepared.data);
                    },
                });
            // A track removed on the page leaves it at once; the playlist
            // reloads behind the page, which keeps its filter, sort and place.
            loaded_->setKeepPageWhileReloading(true);
            content_ = loaded_;
            break;
        }
    }
    content_->setGeometry(rect());
    content_->show();
}

void RemotePlaylistPage::resizeEvent(QResizeEvent*)
{
    if (content_) content_->setGeometry(rect());
}
