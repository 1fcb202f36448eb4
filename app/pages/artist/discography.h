#pragma once

// The discography: one tab per non-empty group (its title and, smaller, its
// number of releases), the pager at the right of the tab row when the
// selected tab has more than six releases, and below the selected tab's
// releases in one row of six cards' width. Each tab keeps its own
// horizontal position in the page's state; changing tabs cross-fades the row.

#include <QList>
#include <QMap>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <functional>

#include "pages/artist/artist_data.h"
#include "ui/motion.h"
#include "ui/state_fill.h"
#include "ui/tap.h"

class AppState;
class IconBtn;
class KeyedWidgetSwitcher;

namespace artist {

class DiscCard;

// One tab: the title and the count, in the selected, hovered or idle colour.
class DiscTab : public Tap {
    Q_OBJECT

public:
    DiscTab(QString title, int count, std::function<void()> onTap, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool selected() const { return selected_; }
    const QString& title() const { return title_; }
    QColor titleColor() const { return color_.value(); }
    QSize sizeHint() const override;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    QString title_;
    int count_;
    bool selected_ = false;
    StateFill color_;
};

// The releases of one tab in a row that scrolls sideways when they are more
// than six. Its position is kept in `offset` as it changes.
class DiscRow : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kGap = 20;
    static constexpr int kPerPage = 6;

    DiscRow(AppState& app, const QList<ArtistDisc>& discs, int* offset, QWidget* parent = nullptr);

    const QList<DiscCard*>& cards() const { return cards_; }
    // The side of a card at the row's width: six cards and five gaps fill it.
    static double cardSide(double width);
    int offset() const;
    int maxOffset() const;
    bool scrolls() const { return cards_.size() > kPerPage; }
    // Moves by one page (+1 next, -1 previous) over 420 ms.
    void _page(int direction);
    bool animating() const { return scroll_.running(); }
    // The row is on its way out: its position is no longer the tab's.
    void release() { released_ = true; }

signals:
    void positionChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QWidget* strip_;
    QList<DiscCard*> cards_;
    int* offset_;
    void restore();

    bool restored_ = false;
    bool released_ = false;
    motion::AnimatedValue<double> scroll_;
};

// The previous and next page buttons of the selected tab's row.
class DiscPager : public QWidget {
    Q_OBJECT

public:
    static constexpr int kGap = 4;

    explicit DiscPager(QWidget* parent = nullptr);

    // Follows another row (or none).
    void setRow(DiscRow* row);
    DiscRow* row() const { return row_; }
    IconBtn* previousButton() const { return previous_; }
    IconBtn* nextButton() const { return next_; }
    QSize sizeHint() const override;

private:
    void _tick();

    QPointer<DiscRow> row_;
    QMetaObject::Connection watch_;
    IconBtn* previous_;
    IconBtn* next_;
};

class Discography : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTabHeight = 28;
    static constexpr int kTabGap = 28;
    static constexpr int kRowGap = 20;

    // `tab` and `offsets` live in the page's state.
    Discography(AppState& app, const QList<QPair<QString, QList<ArtistDisc>>>& groups, int* tab,
                QMap<int, int>* offsets, QWidget* parent = nullptr);

    // Whether any group has a release.
    static bool shows(const QList<QPair<QString, QList<ArtistDisc>>>& groups);

    const QList<DiscTab*>& tabs() const { return tabs_; }
    int selected() const;
    void select(int index);
    DiscRow* row() const { return row_; }
    // Null while the selected tab has six releases or fewer.
    DiscPager* pager() const { return pager_->isVisible() ? pager_ : nullptr; }

    int heightFor(int width) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showRow(bool animate);
    void place();
    // The stored position of a tab, made on first use.
    int* _disc(int index);

    AppState& app_;
    QList<QList<ArtistDisc>> lists_;
    int* tab_;
    QMap<int, int>* offsets_;
    QList<DiscTab*> tabs_;
    DiscPager* pager_;
    KeyedWidgetSwitcher* switcher_;
    QPointer<DiscRow> row_;
};

}  // namespace artist
