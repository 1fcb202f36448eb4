/*
 * Runs keyed switches over a list of entries, oldest first, whose last one is current. show()
 * sends the last entry towards 0 and appends a new one heading for 1; the ticker then calls
 * frame(), which moves each raw progress linearly and drops entries that are fully out. Curves and
 * the transition are applied when the state is read, in shown(), which paint() uses. The ticker is
 * listened to while something moves, and running() reports just that.
 */
#include "ui/keyed_switcher.h"

#include <QPainter>
#include <cmath>

namespace motion {

namespace switch_transition {

SwitchTransition fade()
{
    return [](double t, bool, QSizeF) { return SwitchLook{std::clamp(t, 0.0, 1.0), {}, 1.0}; };
}

SwitchTransition fadeScale()
{
    // Opacity is capped at 1 but scale is not, so a curve that overshoots to 1.1 enlarges the
    // content by a tenth at full opacity.
    return [](double t, bool, QSizeF) { return SwitchLook{std::clamp(t, 0.0, 1.0), {}, std::max(0.0, t)}; };
}

SwitchTransition fadeSlide(QPointF from, bool mirrored)
{
    return [from, mirrored](double t, bool current, QSizeF) {
        // With from (40, 0) and mirrored set, t = 0.25 puts the incoming entry at +30 and an
        // outgoing one at -30; unmirrored, both are at +30.
        const double sign = current || !mirrored ? 1.0 : -1.0;
        return SwitchLook{std::clamp(t, 0.0, 1.0), from * (sign * (1.0 - t)), 1.0};
    };
}

SwitchTransition fadeSlideShare(QPointF shareOfSize, bool mirrored)
{
    return [shareOfSize, mirrored](double t, bool current, QSizeF size) {
        const double sign = current || !mirrored ? 1.0 : -1.0;
        // Worked out at each call, so the distance follows a resize during the switch: 0.015 of a
        // height of 800 is 12.
        const QPointF from(shareOfSize.x() * size.width(), shareOfSize.y() * size.height());
        return SwitchLook{std::clamp(t, 0.0, 1.0), from * (sign * (1.0 - t)), 1.0};
    };
}

}  // namespace switch_transition

KeyedSwitcher::KeyedSwitcher(QWidget* owner, SwitchOptions options, std::function<void()> onChange)
    : owner_(owner), options_(std::move(options)), onChange_(std::move(onChange))
{}

// The ticker's callback captures this, so it must be removed before the object goes.
KeyedSwitcher::~KeyedSwitcher() { unlisten(); }

void KeyedSwitcher::show(const QString& key, Painter painter, bool animate)
{
    // Compared with the current entry alone: the key of one still going out gets a fresh entry,
    // and two entries may then share a key.
    if (!entries_.isEmpty() && entries_.last().key == key) {
        entries_.last().painter = std::move(painter);
        changed();
        return;
    }
    Entry entry{key, std::move(painter)};
    if (entries_.isEmpty() || !animate || options_.durationMs <= 0) {
        entries_.clear();
        unlisten();
        // Progress starts at 0 by default, which would leave an entry that never animates hidden.
        entry.raw = 1.0;
        entries_ << std::move(entry);
        changed();
        return;
    }
    const qint64 now = clock().nowMs();
    const int outMs = options_.reverseDurationMs >= 0 ? options_.reverseDurationMs : options_.durationMs;
    // The current entry turns back from where it stands; older ones keep going out.
    moveTo(entries_.last(), 0.0, outMs, now);
    // Appended after the old entry is turned back, because last() means the new one from here on.
    entries_ << std::move(entry);
    moveTo(entries_.last(), 1.0, options_.durationMs, now);
    listen();
    changed();
}

void KeyedSwitcher::clear()
{
    entries_.clear();
    unlisten();
    changed();
}

void KeyedSwitcher::setOptions(SwitchOptions options)
{
    // Entries under way keep the duration moveTo() gave them, but curves and transition are read
    // at each draw and so change at once.
    options_ = std::move(options);
    changed();
}

void KeyedSwitcher::setTransition(SwitchTransition transition)
{
    options_.transition = std::move(transition);
    changed();
}

void KeyedSwitcher::moveTo(Entry& entry, double target, int wholeMs, qint64 now)
{
    // Starting from the present progress avoids a jump: an entry at 0.4 sent to 0 with a whole way
    // of 200 ms takes 80 ms.
    entry.from = entry.raw;
    entry.target = target;
    entry.startMs = now;
    // A part of the way takes that part of the time.
    entry.durationMs = int(std::lround(std::abs(target - entry.raw) * std::max(0, wholeMs)));
    entry.moving = entry.durationMs > 0;
    // Reached with no distance or no time to cover, such as an entry replaced before its first
    // frame. It stays at its target until frame() removes it.
    if (!entry.moving) entry.raw = target;
}

void KeyedSwitcher::frame(qint64 now)
{
    bool moving = false;
    for (Entry& entry : entries_) {
        if (!entry.moving) continue;
        // The clamp makes a late frame land exactly on the target. The division is sound because
        // moving implies a duration above 0.
        const double t = std::clamp(double(now - entry.startMs) / entry.durationMs, 0.0, 1.0);
        entry.raw = entry.from + (entry.target - entry.from) * t;
        entry.moving = t < 1.0;
        moving = moving || entry.moving;
    }
    // Entries that went all the way out leave; the current one always stays.
    for (qsizetype i = entries_.size() - 2; i >= 0; --i)
        if (!entries_[i].moving && entries_[i].raw <= 0.0) entries_.removeAt(i);
    if (!moving) unlisten();
    changed();
}

void KeyedSwitcher::listen()
{
    // One registration serves overlapping switches, so a switch begun during another does not
    // register again.
    if (listenId_ || !owner_) return;
    ticker_ = Ticker::of(owner_);
    listenId_ = ticker_->listen([this](qint64 now) { frame(now); });
}

void KeyedSwitcher::unlisten()
{
    if (listenId_ && ticker_) ticker_->unlisten(listenId_);
    listenId_ = 0;
}

void KeyedSwitcher::changed()
{
    if (onChange_)
        onChange_();
    else if (owner_)
        owner_->update();
}

double KeyedSwitcher::curved(const Entry& entry, bool current) const
{
    // Outgoing progress falls from 1 to 0, which is what runs the out curve backwards.
    return current ? options_.in(entry.raw) : options_.out(entry.raw);
}

QString KeyedSwitcher::currentKey() const { return entries_.isEmpty() ? QString() : entries_.last().key; }

double KeyedSwitcher::currentValue() const { return entries_.isEmpty() ? 0.0 : curved(entries_.last(), true); }

QList<KeyedSwitcher::Shown> KeyedSwitcher::shown(QSizeF size) const
{
    QList<Shown> result;
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        const bool current = i == entries_.size() - 1;
        const double value = curved(entries_[i], current);
        result << Shown{entries_[i].key, current, value, options_.transition(value, current, size)};
    }
    return result;
}

void KeyedSwitcher::paint(QPainter& painter, const QRectF& rect) const
{
    const QList<Shown> looks = shown(rect.size());
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        const SwitchLook& look = looks[i].look;
        // An entry may have no painter, as when a live widget draws itself; it still keeps its
        // timing.
        if (!entries_[i].painter || look.opacity <= 0.0 || look.scale <= 0.0) continue;
        painter.save();
        // Multiplied into the painter's own opacity, so a fade set by the caller still applies.
        painter.setOpacity(painter.opacity() * std::min(1.0, look.opacity));
        painter.translate(look.offset);
        // The offset is applied before the scale and so is not shrunk by it. At scale 0.5 a 100 by
        // 100 rectangle at the origin has its corner drawn at (25, 25).
        if (look.scale != 1.0) {
            painter.translate(rect.center());
            painter.scale(look.scale, look.scale);
            painter.translate(-rect.center());
        }
        entries_[i].painter(painter, rect);
        painter.restore();
    }
}

}  // namespace motion
