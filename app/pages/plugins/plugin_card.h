#pragma once

// The frame every card of the Plugins tab's installed view shares: the icon,
// the title with its badges, the subtitle, an optional description and error
// above; below a divider, the status line, the card's own buttons, the
// Settings button and the More button that opens the card's menu.

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/menu.h"

class Btn;
class IconBtn;
class UiBadge;

namespace plugin_ui {

// The status line: its colour (grey when none), icon and text.
struct CardStatus {
    std::optional<QColor> color;
    QString icon;
    QString text;
    bool operator==(const CardStatus&) const = default;
};

// A badge after the title: plain, or filled with the accent colour.
struct CardBadge {
    QString text;
    bool accent = false;
    bool operator==(const CardBadge&) const = default;
};

// A small secondary button of the bottom bar.
struct CardAction {
    QString label;
    std::function<void()> onTap;
};

struct PluginCardContent {
    QString title;
    QString subtitle;
    // "" for none.
    QString description;
    QList<CardBadge> badges;
    // The title drawn grey.
    bool dimmed = false;
    std::optional<QString> error;
    CardStatus status;
    QList<CardAction> actions;
    // When set, the card shows a Settings button that runs it.
    std::function<void()> onSettings;
    // Builds the menu each time it opens.
    std::function<MenuSpec()> menu;
};

class PluginCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kInset = 20;
    static constexpr int kIcon = 48;
    static constexpr int kIconGap = 14;
    static constexpr int kBadgeGap = 8;
    static constexpr int kLineGap = 4;
    static constexpr int kDescriptionGap = 14;
    static constexpr int kErrorGap = 10;
    static constexpr int kBarHeight = 56;
    static constexpr int kBarInset = 16;
    static constexpr int kButtonGap = 8;
    static constexpr int kStatusIcon = 16;
    static constexpr int kStatusGap = 8;
    static constexpr int kDescriptionLines = 2;
    static constexpr int kErrorLines = 3;

    // The card takes the icon view as its child.
    explicit PluginCard(QWidget* icon, QWidget* parent = nullptr);

    void setContent(PluginCardContent content);
    const PluginCardContent& content() const { return content_; }

    QWidget* icon() const { return icon_; }
    const QList<UiBadge*>& badges() const { return badges_; }
    const QList<Btn*>& actionButtons() const { return actions_; }
    // Null while the card has no settings action.
    Btn* settingsButton() const;
    IconBtn* moreButton() const { return more_; }
    // Where the title, the status text and the divider are drawn.
    QRectF titleRect() const { return titleRect_; }
    QRectF statusRect() const;
    double dividerY() const;
    // The colour the status line is drawn in.
    QColor statusColor() const;
    // The description's and the error's lines as drawn at the card's width.
    QStringList descriptionLines() const;
    QStringList errorLines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();
    void openMenu();
    // The text column's left edge and width in the upper part.
    double textLeft() const;
    double textWidth(int width) const;
    double headHeight() const;

    PluginCardContent content_;
    QWidget* icon_;
    QList<UiBadge*> badges_;
    QList<Btn*> actions_;
    Btn* settings_;
    IconBtn* more_;
    QRectF titleRect_;
};

}  // namespace plugin_ui
