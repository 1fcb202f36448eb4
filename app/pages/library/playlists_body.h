#pragma once

// The playlists tab of the library page: the current source's playlists as
// a grid of cards, four to a row, filtered by the playlist filter; or the
// tab's empty state while there are none.

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <exception>
#include <memory>

#include "music/models.h"
#include "pages/library/playlist_card.h"

class AppState;
class KeyedWidgetSwitcher;
class StateBinding;

namespace library {

// One card per playlist, in library order, with its subtitle.
QList<PlaylistCard> playlistCards(const QList<Playlist>& playlists);
// The cards the filter keeps.
QList<PlaylistCard> filterCards(const QList<PlaylistCard>& cards, int filter);

// The cards of one filter, flowing in rows inside the scroll view's margins;
// it paints the shadows of hovered cards beneath them.
class PlaylistGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSide = 40;
    static constexpr int kTop = 8;
    static constexpr int kBottom = 120;
    static constexpr int kGap = 16;
    static constexpr int kColumns = 4;

    PlaylistGrid(AppState& app, const QList<PlaylistCard>& cards, const QString& sourceId, QWidget* parent = nullptr);

    // floor((width - 80 - 48) / 4), at least 1.
    static double cardWidthFor(double width);
    // Lays the cards out for the width and takes the height they need.
    void layoutFor(int width);
    const QList<PlaylistCardView*>& cards() const { return cards_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<PlaylistCardView*> cards_;
    QList<QWidget*> holders_;
};

class PlaylistScroll : public QScrollArea {
    Q_OBJECT

public:
    explicit PlaylistScroll(PlaylistGrid* grid, QWidget* parent = nullptr);
    PlaylistGrid* grid() const { return grid_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PlaylistGrid* grid_;
};

class PlaylistsBody : public QWidget {
    Q_OBJECT

public:
    explicit PlaylistsBody(AppState& app, QWidget* parent = nullptr);
    ~PlaylistsBody() override;

    // The empty, loading or error view when one shows, else null.
    QWidget* emptyView() const { return empty_; }
    // The grid of the current filter, or null.
    PlaylistGrid* grid() const;
    KeyedWidgetSwitcher* switcher() const { return switcher_; }
    // Every card of the library, before filtering.
    const QList<PlaylistCard>& allCards() const { return cards_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    AppState& app_;
    StateBinding* binding_ = nullptr;
    KeyedWidgetSwitcher* switcher_ = nullptr;
    QPointer<QWidget> empty_;
    // What the shown view was built from.
    QString sourceId_;
    QList<PlaylistCard> cards_;
    int shownFilter_ = -1;
    bool emptyShown_ = false;
    bool loadingShown_ = false;
    std::exception_ptr errorShown_;
};

}  // namespace library
