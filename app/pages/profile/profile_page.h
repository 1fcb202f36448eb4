#pragma once

// The account profile of the current source ("/profile"). Under the back
// button it shows, by the source: a notice that the local source, or a
// source without the page, has no profile (with a way to the plug-in
// settings); a notice asking to sign in (with the sign-in button) when the
// source needs an account it lacks; otherwise the profile loaded through the
// data layer: the header, the statistics row, the most-played tracks and the
// playlists. The page keeps nothing of its own and follows the state.

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

#include "music/models.h"

class AppState;
class Source;
class Btn;
class Notice;
class QScrollArea;
class StateBinding;
template <typename T>
class Loaded;

namespace profile {

class Header;
class Playlists;
class Stats;
class TopSongs;

// The frame of every state: a scrolling column whose first part is the back
// button, followed by the parts.
QScrollArea* page(AppState& app, QList<QWidget*> parts);

// The profile's content, top to bottom: the header and the statistics
// rising in, then the most-played tracks beside the playlists.
class Content : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeaderGap = 24;
    static constexpr int kStatsGap = 32;
    static constexpr int kRowGap = 40;
    static constexpr int kSongsGap = 52;
    static constexpr int kStatsDelayMs = 60;

    Content(AppState& app, const QString& sourceId, std::shared_ptr<Source> source, const Profile& profile,
            QWidget* parent = nullptr);

    Header* header() const { return header_; }
    Stats* stats() const { return stats_; }
    // Null when the profile has no top tracks, or no playlists.
    TopSongs* songs() const { return songs_; }
    Playlists* playlists() const { return playlists_; }

private:
    Header* header_;
    Stats* stats_;
    TopSongs* songs_ = nullptr;
    Playlists* playlists_ = nullptr;
};

}  // namespace profile

class ProfilePage : public QWidget {
    Q_OBJECT

public:
    enum class Shows { localUnsupported, sourceUnsupported, signIn, profile };

    explicit ProfilePage(AppState& app, QWidget* parent = nullptr);

    Shows shows() const { return shows_; }
    // The data view while the profile shows, else null.
    Loaded<Profile>* loaded() const { return loaded_; }
    // The scrolling frame shown now.
    QScrollArea* frame() const;
    // The notice shown now (unsupported, sign-in, loading or error), or null.
    Notice* notice() const;
    // The profile's content while it shows, else null.
    profile::Content* content() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void showBody(QWidget* body);

    AppState& app_;
    Shows shows_ = Shows::localUnsupported;
    QString sourceId_;
    bool built_ = false;
    QWidget* body_ = nullptr;
    Loaded<Profile>* loaded_ = nullptr;
    Btn* signInButton_ = nullptr;
    StateBinding* binding_;
};
