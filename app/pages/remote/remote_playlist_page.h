#pragma once

// The route page of a source's playlist ("/playlist/@<source>/<id>"): it
// loads the playlist through the data layer, showing the playlist's loading
// placeholder and, on failure, the notice with Retry; asks the state for the
// like states of its tracks; and hands the playlist page its view data.
// While the source is not registered it shows the missing-source page; a
// plug-in that loads later replaces it.
//
// The filter, sort and removed tracks of the page survive a background
// refresh of the data; they start afresh whenever the placeholder shows.

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "music/models.h"
#include "pages/playlist/playlist_data.h"

class AppLocalizations;
class AppState;
class StateBinding;
template <typename T>
class Loaded;

class RemotePlaylistPage : public QWidget {
    Q_OBJECT

public:
    enum class Body { missing, loaded };

    RemotePlaylistPage(AppState& app, QString source, QString id, QWidget* parent = nullptr);

    const QString& source() const { return source_; }
    const QString& id() const { return id_; }
    Body body() const { return body_; }
    // The data view while the source is there, else null.
    Loaded<Playlist>* loaded() const { return loaded_; }
    // What is shown now.
    QWidget* shownPage() const { return content_; }

    // The view data of a loaded playlist.
    static playlist::PlaylistData _playlistData(const QString& source, const QString& id, const Playlist& value);
    // The same from the playlist's tracks already converted for the queue,
    // with the added texts in the table given. Reads nothing of the state:
    // any thread may run it.
    static playlist::PlaylistData _playlistData(const QString& id, const Playlist& value,
                                                const QList<data::Track>& tracks, const QString& source,
                                                const AppLocalizations& l10n);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    AppState& app_;
    QString source_;
    QString id_;
    Body body_ = Body::missing;
    bool built_ = false;
    QWidget* content_ = nullptr;
    Loaded<Playlist>* loaded_ = nullptr;
    std::shared_ptr<playlist::PlaylistPageState> state_;
    // The view data of the value just handed over, made with the tracks
    // converted once for the like check, and taken by the page built from
    // the same value.
    std::optional<playlist::PlaylistData> prepared_;
    StateBinding* binding_;
};
