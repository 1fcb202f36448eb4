#pragma once

// The navigation rail: the fixed 72 px column at the window's left edge with
// the logo, the page buttons, the settings button and the source button.
// A drag strip fills it behind its buttons, so dragging any empty part of
// the rail drags the window. Each button lights up on the routes its table
// names and navigates through the state.

#include <QPointer>
#include <QWidget>

#include "pages/common/source_icon.h"
#include "ui/cover.h"
#include "ui/motion.h"
#include "ui/press_scale.h"
#include "ui/state_fill.h"
#include "ui/tap.h"

class AppState;
class DragWindow;
class StateBinding;

namespace shell {

// The logo tile: opens the project's page.
class LogoBtn : public Tap {
    Q_OBJECT

public:
    static constexpr double kSize = 40;
    static constexpr double kMark = 22;

    explicit LogoBtn(QWidget* parent = nullptr);
    double scale() const { return scale_.value(); }

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void onStatesChanged() override;

private:
    motion::AnimatedValue<double> scale_;
};

// _NavBtn: a 48 px tile with an icon; lit while active or hovered.
class NavBtn : public Tap {
    Q_OBJECT

public:
    static constexpr double kSize = 48;
    static constexpr double kIconSize = 24;

    NavBtn(QString icon, QWidget* parent = nullptr);

    const QString& icon() const { return icon_; }
    bool active() const { return active_; }
    void setState(const QString& label, bool active);
    QColor tileColor() const { return fill_.value(); }

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void onStatesChanged() override;

private:
    QString icon_;
    bool active_ = false;
    StateFill fill_;
    PressScale press_;
};

// _Avatar: the source's icon, or the account's picture with the source icon
// as a badge; opens the source switcher.
class Avatar : public Tap {
    Q_OBJECT

public:
    static constexpr double kFace = 40;
    static constexpr double kBadge = 16;
    static constexpr double kOverhang = 4;
    // The widget leaves room for the badge's overhang on every side, so the
    // face stays centred.
    static constexpr int kSide = int(kFace + 2 * kOverhang);

    explicit Avatar(QWidget* parent = nullptr);

    void setState(const SourceIconSpec& source, const QString& avatarUrl);
    const SourceIconSpec& source() const { return source_; }
    const QString& avatarUrl() const { return avatarUrl_; }
    QRectF face() const;

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void onStatesChanged() override;

private:
    SourceIconSpec source_;
    QString avatarUrl_;
    SourceIcon icon_;
    SourceIcon badge_;
    CoverArt picture_;
    StateFill veil_;
    PressScale press_;
};

}  // namespace shell

class Rail : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 72;

    explicit Rail(AppState& app, QWidget* parent = nullptr);

    shell::LogoBtn* logo() const { return logo_; }
    // The page buttons shown now, top to bottom, then settings.
    QList<shell::NavBtn*> buttons() const;
    shell::NavBtn* button(const QString& icon) const;
    shell::Avatar* avatar() const { return avatar_; }
    DragWindow* dragStrip() const { return strip_; }

    // The project page the logo opens.
    static QUrl projectPage();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void relayout();

    AppState& app_;
    DragWindow* strip_;
    shell::LogoBtn* logo_;
    shell::NavBtn* home_;
    shell::NavBtn* discover_;
    shell::NavBtn* library_;
    shell::NavBtn* search_;
    shell::NavBtn* settings_;
    shell::Avatar* avatar_;
    StateBinding* binding_;
};
