#pragma once

// The profile's most-played tracks: the section title, then one track row per
// track with its number, cover, title and artists and its play count. A
// double click on an available row plays the list from it (or pauses and
// resumes the current track), as does a click on its number while it shows
// the play icon; a secondary click opens the track menu.

#include <QList>
#include <QWidget>

#include "music/models.h"
#include "ui/track_row_look.h"

class AppState;
class SectionTitle;
class TrackRowHost;

namespace profile {

struct TopSongLook {
    static constexpr double kHeight = 46;
    static constexpr double kInset = 8;
    static constexpr double kIndex = 32;
    static constexpr double kCover = 36;
    static constexpr double kGap = 12;
    // The play count's column, wider where its language's words need it.
    static constexpr double kPlays = 90;

    static track_row::Look look();
};

class TopSongs : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 616;
    static constexpr int kTitleGap = 14;

    TopSongs(AppState& app, const QString& sourceId, const Profile& profile, QWidget* parent = nullptr);

    SectionTitle* title() const { return title_; }
    TrackRowHost* rows() const { return rows_; }
    // The play count of a row as shown, empty for none.
    QString playsText(qsizetype index) const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SectionTitle* title_;
    QList<qint64> plays_;
    TrackRowHost* rows_;
};

}  // namespace profile
