/*
 * A tappable label whose colour and underline animate separately: a change of selection starts
 * both, hover moves only the colour, and painting reads their current values. The size asked for
 * doesn't depend on selection, so switching tabs moves no neighbour.
 */
#pragma once

// One tab of TextTabs: its label over an underline that shows when selected.

#include "ui/motion.h"
#include "ui/state_fill.h"
#include "ui/tap.h"

class TextTab : public Tap {
    Q_OBJECT

public:
    TextTab(QString label, bool selected, QWidget* parent);

    const QString& label() const { return label_; }
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    QColor labelColor() const { return color_.value(); }
    double underlineOpacity() const { return underline_.value(); }

    QSize sizeHint() const override;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    QString label_;
    bool selected_;
    StateFill color_;
    motion::AnimatedValue<double> underline_;
};
