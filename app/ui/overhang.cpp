#include "ui/overhang.h"

#include <QBoxLayout>
#include <QVariant>
#include <QWidget>
#include <QWidgetItem>
#include <algorithm>

namespace overhang {

namespace {

constexpr const char* kRoomProperty = "overhangRoom";

// The place of a part with room: the column sees the widget's sizes less the
// room, the widget gets the place plus the room.
class RoomItem : public QWidgetItem {
public:
    RoomItem(QWidget* widget, int room) : QWidgetItem(widget), room_(room) {}

    QSize sizeHint() const override { return less(QWidgetItem::sizeHint()); }
    QSize minimumSize() const override { return less(QWidgetItem::minimumSize()); }
    QSize maximumSize() const override { return less(QWidgetItem::maximumSize()); }
    int heightForWidth(int width) const override
    {
        const int height = QWidgetItem::heightForWidth(width + 2 * room_);
        return height < 0 ? height : std::max(0, height - 2 * room_);
    }
    QRect geometry() const override { return QWidgetItem::geometry().marginsRemoved(margins()); }
    void setGeometry(const QRect& place) override
    {
        if (isEmpty()) return;
        QRect rect = place;
        rect.setHeight(
            std::min(place.height(), hasHeightForWidth() ? heightForWidth(place.width()) : sizeHint().height()));
        widget()->setGeometry(rect.marginsAdded(margins()));
    }

private:
    QMargins margins() const { return {room_, room_, room_, room_}; }
    QSize less(QSize size) const
    {
        return {std::max(0, size.width() - 2 * room_), std::max(0, size.height() - 2 * room_)};
    }

    int room_;
};

}  // namespace

void set(QWidget* widget, int room) { widget->setProperty(kRoomProperty, std::max(0, room)); }

int of(const QWidget* widget) { return widget->property(kRoomProperty).toInt(); }

void insert(QBoxLayout* column, int index, QWidget* part)
{
    const bool across = part->sizePolicy().expandingDirections() & Qt::Horizontal;
    const int room = of(part);
    if (room <= 0 || !across) {
        // A left alignment would hold a part that expands to its size hint's width.
        column->insertWidget(index, part, 0, across ? Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
        return;
    }
    QWidget* owner = column->parentWidget();
    const bool show =
        owner && owner->isVisible() && !(part->isHidden() && part->testAttribute(Qt::WA_WState_ExplicitShowHide));
    if (owner && part->parentWidget() != owner) part->setParent(owner);
    column->insertItem(index, new RoomItem(part, room));
    // Under its neighbours, so they keep the pointer over all of their places.
    part->lower();
    if (show) part->show();
}

QRect place(QWidget* part, QPoint at, int width)
{
    const int room = of(part);
    const int height = part->hasHeightForWidth() ? part->heightForWidth(width + 2 * room) : part->sizeHint().height();
    const QRect place(at, QSize(width, std::max(0, height - 2 * room)));
    part->setGeometry(place.marginsAdded(QMargins(room, room, room, room)));
    return place;
}

}  // namespace overhang
