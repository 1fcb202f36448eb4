#pragma once

// What a library tab shows when it has nothing to show: the load error of
// its kind with Retry, a loading notice, or its empty message with a way to
// the search page.

#include <QString>
#include <QWidget>

class AppState;

namespace library {

// The view of a tab body whose kind ("tracks", "albums", "playlists",
// "artists") has `count` items, or null when there is no library or the
// body has items to show. `emptyTitle` is the body's own empty message.
QWidget* _emptyState(AppState& state, const QString& kind, int count, const QString& emptyTitle,
                     QWidget* parent = nullptr);

// Holds the view horizontally centred with its top at 35 % of the free
// height (its centre a little above the middle).
QWidget* _emptyAt(QWidget* view, QWidget* parent = nullptr);

// The holder _emptyAt makes.
class EmptyAt : public QWidget {
    Q_OBJECT

public:
    explicit EmptyAt(QWidget* view, QWidget* parent = nullptr);
    QWidget* view() const { return view_; }
    // Where the view stands in a holder of the size.
    QRect placeIn(QSize size) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* view_;
};

}  // namespace library
