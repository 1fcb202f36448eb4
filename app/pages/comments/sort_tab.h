#pragma once

// A sort choice in the comments header: a bold label, full white when
// active, brighter while hovered.

#include "ui/state_fill.h"
#include "ui/tap.h"

namespace comments {

class SortTab : public Tap {
    Q_OBJECT

public:
    static constexpr double kFont = 14;

    SortTab(QString label, bool active, std::function<void()> onTap, QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    bool active() const { return active_; }
    void setActive(bool active);
    QColor labelColor() const { return color_.value(); }

    QSize sizeHint() const override;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    QString label_;
    bool active_;
    StateFill color_;
};

}  // namespace comments
