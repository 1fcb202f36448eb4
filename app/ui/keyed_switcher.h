#pragma once

// The animated switcher of painted content: each content carries a key, and
// showing a new key sends the current content out (it animates back from
// wherever it stands) while the new one comes in. Every entry keeps its key,
// its painter and its own animation value, so quick changes overlap the way
// they would in one continuous motion. The widget form is KeyedWidgetSwitcher.
//
// The transition maps an entry's curved value t (0 hidden, 1 shown) to how it
// is drawn; the incoming entry follows the `in` curve, outgoing ones run
// backwards along the `out` curve. Frames come from the owner's window
// ticker, so the injected clock steps them.

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <functional>

#include "ui/motion.h"

class QPainter;

namespace motion {

// How an entry is drawn: its opacity, its offset from its place and its scale
// about the centre of the content's rectangle.
struct SwitchLook {
    double opacity = 1.0;
    QPointF offset;
    double scale = 1.0;
};

// The look of an entry at its curved value t; current is true for the newest
// entry (coming in or shown) and false for those on their way out.
using SwitchTransition = std::function<SwitchLook(double t, bool current, QSizeF size)>;

namespace switch_transition {

// Fades with t; nothing moves.
SwitchTransition fade();
// Fades and scales with t about the centre.
SwitchTransition fadeScale();
// Fades while sliding: the current entry comes in from the offset `from` to
// its place; outgoing entries leave towards -from when mirrored (a page that
// slides in from the right pushes the old one out to the left), else towards
// from.
SwitchTransition fadeSlide(QPointF from, bool mirrored = true);
// fadeSlide with the offset a share of the content's size (a tab body that
// comes up from 1.5 % of its height below: {0, 0.015}).
SwitchTransition fadeSlideShare(QPointF shareOfSize, bool mirrored = false);

}  // namespace switch_transition

struct SwitchOptions {
    // The time of a whole way in.
    int durationMs = 0;
    // The time of a whole way out; below 0: durationMs.
    int reverseDurationMs = -1;
    // The curve of the entry coming in, and the one outgoing entries run
    // backwards along.
    Curve in = Curve::linear();
    Curve out = Curve::linear();
    SwitchTransition transition = switch_transition::fade();
};

class KeyedSwitcher {
public:
    using Painter = std::function<void(QPainter& painter, const QRectF& rect)>;

    // What one entry shows now (for the widget form and for tests).
    struct Shown {
        QString key;
        bool current = false;
        // The curved value and the look it gives.
        double value = 0;
        SwitchLook look;
    };

    // The owner's window ticker drives the frames; onChange runs after each
    // frame and change (by default the owner repaints).
    KeyedSwitcher(QWidget* owner, SwitchOptions options, std::function<void()> onChange = {});
    ~KeyedSwitcher();
    KeyedSwitcher(const KeyedSwitcher&) = delete;
    KeyedSwitcher& operator=(const KeyedSwitcher&) = delete;

    // Shows the painter under the key. A new key starts the switch, or jumps
    // to it when animate is off or nothing was shown yet (then every other
    // entry goes at once); the current key only takes the new painter.
    void show(const QString& key, Painter painter, bool animate = true);
    // Drops every entry.
    void clear();

    // New options apply to the next switch; a new transition also to the
    // entries on their way now (a page host turns the direction at once).
    void setOptions(SwitchOptions options);
    void setTransition(SwitchTransition transition);
    const SwitchOptions& options() const { return options_; }

    // Paints the entries in the rectangle, the oldest first.
    void paint(QPainter& painter, const QRectF& rect) const;

    bool isEmpty() const { return entries_.isEmpty(); }
    int entryCount() const { return int(entries_.size()); }
    QString currentKey() const;
    // The current entry's curved value: 1 once it stands alone, 0 with none.
    double currentValue() const;
    // An entry still moves.
    bool running() const { return listenId_ != 0; }
    QList<Shown> shown(QSizeF size) const;

private:
    struct Entry {
        QString key;
        Painter painter;
        double raw = 0;
        double from = 0;
        double target = 0;
        qint64 startMs = 0;
        int durationMs = 0;
        bool moving = false;
    };

    void moveTo(Entry& entry, double target, int wholeMs, qint64 now);
    void frame(qint64 now);
    void listen();
    void unlisten();
    void changed();
    double curved(const Entry& entry, bool current) const;

    QPointer<QWidget> owner_;
    SwitchOptions options_;
    std::function<void()> onChange_;
    QList<Entry> entries_;
    QPointer<Ticker> ticker_;
    int listenId_ = 0;
};

}  // namespace motion
