#pragma once

#include <QObject>
#include <QPointer>

namespace menu {

// Holds the tap target whose context menu is open, or none. Setting it
// signals only when it changes.
class OwnerNotifier : public QObject {
    Q_OBJECT

public:
    QObject* value() const { return value_.data(); }
    void setValue(QObject* value)
    {
        if (value_ == value) return;
        value_ = value;
        emit changed();
    }

signals:
    void changed();

private:
    QPointer<QObject> value_;
};

// The process-wide owner of the open context menu.
OwnerNotifier& menuOwner();

}  // namespace menu
