#pragma once

// The panel under a discover chip that has sub-groups: one row per group,
// its title on the left and its options as tags that wrap.

#include <QList>
#include <QWidget>
#include <functional>

#include "music/models.h"

class UiTag;

class CategoryPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kInset = 24;
    static constexpr int kBottomInset = 4;
    static constexpr int kTitleWidth = 72;
    static constexpr int kTitleHeight = 28;
    static constexpr int kRowGap = 20;
    static constexpr int kTagGap = 8;

    CategoryPanel(QList<ChoiceGroup> groups, std::function<bool(const Choice&)> isOn,
                  std::function<void(const Choice&)> onPick, QWidget* parent = nullptr);

    const QList<ChoiceGroup>& groups() const { return groups_; }
    // The tags of each group, in order.
    const QList<QList<UiTag*>>& tags() const { return tags_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the tags for the width (when given) and returns the height.
    int layoutFor(int width, bool place) const;

    QList<ChoiceGroup> groups_;
    QList<QList<UiTag*>> tags_;
};
