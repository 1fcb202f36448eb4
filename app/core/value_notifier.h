/*
 * Three holders of one value each, alike but for the type, whose setValue() emits changed() only
 * when the new value differs. The value is stored before the signal, so a directly connected slot
 * reads the new one from value(), and setting the same value again from that slot returns at once
 * instead of recursing.
 */
#pragma once

#include <QObject>

// A single value that views listen to directly, without the application
// state's notification. Setting it signals only when the value changes.
class DoubleNotifier : public QObject {
    Q_OBJECT

public:
    explicit DoubleNotifier(double value = 0.0, QObject* parent = nullptr) : QObject(parent), value_(value) {}
    double value() const { return value_; }
    void setValue(double value)
    {
        // NaN equals nothing, itself included, so setting it signals every time; 0.0 and -0.0
        // compare equal, so that change is silent.
        if (value == value_) return;
        value_ = value;
        emit changed(value_);
    }

signals:
    void changed(double value);

private:
    double value_;
};

class IntNotifier : public QObject {
    Q_OBJECT

public:
    explicit IntNotifier(qint64 value = 0, QObject* parent = nullptr) : QObject(parent), value_(value) {}
    qint64 value() const { return value_; }
    void setValue(qint64 value)
    {
        if (value == value_) return;
        value_ = value;
        emit changed(value_);
    }

signals:
    void changed(qint64 value);

private:
    qint64 value_;
};

class BoolNotifier : public QObject {
    Q_OBJECT

public:
    explicit BoolNotifier(bool value = false, QObject* parent = nullptr) : QObject(parent), value_(value) {}
    bool value() const { return value_; }
    void setValue(bool value)
    {
        if (value == value_) return;
        value_ = value;
        emit changed(value_);
    }

signals:
    void changed(bool value);

private:
    bool value_;
};
