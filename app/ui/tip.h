#pragma once

// Hover tips: a dark pill above a control, shown only inside a tip scope,
// after the pointer rested 600 ms (at once for an anchor with an x position).
// The wait runs on the animation clock, so tests step it like an animation.

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <optional>

#include "ui/clock_timer.h"
#include "ui/motion.h"

// Marks a view under which hover tips are shown (the shell marks the mini player).
class TipScope {
public:
    static void mark(QWidget* view, bool on = true);
    // Whether a marked view stands above the view (or is the view).
    static bool enabled(const QWidget* view);
};

// The pill: 30 px high, 14 px insets, 12 px bold text with tabular digits;
// translucent black without shadow over artwork. It fades in while rising
// 4 px (theme::tip) and ignores the pointer.
class TipPill : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 30;
    static constexpr int kInset = 14;
    // Room around the box for its shadow.
    static constexpr int kShadowRoom = 24;

    TipPill(QString text, bool onCover, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    bool onCover() const { return onCover_; }
    void setText(const QString& text);
    // The pill box's size (without the shadow room).
    QSize boxSize() const;
    double appear() const { return appear_.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    bool onCover_;
    motion::AnimatedValue<double> appear_;
};

// Shows a tip for an anchor widget: update() synchronises the wanted state.
class TipAnchor : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDelay{600};
    // The bottom centre of the tip sits this far above the anchor's top.
    static constexpr int kGap = 10;

    explicit TipAnchor(QWidget* anchor);
    ~TipAnchor() override;

    void update(const QString& text, bool show, bool onCover = false, std::optional<double> x = std::nullopt);

    bool tipShown() const { return tip_ != nullptr; }
    bool waiting() const { return timer_.isActive(); }
    TipPill* tip() const { return tip_; }

    // The wait before a tip shows (tests shorten it).
    static void setDelay(std::chrono::milliseconds delay);
    static std::chrono::milliseconds delay();

private:
    void sync();
    void showTip();
    void hideTip();
    void place(QWidget* entry);

    QPointer<QWidget> anchor_;
    QString text_;
    bool show_ = false;
    bool onCover_ = false;
    std::optional<double> x_;
    motion::ClockTimer timer_;
    QPointer<TipPill> tip_;
};
