#pragma once

// The tab row of the library and result pages: 20 px labels with optional
// counts after them, the selected one bright. Underlined, the row takes the
// full width with a hairline along its bottom and a bar under the selected
// tab; otherwise it is as wide as its tabs.

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/motion.h"
#include "ui/state_fill.h"
#include "ui/tap.h"

struct LineTabSpec {
    QString label;
    std::optional<QString> count;
    bool operator==(const LineTabSpec&) const = default;
};

// One tab of LineTabs.
class LineTab : public Tap {
    Q_OBJECT

public:
    static constexpr double kCountGap = 6;
    static constexpr int kLabelRow = 28;
    static constexpr int kBarGap = 6;
    static constexpr int kBar = 2;

    LineTab(LineTabSpec spec, bool selected, bool underlined, QWidget* parent);

    const LineTabSpec& spec() const { return spec_; }
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    QColor labelColor() const { return color_.value(); }
    double barOpacity() const { return bar_.value(); }

    QSize sizeHint() const override;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    LineTabSpec spec_;
    bool selected_;
    bool underlined_;
    StateFill color_;
    motion::AnimatedValue<double> bar_;
};

class LineTabs : public QWidget {
    Q_OBJECT

public:
    static constexpr double kGap = 28;

    LineTabs(QList<LineTabSpec> tabs, int selected, std::function<void(int)> onSelect, double gap = kGap,
             bool underlined = false, QWidget* parent = nullptr);

    void setTabs(QList<LineTabSpec> tabs);
    void setSelected(int selected);
    int selected() const { return selected_; }
    bool underlined() const { return underlined_; }
    const QList<LineTab*>& tabs() const { return tabs_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void layoutTabs();

    QList<LineTabSpec> specs_;
    int selected_;
    std::function<void(int)> onSelect_;
    double gap_;
    bool underlined_;
    QList<LineTab*> tabs_;
};
