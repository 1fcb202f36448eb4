#pragma once

// The loading placeholder of a source's home and discover pages, drawn from
// the layout the page remembered the last time it was shown (one entry,
// kind ":" count, per section), so the page keeps its shape when the data
// arrive. One highlight sweeps over all the sections together.

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

class QPainter;

namespace skeleton {
class Shine;
class ShineController;
}  // namespace skeleton

namespace home_skeleton {

// The placeholder of one section: its height at a width and its bones,
// painted into an area of that width from the area's top left. The area is
// the section's own on a clear picture: a section may fade out what it
// painted there.
class Section {
public:
    virtual ~Section() = default;

    // "modes", "shelf", "songs", "charts" or "grid".
    const QString& kind() const { return kind_; }
    int count() const { return count_; }

    virtual int heightFor(int width) const = 0;
    virtual void paint(QPainter& painter, const QRectF& area) const = 0;

protected:
    Section(QString kind, int count) : kind_(std::move(kind)), count_(count) {}

private:
    QString kind_;
    int count_;
};

// Two hero cards (the first always, the second from two modes on), then the
// rest as tiles in rows of three.
class Modes final : public Section {
public:
    explicit Modes(int count) : Section(QStringLiteral("modes"), count) {}
    int heroes() const;
    int tileRows() const;
    int heightFor(int width) const override;
    void paint(QPainter& painter, const QRectF& area) const override;
};

// A row of card columns (one or two cards each), as many as the width shows
// and one more, faded out at the right when the row holds more than fits.
class Shelf final : public Section {
public:
    struct Layout {
        int columns = 0;
        int side = 0;
        int rows = 1;
        int needed = 0;
        int shown = 0;
        bool overflows = false;
        // The width of the fade at the right edge, 0 without one.
        double fade = 0;
    };
    explicit Shelf(int count) : Section(QStringLiteral("shelf"), count) {}
    Layout layoutFor(int width) const;
    int heightFor(int width) const override;
    void paint(QPainter& painter, const QRectF& area) const override;
};

// Up to twelve bars in three columns under a heading with the play button
// (and the pager for more than twelve).
class Songs final : public Section {
public:
    static constexpr int kMax = 12;
    explicit Songs(int count) : Section(QStringLiteral("songs"), count) {}
    int shown() const;
    int perColumn() const;
    bool paged() const { return count() > kMax; }
    int heightFor(int width) const override;
    void paint(QPainter& painter, const QRectF& area) const override;
};

// Four card slots, the first `count` of them filled.
class Charts final : public Section {
public:
    explicit Charts(int count) : Section(QStringLiteral("charts"), count) {}
    int heightFor(int width) const override;
    void paint(QPainter& painter, const QRectF& area) const override;
};

// Up to two rows of cards, with a heading line when titled.
class Grid final : public Section {
public:
    struct Layout {
        int columns = 0;
        int side = 0;
        int shown = 0;
        int rows = 0;
    };
    Grid(int count, bool titled) : Section(QStringLiteral("grid"), count), titled_(titled) {}
    bool titled() const { return titled_; }
    Layout layoutFor(int width) const;
    int heightFor(int width) const override;
    void paint(QPainter& painter, const QRectF& area) const override;

private:
    bool titled_;
};

// The placeholder of one layout entry, or null: a count below 1 or a kind
// without a placeholder draws nothing.
std::unique_ptr<Section> _section(const QString& entry);

// The placeholders of the entries in a column (32 px above the first, 48 px
// above the others), under one highlight that runs while the column shows.
class SkeletonSections : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFirstGap = 32;
    static constexpr int kGap = 48;

    explicit SkeletonSections(const QStringList& entries, QWidget* parent = nullptr);
    ~SkeletonSections() override;

    // A new list rebuilds the placeholders; the sweep goes on.
    void setEntries(const QStringList& entries);
    const std::vector<std::unique_ptr<Section>>& sections() const { return sections_; }
    // The top of each placeholder at the current width.
    QList<int> tops() const;
    skeleton::ShineController* controller() const { return controller_; }
    skeleton::Shine* shine() const { return shine_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintSections(QPainter& painter, const QSizeF& size) const;

    std::vector<std::unique_ptr<Section>> sections_;
    skeleton::ShineController* controller_;
    skeleton::Shine* shine_;
};

// The discover page's chip bars while they load: the strip of tab pills with
// its expand button, then one line of chips per remembered filter row.
class CategoryBones : public QWidget {
    Q_OBJECT

public:
    CategoryBones(bool tabs, int groups, QWidget* parent = nullptr);

    bool tabs() const { return tabs_; }
    int groups() const { return groups_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Paints (when given a painter) and measures the bones at a width.
    int layOut(int width, QPainter* painter) const;

    bool tabs_;
    int groups_;
};

// The whole page: the page's heading views, then the section placeholders,
// in a column that does not scroll and is cut off at the page's bottom.
class HomeSkeleton : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSide = 40;
    static constexpr int kTop = 20;
    static constexpr int kBottom = 140;

    // Takes the head views.
    HomeSkeleton(QList<QWidget*> head, const QStringList& entries, QWidget* parent = nullptr);

    const QList<QPointer<QWidget>>& head() const { return head_; }
    SkeletonSections* sections() const { return sections_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget* column_;
    QList<QPointer<QWidget>> head_;
    SkeletonSections* sections_;
};

}  // namespace home_skeleton
