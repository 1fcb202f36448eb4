#pragma once

// The pill and circle buttons: Btn (icon and label) with its presets
// PlayPill and SoftPill, IconBtn (a circle with an icon) with its preset
// BackBtn. Colours come from one rule per kind, geometry from three size
// classes. A button reacts only when it is enabled (QWidget::setEnabled, also
// through a disabled parent) and has a tap action; a disabled one is drawn at
// 40 % opacity, still shows its tip and takes the clicks aimed at it.

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

#include "ui/motion.h"
#include "ui/press_scale.h"
#include "ui/state_fill.h"
#include "ui/tap.h"
#include "ui/tip.h"  // the Tap members need the full type

enum class BtnSize { l, m, s };
enum class BtnKind { primary, secondary, danger };

// The geometry of a size class.
struct BtnDims {
    double height;
    double inset;
    double icon;
    double gap;
    double font;
};

namespace buttons {

const BtnDims& dims(BtnSize size);

struct BtnColors {
    QColor fill;
    QColor foreground;
    QColor hover;
    QColor press;
    bool operator==(const BtnColors&) const = default;
};

// The colours of a kind: the light form only over a light cover (onCover and
// lightCover both on), else the dark form.
BtnColors _btnColors(BtnKind kind, bool onCover, bool lightCover);

// The size class of a play pill of the height: l from 46, m above 34, else s.
BtnSize playPillSize(double height);

}  // namespace buttons

// The state and face shared by the two button shapes.
class ButtonBase : public Tap {
    Q_OBJECT

public:
    void setOnTap(std::function<void()> onTap);
    // Enabled and with a tap action.
    bool active() const { return isEnabled() && bool(onTap_); }
    BtnSize sizeClass() const { return size_; }
    const buttons::BtnColors& colors() const { return colors_; }
    // The fill now drawn (it animates towards the state's colour).
    QColor currentFill() const { return fill_.value(); }
    double currentScale() const { return scale_.value(); }

protected:
    ButtonBase(BtnSize size, double pressScale, QWidget* parent);
    void setColors(const buttons::BtnColors& colors);
    void onStatesChanged() override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    // Applies the disabled opacity and the press scale about the face's centre.
    void beginFace(QPainter& painter, const QRectF& face) const;
    void sync();

    BtnSize size_;
    buttons::BtnColors colors_;

private:
    std::function<void()> onTap_;
    StateFill fill_;
    PressScale scale_;
};

class Btn : public ButtonBase {
    Q_OBJECT

public:
    // Paints a leading view in place of the icon, in a box of this width
    // (height: the size's icon size).
    struct Leading {
        double width = 0;
        std::function<void(QPainter&, const QRectF&)> paint;
    };

    explicit Btn(QString label, BtnSize size = BtnSize::m, BtnKind kind = BtnKind::secondary,
                 QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setIcon(std::optional<QString> icon);
    void setLeading(std::optional<Leading> leading);
    void setKind(BtnKind kind);
    void setOnCover(bool onCover);
    // The content row takes the full width (else its natural width, centred).
    void setExpand(bool expand);

    const QString& label() const { return label_; }
    const std::optional<QString>& icon() const { return icon_; }
    BtnKind kind() const { return kind_; }
    bool expand() const { return expand_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    double contentWidth() const;

    QString label_;
    std::optional<QString> icon_;
    std::optional<Leading> leading_;
    BtnKind kind_;
    bool onCover_ = false;
    bool expand_ = false;
};

class IconBtn : public ButtonBase {
    Q_OBJECT

public:
    static constexpr double kPressScale = 0.92;
    // "next" and "previous" move this far right and left so the triangle looks centred.
    static constexpr double kTriangleNudge = 1.5;

    explicit IconBtn(QString icon, BtnSize size = BtnSize::m, QWidget* parent = nullptr);

    void setIcon(const QString& icon);
    void setOnCover(bool onCover, bool lightCover = false);
    const QString& icon() const { return icon_; }

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    QString icon_;
    bool onCover_ = false;
    bool lightCover_ = false;
};

// The round back button: "chevron-left", size m, tooltip "Back".
class BackBtn : public IconBtn {
    Q_OBJECT

public:
    explicit BackBtn(std::function<void()> onTap, QWidget* parent = nullptr);
};

// The primary pill that plays: its size class follows the height; without a
// label it reads "Play"; without a tap action it is drawn disabled.
class PlayPill : public Btn {
    Q_OBJECT

public:
    PlayPill(std::optional<QString> label, QString icon, double height, std::function<void()> onTap,
             bool onCover = false, QWidget* parent = nullptr);
};

// The secondary pill with the shuffle icon, size m.
class SoftPill : public Btn {
    Q_OBJECT

public:
    SoftPill(QString label, std::function<void()> onTap, QWidget* parent = nullptr);
};
