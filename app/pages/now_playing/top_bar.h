#pragma once

// The pill tab bar of the now-playing view: Now Playing, Comments (when the
// track's source has comments), Queue and Similar (when it has similar
// tracks). A tap stores the tab in the state.

#include <QList>
#include <QWidget>

#include "pages/now_playing/np_tabs.h"

class AppState;
class CoverPill;
class StateBinding;

namespace now_playing {

class TopBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kGap = 8;

    explicit TopBar(AppState& app, QWidget* parent = nullptr);

    const QList<TabPill>& pills() const { return pills_; }
    CoverPill* pill(NpTab tab) const;
    QSize sizeHint() const override;

signals:
    // The pills shown changed (their row's width with them).
    void pillsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void relayout();

    AppState& app_;
    StateBinding* binding_;
    QList<TabPill> pills_;
    QList<CoverPill*> views_;
};

}  // namespace now_playing
