#pragma once

// The track lists of the now-playing view (up next and similar tracks): a
// title, then either the empty text or the rows, each with a small cover,
// the name, the artist links and the duration. A row darkens while hovered
// and a dark play plate fades in over its cover; the plate or a double
// click runs the row's action, a right click opens the track's menu. The
// list has no scroll bars and fades out towards its bottom.

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include "state/data.h"
#include "ui/track_row_look.h"

class AppState;
class PaintedList;
class TrackRows;

namespace now_playing {

class NpList : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 65;
    static constexpr double kTitleSize = 20;
    static constexpr int kTitleHeight = 28;
    static constexpr int kListTop = kTitleHeight + 14;
    static constexpr double kCoverSize = 48;
    static constexpr double kTextLeft = 64;
    // The list is opaque down to this share of its height, then fades out.
    static constexpr double kOpaqueDown = 0.85;
    // The entrance delay grows by 30 ms a row up to the ninth.
    static constexpr int kMaxFadeRows = 8;

    NpList(AppState& app, QString title, QString emptyText, QList<data::Track> items, bool showDuration,
           std::function<void(int index)> action, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    const QString& emptyText() const { return emptyText_; }
    const QList<data::Track>& items() const { return items_; }
    bool showDuration() const { return showDuration_; }
    // Null while the list is empty.
    PaintedList* list() const { return list_; }
    // The play plate's place in a row, and how far it has faded in over the hovered row.
    static QRectF plateRect();
    // How a row looks, with or without the duration.
    static track_row::Look rowLook(bool showDuration);
    double plateOpacity(int index) const;
    // The artists' line of a row as it is drawn.
    QString artistsText(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    AppState& app_;
    QString title_;
    QString emptyText_;
    QList<data::Track> items_;
    bool showDuration_;
    std::function<void(int)> action_;
    PaintedList* list_ = nullptr;
    TrackRows* rows_ = nullptr;
};

}  // namespace now_playing
