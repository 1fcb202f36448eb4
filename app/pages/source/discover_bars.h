#pragma once

// The discover page's bars above its sections: the strip of category cards
// over the browse record's tabs, the rows of filter chips, and the panel of
// the last chip that has sub-groups.

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "music/models.h"

class CategoryCards;
class CategoryChip;
class CategoryPanel;

class DiscoverBars : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTopGap = 32;
    static constexpr int kFirstRowGap = 16;
    static constexpr int kRowGap = 8;
    static constexpr int kChipGap = 8;
    static constexpr int kPanelGap = 16;

    struct Actions {
        // Called with the page of the tab or chip picked.
        std::function<void(const QString&)> onTab;
        std::function<void(const QString&)> onChip;
        std::function<void(bool)> onExpand;
        std::function<void(bool)> onPanel;
    };

    struct Options {
        // The page of the tab the source marked selected last.
        QString currentTab;
        // The category being loaded, when one is.
        std::optional<QString> pending;
        bool tabsExpanded = false;
        bool panelOpen = false;
        // Where the strip of the bars before these was scrolled (-1: none);
        // the strip starts there and slides to its selection.
        int stripOffset = -1;
    };

    DiscoverBars(QList<Choice> tabs, QList<QList<Choice>> filters, Options options, Actions actions,
                 QWidget* parent = nullptr);

    // The index of the tab shown selected: the one of the pending page while
    // a category loads, else the first flagged selected, else the one of the
    // current tab's page; -1 for none.
    static int selectedTab(const QList<Choice>& tabs, const QString& currentTab,
                           const std::optional<QString>& pending = std::nullopt);
    // Whether a choice is on: its page is the pending one while a category
    // loads, else its own flag.
    static bool isOn(const Choice& choice, const std::optional<QString>& pending);
    // The last choice over all rows that has groups, or null.
    static const Choice* groupedChoice(const QList<QList<Choice>>& filters);

    CategoryCards* cards() const { return cards_; }
    const QList<CategoryChip*>& chips() const { return chips_; }
    // Null while the panel is not shown.
    CategoryPanel* panel() const { return panel_; }
    bool panelShown() const { return panel_ != nullptr; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildChips();
    void setPanelOpen(bool open);
    // Places the parts for the width (when asked) and returns the height.
    int layoutFor(int width, bool place) const;
    void relayout();

    QList<Choice> tabs_;
    QList<QList<Choice>> filters_;
    std::optional<QString> pending_;
    bool panelOpen_;
    Actions actions_;
    CategoryCards* cards_ = nullptr;
    QList<CategoryChip*> chips_;
    // The row of each chip.
    QList<int> chipRows_;
    CategoryPanel* panel_ = nullptr;
};
