#pragma once

// The profile's most-played tracks: the section title, then one row per
// track with its number, cover, title and artists and its play count. A
// double click on an available row plays the list from it (or pauses and
// resumes the current track), as does a click on its number while it shows
// the play icon; a secondary click opens the track menu.

#include <QList>
#include <QWidget>

#include "music/models.h"
#include "state/data.h"
#include "ui/state_fill.h"
#include "ui/tap.h"

class AppState;
class CoverArt;
class RowIndex;
class SectionTitle;
class StateBinding;

namespace profile {

class TopSongRow : public Tap {
    Q_OBJECT

public:
    static constexpr int kHeight = 46;
    static constexpr double kInset = 8;
    static constexpr double kIndex = 32;
    static constexpr double kCover = 36;
    static constexpr double kGap = 12;
    static constexpr double kPlays = 90;

    TopSongRow(AppState& app, QList<data::Track> items, qsizetype index, qint64 plays, QString name,
               QWidget* parent = nullptr);
    ~TopSongRow() override;

    const data::Track& item() const { return items_.at(index_); }
    bool unavailable() const;
    bool current() const { return current_; }
    // The play count as shown, empty for none.
    QString playsText() const;
    RowIndex* index() const { return index_view_; }
    QColor fill() const { return fill_.value(); }

    // What a double click does.
    void play();

    QSize sizeHint() const override;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void follow();

    AppState& app_;
    QList<data::Track> items_;
    qsizetype index_;
    qint64 plays_;
    QString name_;
    bool current_ = false;
    StateFill fill_;
    CoverArt* cover_;
    RowIndex* index_view_;
    StateBinding* binding_;
};

class TopSongs : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 616;
    static constexpr int kTitleGap = 14;

    TopSongs(AppState& app, const QString& sourceId, const Profile& profile, QWidget* parent = nullptr);

    SectionTitle* title() const { return title_; }
    const QList<TopSongRow*>& rows() const { return rows_; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SectionTitle* title_;
    QList<TopSongRow*> rows_;
};

}  // namespace profile
