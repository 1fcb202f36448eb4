#pragma once

// One panel of a context menu (the main panel or a submenu): an optional
// header, rows in groups separated by dividers, each row with its icon,
// label, submenu chevron or tick. Hovering a row with a submenu opens it
// beside the row; hovering another row closes it; leaving the panel changes
// nothing. Painted as one widget; it fades and grows in when it appears.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "ui/cover.h"
#include "ui/menu.h"
#include "ui/motion.h"

class MenuPanel : public QWidget {
    Q_OBJECT

public:
    // The panel's width: this, or as wide as its longest label needs, up to kMaxWidth.
    static constexpr double kWidth = 248;
    static constexpr double kMaxWidth = 400;
    static constexpr double kInset = 6;
    static constexpr double kRowHeight = 34;
    static constexpr double kRowMargin = 6;
    static constexpr double kRowInset = 10;
    static constexpr double kDividerMargin = 12;
    static constexpr double kDividerSpace = 4;
    // Room around the box for its shadow; presses there are outside the panel.
    static constexpr int kShadowRoom = 44;
    // A submenu sits this far right of and above its row's top-right corner.
    static constexpr QPoint kSubmenuOffset{10, -6};

    // A panel in the menu layer; a submenu names its parent panel.
    MenuPanel(const MenuSpec& spec, QWidget* layer, MenuPanel* parentPanel = nullptr);
    ~MenuPanel() override;

    QSize boxSize() const;
    double boxWidth() const { return width_; }
    // Puts the box's top-left corner at the point of the layer.
    void placeBox(QPoint topLeft);
    // The box in layer coordinates.
    QRect boxGeometry() const;

    int rowCount() const { return int(rows_.size()); }
    const MenuItem& item(int index) const { return rows_[size_t(index)].item; }
    // A row's box in layer coordinates (full panel width, 34 high).
    QRect rowGeometry(int index) const;
    int dividerCount() const { return int(dividers_.size()); }
    bool hasHeader() const { return header_; }
    std::optional<int> openIndex() const { return openIndex_; }
    std::optional<int> hoveredIndex() const { return hovered_; }
    MenuPanel* submenu() const { return submenu_; }
    MenuPanel* parentPanel() const { return parentPanel_; }
    double appear() const { return appear_.value(); }

    // Takes the extra groups and hidden ids and rebuilds.
    void setExtra(const MenuExtra& extra);
    // The groups of a submenu change (its entries loaded).
    void setGroups(const MenuGroups& groups);

signals:
    // The box changed its size (the layer places it again).
    void boxResized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Row {
        MenuItem item;
        double top = 0;  // in box coordinates
        std::unique_ptr<motion::AnimatedValue<double>> highlight;
    };
    // The loaded entries of a row's submenu; shared with the load in flight.
    struct Loaded {
        bool started = false;
        bool failed = false;
        std::optional<std::vector<MenuItem>> items;
    };

    void rebuild();
    static double widthFor(const std::vector<Row>& rows);
    double headerHeight() const;
    // The row under a point of this widget, counting the entry scale.
    std::optional<int> rowAt(QPointF widgetPos) const;
    QPointF boxOrigin() const { return QPointF(kShadowRoom, kShadowRoom); }
    void setHovered(std::optional<int> index);
    void setOpenIndex(std::optional<int> index);
    void syncHighlights();
    void syncSubmenu();
    void placeSubmenu();
    MenuGroups submenuContent(int index);
    void startLoad(int index, const std::shared_ptr<Loaded>& loaded);
    static QCoro::Task<void> awaitExtra(QPointer<MenuPanel> panel, MenuExtraResult extra);
    static QCoro::Task<void> awaitChildren(QPointer<MenuPanel> panel, int index, std::shared_ptr<Loaded> loaded,
                                           std::function<QCoro::Task<std::vector<MenuItem>>()> load);

    MenuSpec spec_;
    QWidget* layer_;
    QPointer<MenuPanel> parentPanel_;
    bool header_ = false;
    MenuGroups extraGroups_;
    QSet<QString> hidden_;
    std::vector<Row> rows_;
    std::vector<double> dividers_;  // top of each divider block, box coordinates
    double width_ = kWidth;
    double height_ = 2 * kInset;
    std::optional<int> hovered_;
    std::optional<int> pressed_;
    std::optional<int> openIndex_;
    int submenuIndex_ = -1;
    QPointer<MenuPanel> submenu_;
    QHash<int, std::shared_ptr<Loaded>> loaded_;
    std::optional<CoverArt> cover_;
    motion::AnimatedValue<double> appear_;
};
