#pragma once

// A row of text tabs: each label is a tap target, the selected one is bright
// and underlined. A selection outside the labels underlines none.

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class TextTab;

class TextTabs : public QWidget {
    Q_OBJECT

public:
    static constexpr double kGap = 20;
    static constexpr int kUnderlineGap = 6;
    static constexpr int kUnderline = 2;

    TextTabs(QStringList labels, int selected, std::function<void(int)> onSelect, QWidget* parent = nullptr,
             double gap = kGap);

    const QStringList& labels() const { return labels_; }
    int selected() const { return selected_; }
    void setLabels(QStringList labels);
    void setSelected(int selected);
    void setOnSelect(std::function<void(int)> onSelect) { onSelect_ = std::move(onSelect); }

    // The tab targets in label order (for tests and accessibility).
    const QList<TextTab*>& tabs() const { return tabs_; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void layoutTabs();

    QStringList labels_;
    int selected_;
    std::function<void(int)> onSelect_;
    double gap_;
    QList<TextTab*> tabs_;
};
