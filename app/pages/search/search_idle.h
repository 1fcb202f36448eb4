#pragma once

// The search page's body while the field is empty: the recent queries as
// tags, the recently opened results in two columns, and the source's hot
// searches (tags while there is history, else a numbered list in two
// columns). It reads the history from the state on every change and asks
// the source for its hot searches each time (the data layer answers from
// its cache when it can).

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>

#include "music/models.h"
#include "state/search_hit.h"
#include "ui/cover.h"
#include "ui/state_fill.h"
#include "ui/tap.h"

class AppState;
class QScrollArea;
class StateBinding;
class UiBadge;

namespace search_idle {

// A heading row: the title and, when given, a link at its right end.
class Title : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 28;

    Title(QString title, std::optional<QString> link = std::nullopt, std::function<void()> onLink = {},
          QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    // The link, or null.
    Tap* link() const { return link_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString title_;
    Tap* link_ = nullptr;
};

// One recent result: its picture, title and sub line, its kind's badge and,
// while hovered, the remove button.
class HitRow : public Tap {
    Q_OBJECT

public:
    static constexpr int kHeight = 60;
    static constexpr int kMargin = 4;
    static constexpr double kInset = 8;
    static constexpr double kPicture = 44;
    static constexpr double kGap = 12;
    static constexpr double kRemove = 16;

    HitRow(AppState& app, SearchHit hit, std::optional<QString> kindLabel, QWidget* parent = nullptr);

    const SearchHit& hit() const { return hit_; }
    // The kind's badge, or null.
    UiBadge* badge() const { return badge_; }
    Tap* removeButton() const { return remove_; }
    QColor fill() const { return fill_.value(); }

    QSize sizeHint() const override;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void open();

    AppState& app_;
    SearchHit hit_;
    CoverArt cover_;
    StateFill fill_;
    UiBadge* badge_ = nullptr;
    Tap* remove_;
};

// One hot search: its rank (the first three bright), the word and its hint.
class HotRow : public Tap {
    Q_OBJECT

public:
    static constexpr int kHeight = 56;
    static constexpr int kMargin = 4;
    static constexpr double kInset = 8;
    static constexpr double kRankBox = 36;
    static constexpr double kRankGap = 4;

    HotRow(int index, HotSearch hot, std::function<void()> onTap, QWidget* parent = nullptr);

    int rank() const { return index_ + 1; }
    const HotSearch& hot() const { return hot_; }
    QColor rankColor() const;

    QSize sizeHint() const override;

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    int index_;
    HotSearch hot_;
    StateFill fill_;
};

// The kind's label: songs, albums, artists or playlists; none for others.
std::optional<QString> kindLabel(const QString& kind);

}  // namespace search_idle

class SearchIdle : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTop = 40;
    static constexpr int kBottom = 200;
    static constexpr int kSide = 40;
    static constexpr int kMaxHot = 10;

    SearchIdle(AppState& app, QString source, std::function<void(const QString&)> onWord, QWidget* parent = nullptr);
    ~SearchIdle() override;

    const QString& source() const { return source_; }
    // The hot searches last received.
    const QList<HotSearch>& hot() const { return hot_; }
    // How many times the hot searches were asked.
    int hotRequests() const { return hotRequests_; }
    QScrollArea* scroll() const { return scroll_; }
    // The column shown now (made anew on every change).
    QWidget* content() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void build();
    QCoro::Task<void> loadHot();

    QWidget* tagsView(const QStringList& words);
    QWidget* columnsView(const QList<QWidget*>& items);
    QWidget* hitsView(const QList<SearchHit>& hits);
    QWidget* hotListView(const QList<HotSearch>& hot);

    AppState& app_;
    QString source_;
    std::function<void(const QString&)> onWord_;
    QList<HotSearch> hot_;
    int hotRequests_ = 0;
    QScrollArea* scroll_;
    StateBinding* binding_;
};
