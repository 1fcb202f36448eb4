#pragma once

// A card of the profile's statistics row: a rounded fill with painted
// content. A card with a tap action rises by a few pixels and casts a shadow
// while the pointer is over it; one without stays still. The widget is
// larger than the card by kPad on every side, room for the rise and the
// shadow; the row places it by its card rectangle.

#include <QColor>
#include <functional>

#include "ui/motion.h"
#include "ui/tap.h"

namespace profile {

// The label at the top of the box and, at its bottom, the value in large
// type followed by the unit.
void _big(QPainter& painter, const QRectF& box, const QString& label, qint64 value, const QString& unit);

class StatCard : public Tap {
    Q_OBJECT

public:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 150;
    static constexpr int kPad = 16;
    static constexpr double kInset = 20;
    static constexpr double kLift = 4;

    // Paints the content into the card's inner box (the card less its inset).
    using Content = std::function<void(QPainter& painter, const QRectF& inner)>;

    StatCard(QColor fill, Content content, std::function<void()> onTap, QWidget* parent = nullptr);

    void setContent(Content content);

    bool tappable() const { return tappable_; }
    QColor fill() const { return fill_; }
    // 0 at rest, 1 risen under the pointer.
    double lift() const { return lift_.value(); }
    // The card in the widget's coordinates, where it rests.
    QRectF cardRect() const;
    // Places the widget so that its resting card covers the rectangle.
    void placeCard(const QRect& card);

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    QColor fill_;
    Content content_;
    bool tappable_;
    motion::AnimatedValue<double> lift_;
};

}  // namespace profile
