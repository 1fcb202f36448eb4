#pragma once

// The one virtualized list of the pages: rows of one height painted by a
// delegate into a single viewport. Only the rows in view are laid out (the
// delegate's layouts are kept for those rows and the current width) and
// painted. The list tracks the hovered row and the link segment under the
// pointer, routes taps, double taps, secondary taps and link taps, keeps a
// row highlighted while its context menu is open, and lets the rows in view
// rise in when the list first shows at its start.

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/fade_in.h"
#include "ui/link_segment.h"
#include "ui/motion.h"

// What the delegate works out once per row and width; delegates derive from
// it to keep elided texts and positions.
struct RowLayout {
    virtual ~RowLayout() = default;
    // The clickable names of the row (a LinkLine gives its spans).
    QList<LinkSpan> links;
};

// What a resting row shows beyond its layout, its size and the list's own
// state: a picture that arrived (its cache key), a mark that shows. Rows of
// equal looks draw the same.
struct RowLook {
    qint64 image = 0;
    int flags = 0;
    bool operator==(const RowLook&) const = default;
};

// One row to paint: the painter's origin is the row's top-left corner.
struct RowPaint {
    int index = -1;
    QSizeF size;
    bool hovered = false;
    bool pressed = false;
    // The index of the hovered link in the layout's links, or -1.
    int hoveredLink = -1;
    const RowLayout* layout = nullptr;
};

class PaintedListDelegate {
public:
    virtual ~PaintedListDelegate() = default;
    virtual int rowCount() const = 0;
    // Rows of their own heights: the list asks each row's height when it is
    // reset. Otherwise every row has the list's height.
    virtual bool variableHeights() const { return false; }
    virtual double rowHeightAt(int index) const;
    // The top of every row and the end of the last (a row's height is the
    // next top less its own), when the delegate has them made already (a long
    // list, off the main loop); otherwise the list adds up the heights.
    virtual std::shared_ptr<const std::vector<double>> rowOffsets() const { return nullptr; }
    virtual std::unique_ptr<RowLayout> layoutRow(int index, QSizeF size);
    virtual void paintRow(QPainter& painter, const RowPaint& row) = 0;
    // The look of a row that rests (nothing of it moves), or none while it
    // moves or when the delegate cannot tell. Over a backdrop the list keeps
    // the picture of a row with a look and lays it down again while the look,
    // the layout and the place stay the same. A resting row draws nothing in
    // the pixels it shares with its neighbours (its fractional edges).
    virtual std::optional<RowLook> restingLook(const RowPaint&) const { return std::nullopt; }
    // What assistive technology reads for a row, and for a span of its
    // layout: by default a link's own text, nothing for other spans (a row
    // names its painted controls, such as a play button, itself). A span
    // without a name is left out.
    virtual QString rowName(int index) const;
    virtual QString spanName(int index, const RowLayout& layout, int span) const;
};

class PaintedList : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit PaintedList(double rowHeight, QWidget* parent = nullptr);
    ~PaintedList() override;

    // Takes the delegate; the rows are laid out anew.
    void setDelegate(std::unique_ptr<PaintedListDelegate> delegate);
    PaintedListDelegate* delegate() const { return delegate_.get(); }

    // The rows changed (count or content): layouts are dropped, and the rows
    // in view rise in again when the list rests at its start.
    void reset();
    // As reset, for rows that changed under a list the reader stays in (a row
    // removed, the same rows refreshed): nothing rises in again.
    void resetInPlace();
    // Repaints one row (its layout is kept).
    void updateRow(int index);
    // Drops one row's layout and repaints it.
    void relayoutRow(int index);

    void setOnTap(std::function<void(int index)> onTap);
    void setOnDoubleTap(std::function<void(int index)> onDoubleTap);
    // Receives the pointer's window position.
    void setOnSecondaryTap(std::function<void(int index, QPoint windowPos)> onSecondaryTap);
    void setOnLinkTap(std::function<void(int index, const QString& route)> onLinkTap);
    // A tap on a control of the row (its play button, its heart).
    void setOnRowAction(std::function<void(int index, RowAction action)> onRowAction);
    // Whether the rows in view rise in, how far, and the delay between two
    // rows' entrances (capped at the longest delay below).
    void setFadeIn(bool enabled, double dy = FadeIn::kDy, int stepMs = -1);
    // The longest delay of a row's entrance (theme::rise::maxDelayMs unless set).
    void setFadeMaxDelay(int ms) { fadeMaxDelayMs_ = ms; }
    // Space before the first row and after the last one, scrolled with the rows.
    void setContentInsets(double top, double bottom);
    // The one opaque colour beneath the list, read at each paint (none: the
    // default, what lies beneath is not known). Over it the rows at rest are
    // kept as pictures laid down pixel for pixel.
    void setBackdrop(std::function<QColor()> backdrop);
    // Rows whose picture is kept now.
    int keptPictures() const { return int(kept_.size()); }

    // The height of rows of a delegate without heights of their own.
    double rowHeight() const { return rowHeight_; }
    double rowHeightOf(int index) const;
    // The height of the rows and the insets.
    double contentHeight() const;
    int rowCount() const;
    // The row under a viewport position, or -1.
    int rowAt(QPoint viewportPos) const;
    // The row's rectangle in viewport coordinates.
    QRectF rowRect(int index) const;
    // The first and last row in view (last < first when none).
    QPair<int, int> visibleRows() const;
    // The row drawn hovered (under the pointer or owning the open menu), or -1.
    int hoveredRow() const;
    int hoveredLink() const { return hoveredLink_; }
    // Rows whose layout is kept now, and layouts made since the list began.
    int keptLayouts() const { return int(layouts_.size()); }
    int layoutsMade() const { return layoutsMade_; }
    // How a row is drawn now (its entrance).
    fade_in::Frame rowFrame(int index) const;
    bool fading() const { return fadeListen_ != 0; }

    void scrollToRow(int index);
    // The row's layout at the current width, made when it has none.
    const RowLayout* layoutForRow(int index);

signals:
    void hoveredRowChanged(int previous, int current);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const RowLayout* layoutOf(int index, double width);
    void dropHiddenLayouts();
    // Paints a row that is rising in, faded to the opacity, its top-left at `at`.
    void paintRising(QPainter& painter, const RowPaint& row, QPointF at, double opacity);
    // Lays down the kept picture of a resting row (made first when missing or
    // stale); false when the row is to be painted as it is.
    bool paintKept(QPainter& painter, const RowPaint& row, QPointF at);
    void dropKept(int index);
    // Moves the pictures of rows outside first..last to the spares.
    void recycleKept(int first, int last);
    void dropAllKept();
    void updateRange();
    void setPointer(std::optional<QPoint> viewportPos);
    void setHover(int row, int link);
    int linkAt(int row, QPoint viewportPos) const;
    void startFade();
    void stopFade();
    // Where the row starts in the content (insets included).
    double rowTop(int index) const;
    int rowAtContentY(double y) const;

    double rowHeight_;
    double topInset_ = 0;
    double bottomInset_ = 0;
    // Row i spans offsets_[i] .. offsets_[i + 1] for a delegate with heights
    // of its own; none otherwise.
    std::shared_ptr<const std::vector<double>> offsets_;
    const std::vector<double>& offsets() const;
    std::unique_ptr<PaintedListDelegate> delegate_;
    QHash<int, std::shared_ptr<RowLayout>> layouts_;
    double layoutWidth_ = -1;
    int layoutsMade_ = 0;

    std::function<void(int)> onTap_;
    std::function<void(int)> onDoubleTap_;
    std::function<void(int, QPoint)> onSecondaryTap_;
    std::function<void(int, const QString&)> onLinkTap_;
    std::function<void(int, RowAction)> onRowAction_;

    std::optional<QPoint> pointer_;
    int hovered_ = -1;
    int hoveredLink_ = -1;
    int pressed_ = -1;
    int menuRow_ = -1;

    bool fadeEnabled_ = true;
    double fadeDy_ = FadeIn::kDy;
    int fadeStepMs_ = -1;
    int fadeMaxDelayMs_ = -1;
    // Set when the entrance is still to be decided (at the first real paint).
    bool fadePending_ = true;
    int fadeFirst_ = 0;
    int fadeLast_ = -1;
    qint64 fadeStartMs_ = 0;
    QPointer<motion::Ticker> fadeTicker_;
    // Where a rising row is drawn before it is laid down faded (kept between
    // rows while the entrance runs).
    QImage risePicture_;
    int fadeListen_ = 0;

    // A resting row's picture over the backdrop: its whole device pixels,
    // from the first one below the row's top (`lead` device pixels of the
    // row lie above it).
    struct KeptRow {
        QImage picture;
        RowLook look;
        QRgb backdrop = 0;
        double lead = 0;
    };
    std::function<QColor()> backdrop_;
    QHash<int, KeptRow> kept_;
    // The rows of the last paint, and those whose pictures this paint makes.
    int paintedFirst_ = 0;
    int paintedLast_ = -1;
    QList<int> picturesDue_;
    // Pictures of rows gone from view, reused for the rows coming in.
    QList<QImage> sparePictures_;
};
