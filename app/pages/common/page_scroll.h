#pragma once

// The page container of the source pages: a vertical scroll view with room
// on the sides, above, and below for the mini player, its parts in one
// column from the top left. Parts that expand take the whole width; one that
// paints past its place gets room around it (ui/overhang.h).

#include <QList>
#include <QScrollArea>

namespace remote {

class Scroll : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kSide = 40;
    static constexpr int kTop = 20;
    static constexpr int kBottom = 140;

    // The scroll view takes the parts.
    explicit Scroll(QList<QWidget*> parts, QWidget* parent = nullptr);

    QWidget* column() const { return widget(); }
};

}  // namespace remote
