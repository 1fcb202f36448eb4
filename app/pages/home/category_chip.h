#pragma once

// A filter chip of the discover page: a pill with a centred label, light
// when selected, a little brighter while hovered or while its panel shows.

#include <QString>
#include <functional>

#include "ui/press_scale.h"
#include "ui/state_fill.h"
#include "ui/tap.h"

class CategoryChip : public Tap {
    Q_OBJECT

public:
    static constexpr int kHeight = 36;
    static constexpr int kInset = 16;

    CategoryChip(QString label, std::function<void()> onTap, bool selected, bool open, QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    bool selected() const { return selected_; }
    bool open() const { return open_; }
    QColor fill() const { return fill_.value(); }
    QColor labelColor() const;
    double scale() const { return scale_.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    QString label_;
    bool selected_;
    bool open_;
    PressScale scale_;
    StateFill fill_;
};
