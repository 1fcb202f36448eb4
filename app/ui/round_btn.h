#pragma once

// The circular icon button of the pages: a translucent circle whose icon
// springs in whenever the icon or its active state changes. Active icons are
// drawn in the accent colour (the filled heart in its own red). The tap
// callback receives the button itself, so a caller can open a menu under it.

#include <QColor>
#include <QString>
#include <functional>

#include "ui/buttons.h"
#include "ui/motion.h"
#include "ui/press_scale.h"
#include "ui/state_fill.h"
#include "ui/tap.h"

class RoundBtn : public Tap {
    Q_OBJECT

public:
    static constexpr double kPressScale = 0.9;

    RoundBtn(QString icon, QString tooltip, bool active, bool onCover, double size,
             std::function<void(QWidget* self)> onTap, QWidget* parent = nullptr);

    // The size class of a requested size: l from 46, m above 34, else s.
    static BtnSize sizeClassOf(double size);
    // The icon colour for the icon and state.
    static QColor iconColorOf(const QString& icon, bool active);

    void setIcon(const QString& icon);
    void setActive(bool active);
    void setOnTap(std::function<void(QWidget* self)> onTap);

    const QString& icon() const { return icon_; }
    bool active() const { return active_; }
    BtnSize sizeClass() const { return sizeClass_; }
    double diameter() const { return buttons::dims(sizeClass_).height; }
    QColor iconColor() const { return iconColorOf(icon_, active_); }
    QColor fill() const { return fill_.value(); }
    double iconScale() const { return iconScale_.value(); }
    double faceScale() const { return press_.value(); }

    QSize sizeHint() const override;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    void enter();

    QString icon_;
    bool active_;
    BtnSize sizeClass_;
    std::function<void(QWidget*)> onTap_;
    StateFill fill_;
    motion::AnimatedValue<double> iconScale_;
    PressScale press_;
};
