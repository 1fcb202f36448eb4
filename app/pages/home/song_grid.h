#pragma once

// A home section of style "songs": the section's tracks twelve to a page in
// three columns, with a play-all button and page arrows in the heading. The
// pages slide; a sideways wheel turns them too.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "music/models.h"
#include "state/data.h"
#include "ui/buttons.h"
#include "ui/motion.h"

class AppState;

class Head;

namespace home_sections {
class SongCell;
}

class SongGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPerPage = 12;
    static constexpr int kColumns = 3;
    static constexpr int kColumnGap = 32;
    static constexpr int kPagerGap = 16;
    static constexpr int kGridGap = 12;

    SongGrid(AppState& app, QString sourceId, Section section, QWidget* parent = nullptr);

    // Slides to the page; the page index follows when the slide ends.
    void _go(int page);

    const QString& sourceId() const { return sourceId_; }
    const Section& section() const { return section_; }
    const QList<data::Track>& tracks() const { return tracks_; }
    const QList<data::Track>& playable() const { return playable_; }

    int pages() const;
    // The stored page index and the page shown (the index clamped to the pages).
    int pageIndex() const { return page_; }
    int shownPage() const;
    int rows() const;
    // The grid's height below the heading: the first page's rows.
    int gridHeight() const { return rows() * kRowHeight; }
    // The slide's offset in page widths (2.5: half-way between pages 2 and 3).
    double slidePosition() const;

    Head* head() const { return head_; }
    Btn* playAllButton() const { return playAll_; }
    // The pager's buttons, null with a single page.
    IconBtn* previousButton() const { return prev_; }
    IconBtn* nextButton() const { return next_; }
    // The cells of a page in track order.
    QList<home_sections::SongCell*> cellsOf(int page) const;
    // Where a cell of a page sits (column, row) in that page.
    static QPoint cellPlace(int indexOnPage, int tracksOnPage);

    // Plays the section from the track, or toggles playback when it is current.
    void play(const data::Track& track);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    static constexpr int kRowHeight = 56;

    void layoutPages();
    void placeSlide();
    void settle();
    void syncPager();

    AppState& app_;
    QString sourceId_;
    Section section_;
    QList<data::Track> tracks_;
    QList<data::Track> playable_;
    int page_ = 0;
    Head* head_;
    Btn* playAll_;
    QPointer<IconBtn> prev_;
    QPointer<IconBtn> next_;
    // Clips the pages; the slide holds them side by side.
    QWidget* view_;
    QWidget* slide_;
    QList<home_sections::SongCell*> cells_;
    // In page widths.
    motion::AnimatedValue<double> offset_;
};
