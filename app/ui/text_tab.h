#pragma once

// One tab of TextTabs: its label over an underline that shows when selected.

#include "ui/motion.h"
#include "ui/tap.h"

class TextTab : public Tap {
    Q_OBJECT

public:
    static constexpr int kColorMs = 120;
    static constexpr int kUnderlineMs = 150;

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
    QColor targetColor() const;

    QString label_;
    bool selected_;
    motion::AnimatedValue<QColor> color_;
    motion::AnimatedValue<double> underline_;
};
