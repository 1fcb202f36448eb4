#pragma once

// The cover flow: one tab of the current source's library (songs, albums,
// playlists or artists) as a row of covers in perspective on a black stage
// washed with the selected cover's colour, the tab pills above and the
// caption of the selected cover below. The arrow keys, the wheel, a drag or
// a click on a side cover move along the row, Enter opens the selected
// item's page, a double click or the hover play button plays it, Escape
// goes back. The host makes a new page for every route and source.

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <optional>

#include "l10n/app_locale.h"
#include "pages/coverflow/item.h"
#include "pages/coverflow/page_wash.h"
#include "pages/coverflow/stage_metrics.h"
#include "pages/library/shelf_drag.h"
#include "pages/page_route.h"
#include "ui/motion.h"

class AppState;
class CoverPill;
class CoverTone;
class StateBinding;

namespace coverflow {

class CoverStage;
class StageFloor;

}  // namespace coverflow

class CoverflowPage : public QWidget {
    Q_OBJECT

public:
    // Height of the drag strip and the pills' top and gap.
    static constexpr int kStripHeight = 80;
    static constexpr int kPillsTop = 28;
    static constexpr int kPillGap = 8;
    // The empty message's side margins and its place above the middle.
    static constexpr int kEmptyInset = 40;
    static constexpr double kEmptyAlign = -0.04;
    // The share of a release's travel in one second that a fling adds.
    static constexpr double kFling = 0.15;

    CoverflowPage(AppState& app, const Route& route, QWidget* parent = nullptr);
    ~CoverflowPage() override;

    // The window drag strip along the top (the shell makes it).
    void setDragStrip(QWidget* strip);

    // The settled index, the tab, the fractional position shown now.
    int index() const { return index_; }
    int tab() const { return tab_; }
    double position() const { return move_.value(); }
    bool settled() const { return !drag_ && !move_.running(); }
    int direction() const { return direction_; }
    std::optional<double> dragPosition() const;
    // The items of the current tab and the current one.
    const QList<coverflow::Item>& items() const { return items_; }
    const coverflow::Item* current() const;
    const coverflow::StageMetrics& metrics() const { return metrics_; }

    coverflow::CoverStage* stage() const { return stage_; }
    coverflow::StageFloor* floor() const { return floor_; }
    const QList<CoverPill*>& pills() const { return pills_; }
    // The empty message (or the loading text) shown, if any.
    QWidget* emptyView() const { return empty_; }
    QWidget* dragStrip() const { return strip_; }
    const CoverTone& tone() const { return *tone_; }

    // Moves to the item (clamped) with the spring.
    void _goTo(int i);
    void _selectTab(int i);
    // The image address shown for an item: an artist without a picture of
    // its own takes the one of its page when the source has it.
    QString _coverOf(const coverflow::Item& item);
    // How often the artist lookups asked the source.
    int artistLookups() const { return artistLookups_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    const QList<coverflow::Item>& _itemsFor();
    int _start(const QList<coverflow::Item>& items) const;
    void _open(const coverflow::Item& item);
    QWidget* _emptyMessage();
    void refresh();
    void layoutParts();
    void updateWash();
    void syncPills();
    void syncEmpty(bool show);
    void syncCaption(bool animate);
    void lookUpArtist(QString key, QString artistId);
    QCoro::Task<void> fetchArtist(QString key, QString sourceId, QString artistId);

    AppState& app_;
    QString tabName_;
    int index_ = 0;
    int tab_ = -1;
    int direction_ = 0;
    bool ready_ = false;
    std::optional<QString> lastKey_;
    std::optional<library::ShelfDrag> drag_;
    motion::AnimatedValue<double> move_;
    coverflow::StageMetrics metrics_;
    // The items and what they were built from.
    QList<coverflow::Item> items_;
    int itemsTab_ = -1;
    const void* itemsList_ = nullptr;
    bool itemsBuilt_ = false;
    std::optional<l10n::Locale> itemsLocale_;
    // Artist pictures found by page lookups, and lookups under way.
    QHash<QString, QString> artistCovers_;
    QSet<QString> artistLookupsRunning_;
    int artistLookups_ = 0;
    QString captionKey_;
    QString emptyKey_;

    CoverTone* tone_;
    coverflow::PageWash wash_;
    coverflow::CoverStage* stage_;
    coverflow::StageFloor* floor_;
    QWidget* empty_ = nullptr;
    QPointer<QWidget> strip_;
    QList<CoverPill*> pills_;
    StateBinding* binding_;
};
