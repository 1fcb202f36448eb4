#pragma once

// A home section of style "charts": up to four chart playlists as cards,
// each with its cover, name, description and its first three tracks ranked.

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "music/models.h"
#include "ui/state_fill.h"
#include "ui/tap.h"

class AppState;
class CoverArt;
class Head;
class PaintedList;

namespace home_sections {

// One chart playlist; a tap opens it.
class ChartCard : public Tap {
    Q_OBJECT

public:
    static constexpr double kInset = 16;
    static constexpr double kArt = 64;
    static constexpr double kArtGap = 16;
    static constexpr double kNameGap = 6;
    static constexpr double kTracksGap = 20;
    static constexpr int kTracks = 3;

    ChartCard(AppState& app, Playlist playlist, QString sourceId, std::function<void()> onOpen,
              QWidget* parent = nullptr);
    ~ChartCard() override;

    const Playlist& playlist() const { return playlist_; }
    // The description, or the subtitle without one.
    QString description() const;
    // The ranked tracks shown (up to three).
    qsizetype rankedCount() const { return ranked_; }
    // The row of the i-th ranked track: 52 px for the first two, 44 for the third.
    QRectF rankRow(int i) const;
    QRectF artRect() const;
    QRectF nameRect() const;
    // The ranked tracks' rows (null without tracks).
    PaintedList* rows() const { return rows_; }
    QColor currentFill() const { return fill_.value(); }

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void onStatesChanged() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where the ranked rows start.
    double rowsTop() const;

    AppState& app_;
    Playlist playlist_;
    QString sourceId_;
    std::unique_ptr<CoverArt> art_;
    StateFill fill_;
    int ranked_ = 0;
    PaintedList* rows_ = nullptr;
};

}  // namespace home_sections

class ChartCards : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCards = 4;
    static constexpr int kHeadGap = 16;
    static constexpr int kRowHeight = 268;
    static constexpr int kCardGap = 16;

    ChartCards(AppState& app, QString sourceId, Section section, QWidget* parent = nullptr);

    const QString& sourceId() const { return sourceId_; }
    const Section& section() const { return section_; }
    Head* head() const { return head_; }
    const QList<home_sections::ChartCard*>& cards() const { return cards_; }
    // The cell of the k-th card (cells without a playlist stay empty).
    QRect cellRect(int k) const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    AppState& app_;
    QString sourceId_;
    Section section_;
    Head* head_;
    QList<home_sections::ChartCard*> cards_;
};
