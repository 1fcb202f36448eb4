#pragma once

// The parts the plug-in dialogs are made of: the header row, the capability
// chip, the permission row, the frame of a field, the red text button and
// the section label.

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/motion.h"
#include "ui/press_scale.h"
#include "ui/state_fill.h"
#include "ui/tap.h"

class IconBtn;

namespace plugin {
struct PluginManifest;
}

namespace plugin_ui {

class PluginIcon;

// Icon, name with the version badge and the extra badges, the author (else
// the id) below, and a small close button at the right.
class PluginDialogHeader : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIcon = 48;
    static constexpr int kGap = 14;
    static constexpr int kBadgeGap = 8;

    PluginDialogHeader(const plugin::PluginManifest& manifest, const QString& folder, std::function<void()> close,
                       QList<QWidget*> badges = {}, QWidget* parent = nullptr);

    const QString& name() const { return name_; }
    const QString& subtitle() const { return subtitle_; }
    PluginIcon* icon() const { return icon_; }
    IconBtn* closeButton() const { return close_; }
    // The version badge first when there is one, then the extra badges.
    const QList<QWidget*>& badges() const { return badges_; }
    // Where the name is drawn.
    QRectF nameRect() const { return nameRect_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();

    QString name_;
    QString subtitle_;
    PluginIcon* icon_;
    IconBtn* close_;
    QList<QWidget*> badges_;
    QRectF nameRect_;
};

// A pill with the label, after the icon when one is given.
class InfoChip : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 28;

    InfoChip(QString label, std::optional<QString> icon = std::nullopt, QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    const std::optional<QString>& icon() const { return icon_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    std::optional<QString> icon_;
};

// The icon in a circle; beside it the title (with a plain badge when given)
// and the detail below; the switch, when given, at the right end.
class PermRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDisc = 36;

    struct Spec {
        QString icon;
        QString title;
        QString detail;
        std::optional<QString> badge = std::nullopt;
        std::optional<QColor> iconColor = std::nullopt;
    };

    explicit PermRow(Spec spec, QWidget* trailing = nullptr, QWidget* parent = nullptr);

    const Spec& spec() const { return spec_; }
    QWidget* trailing() const { return trailing_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double textLeft() const;
    double textWidth(int width) const;

    Spec spec_;
    QWidget* badge_ = nullptr;
    QWidget* trailing_;
};

// The rounded box around a field's row, lighter while the field has the
// focus; a click anywhere on it gives the field the focus.
class FieldShell : public QWidget {
    Q_OBJECT

public:
    static constexpr int kInset = 14;

    FieldShell(QWidget* focusTarget, QWidget* row, int height, QWidget* parent = nullptr);

    QWidget* row() const { return row_; }
    // The fill drawn now.
    QColor fill() const { return fill_.value(); }
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> focusTarget_;
    QWidget* row_;
    int height_;
    motion::AnimatedValue<QColor> fill_;
};

// A 48 px button with the trash icon and the label in red, a faint red fill
// while hovered, shrinking a little while pressed.
class DangerTextBtn : public Tap {
    Q_OBJECT

public:
    static constexpr int kHeight = 48;
    static constexpr int kInset = 14;

    DangerTextBtn(QString label, std::function<void()> onTap, QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    QColor currentFill() const { return fill_.value(); }
    double currentScale() const { return scale_.value(); }
    QSize sizeHint() const override;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    QString label_;
    StateFill fill_;
    PressScale scale_;
};

// A section's heading: 13 px.
class SectionLabel : public QWidget {
    Q_OBJECT

public:
    explicit SectionLabel(QString text, QWidget* parent = nullptr);
    const QString& text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

SectionLabel* sectionLabel(const QString& text, QWidget* parent = nullptr);

}  // namespace plugin_ui
