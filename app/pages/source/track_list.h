#pragma once

// The section of a source's home or discover page that no home-section view
// draws: its title as a heading, its tracks as a list of rows in one or two
// columns, then its albums, playlists and artists as one wrap of cards.

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "music/models.h"
#include "state/data.h"
#include "ui/motion.h"
#include "ui/state_fill.h"
#include "ui/tap.h"

class AppState;
class Art;
class CoverArt;
class LinkText;
class StateBinding;

namespace remote {

// The heading of a section: its title 36 px below what precedes it, 14 px
// above what follows.
class SectionHeading : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAbove = 36;
    static constexpr int kBelow = 14;
    static constexpr double kSize = 20;

    explicit SectionHeading(QString title, QWidget* parent = nullptr);
    const QString& title() const { return title_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
};

// One track of a list: artwork, name (in the accent colour while it is the
// current track), artist links and length. A double click plays the list
// from it (or toggles play on the current track), a secondary click opens
// the track menu; an unavailable track is faint and does not play.
class TrackRow : public Tap {
    Q_OBJECT

public:
    static constexpr int kHeight = 58;
    static constexpr double kArt = 40;
    static constexpr double kInset = 8;
    static constexpr double kArtGap = 12;
    static constexpr double kDuration = 48;

    TrackRow(AppState& app, QList<data::Track> list, qsizetype index, QString name, QWidget* parent = nullptr);
    ~TrackRow() override;

    const data::Track& track() const { return list_.at(index_); }
    bool unavailable() const;
    bool current() const { return current_; }
    // The fill drawn now and the one it moves to.
    QColor fill() const { return fill_.value(); }
    QColor fillTarget() const { return fill_.target(); }
    Art* art() const { return art_; }
    LinkText* artists() const { return artists_; }
    QRectF nameRect() const;
    // Empty when the track has no length.
    QString durationText() const;

    // What a double click does.
    void play();

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void onStatesChanged() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void follow();
    void layoutParts();

    AppState& app_;
    QList<data::Track> list_;
    qsizetype index_;
    QString name_;
    bool current_ = false;
    StateFill fill_;
    Art* art_;
    LinkText* artists_;
    StateBinding* binding_;
};

// The tracks of a section as rows: two columns when wider than 900 px (the
// first column takes the first half, rounded up), else one.
class TrackList : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRowGap = 2;
    static constexpr int kColumnGap = 22;
    static constexpr int kTwoColumnsOver = 900;

    // `name` is the queue's name when the list plays.
    TrackList(AppState& app, QList<data::Track> tracks, QString name, QWidget* parent = nullptr);

    static int columnsFor(int width);
    static int rowsPerColumn(qsizetype tracks, int columns);

    const QList<TrackRow*>& rows() const { return rows_; }
    const QString& name() const { return name_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString name_;
    QList<TrackRow*> rows_;
};

// A card: the picture (round when circular) that grows a little under the
// pointer, the title of up to two lines that takes the accent colour then,
// and the subtitle when there is one. The widget holds room around the card
// on every side, so the grown picture keeps its round corners.
class Card : public Tap {
    Q_OBJECT

public:
    static constexpr double kWidth = 168;
    static constexpr double kTitleGap = 10;
    static constexpr double kSubtitleGap = 2;
    static constexpr int kTitleLines = 2;
    // Half of what the picture grows by, rounded up.
    static constexpr int kRoom = 3;

    Card(QString image, QString title, QString subtitle, std::function<void()> onTap, bool circular,
         QWidget* parent = nullptr);
    ~Card() override;

    const QString& image() const { return image_; }
    const QString& title() const { return title_; }
    const QString& subtitle() const { return subtitle_; }
    bool circular() const { return circular_; }
    double pictureScale() const { return scale_.value(); }
    // The card inside the widget's room; the picture and title in the widget.
    QRect cardRect() const;
    QRectF pictureRect() const;
    QRectF titleRect() const;

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void onStatesChanged() override;

private:
    QString image_;
    QString title_;
    QString subtitle_;
    bool circular_;
    std::unique_ptr<CoverArt> cover_;
    motion::AnimatedValue<double> scale_;
    mutable std::optional<QSize> hint_;
};

// Cards in rows, 20 px apart across and 24 px between rows. The widget holds
// the cards' room around the rows (an overhang for the column it stands in).
class CardWrap : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAcross = 20;
    static constexpr int kDown = 24;
    static constexpr int kRoom = Card::kRoom;

    // Takes the cards.
    explicit CardWrap(QList<Card*> cards, QWidget* parent = nullptr);

    const QList<Card*>& cards() const { return cards_; }
    // The rows inside the widget's room.
    QRect rowsRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the cards (when asked) and returns the height the rows take at
    // the width of the rows.
    int layoutFor(int width, bool place) const;

    QList<Card*> cards_;
};

// The views of the section, top to bottom: the heading when it has a title,
// the track list, a 20 px gap after the tracks, and the wrap of album,
// playlist and artist cards.
QList<QWidget*> _section(AppState& app, const QString& sourceId, const Section& section);

}  // namespace remote
