#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <array>

#include "support/pointer.h"
#include "support/widget_input.h"
#include "ui/menu.h"
#include "ui/menu_owner.h"
#include "ui/motion.h"
#include "ui/painted_list.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

namespace {

constexpr double kRow = 40;

// Rows with two links each: "artist/<i>" at x 100..160 and "album/<i>" at x 200..260.
class Recorder : public PaintedListDelegate {
public:
    explicit Recorder(int count) : count_(count) {}

    int rowCount() const override { return count_; }
    std::unique_ptr<RowLayout> layoutRow(int index, QSizeF size) override
    {
        laidOut << index;
        widths << size.width();
        auto layout = std::make_unique<RowLayout>();
        layout->links << LinkSpan{QRectF(100, 10, 60, 20),
                                  {QStringLiteral("artist/%1").arg(index), QStringLiteral("A")}};
        layout->links << LinkSpan{QRectF(200, 10, 60, 20),
                                  {QStringLiteral("album/%1").arg(index), QStringLiteral("B")}};
        // The row's own controls, and a span that is neither link nor control.
        layout->links << LinkSpan{QRectF(300, 10, 30, 20), {}, -1, RowAction::play};
        layout->links << LinkSpan{QRectF(340, 10, 30, 20), {}, -1, RowAction::like};
        layout->links << LinkSpan{QRectF(380, 10, 30, 20), {}, -1, RowAction::none};
        return layout;
    }
    void paintRow(QPainter& painter, const RowPaint& row) override
    {
        painted << row.index;
        if (row.hovered) hoveredPainted << row.index;
        painter.fillRect(QRectF(QPointF(), row.size), row.hovered ? Qt::red : Qt::darkGray);
    }

    QList<int> laidOut;
    QList<double> widths;
    QList<int> painted;
    QList<int> hoveredPainted;

private:
    int count_;
};

// Rows whose heights repeat 20, 60, 40 px.
class Tall : public Recorder {
public:
    using Recorder::Recorder;
    bool variableHeights() const override { return true; }
    double rowHeightAt(int index) const override { return std::array{20.0, 60.0, 40.0}[size_t(index % 3)]; }
};

// Even rows lay a blue block over their red fill; odd rows are red only.
class RisingLayers : public PaintedListDelegate {
public:
    int rowCount() const override { return 100; }
    void paintRow(QPainter& painter, const RowPaint& row) override
    {
        painter.fillRect(QRectF(QPointF(), row.size), Qt::red);
        if (row.index % 2 == 0) painter.fillRect(QRectF(0, 0, 50, row.size.height()), Qt::blue);
    }
};

// Rows of 40.5 and 31.25 px (tops between device pixels) that draw a text,
// a round mark and a block inside their whole pixels, in a colour of their
// own; a row tells its look unless it moves.
class KeptRows : public PaintedListDelegate {
public:
    int rowCount() const override { return 200; }
    bool variableHeights() const override { return true; }
    double rowHeightAt(int index) const override { return index % 4 == 1 ? 31.25 : 40.5; }
    void paintRow(QPainter& painter, const RowPaint& row) override
    {
        ++painted;
        const QColor ink = inks.value(row.index, QColor(0xF7, 0xF7, 0xF8));
        QFont font = painter.font();
        font.setPixelSize(13);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QPointF(12.3, row.size.height() / 2 + 4.7),
                         QStringLiteral("Row %1 of the kept list").arg(row.index));
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(QRectF(row.size.width() - 30.4, 6.2, 14.5, 14.5));
        painter.fillRect(QRectF(200.5, 5.5, 30, row.size.height() - 11), row.hovered ? Qt::red : Qt::darkCyan);
    }
    std::optional<RowLook> restingLook(const RowPaint& row) const override
    {
        if (moving.contains(row.index)) return std::nullopt;
        return RowLook{0, looks.value(row.index)};
    }

    QHash<int, QColor> inks;
    QHash<int, int> looks;
    QSet<int> moving;
    int painted = 0;
};

struct KeptFixture {
    QWidget window;
    PaintedList* list;
    KeptRows* rows;
    QColor backdrop = QColor(0x0B, 0x0B, 0x0D);

    KeptFixture()
    {
        window.resize(420, 300);
        list = new PaintedList(kRow, &window);
        list->setFadeIn(false);
        auto delegate = std::make_unique<KeptRows>();
        rows = delegate.get();
        list->setDelegate(std::move(delegate));
        list->setGeometry(0, 0, 420, 300);
    }
    void keep()
    {
        list->setBackdrop([this] { return backdrop; });
    }
    // The viewport drawn over the backdrop at the ratio.
    QImage frame(double ratio)
    {
        QImage image((QSizeF(list->viewport()->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(backdrop);
        list->viewport()->render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    }
    // Shown with no row under the pointer.
    bool show()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) return false;
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(list->viewport(), &leave);
        return list->hoveredRow() < 0;
    }
    // Frames until every row in view is laid down from its picture.
    bool settle(double ratio)
    {
        const auto [first, last] = list->visibleRows();
        for (int i = 0; i < 20 && list->keptPictures() < last - first + 1; ++i) frame(ratio);
        return list->keptPictures() == last - first + 1;
    }
};

void wheel(QWidget* viewport, QPoint at, int notches)
{
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

struct ListFixture {
    QWidget window;
    PaintedList* list;
    Recorder* rows;

    explicit ListFixture(int count, bool fade = false)
    {
        window.resize(500, 420);
        list = new PaintedList(kRow, &window);
        list->setFadeIn(fade);
        auto delegate = std::make_unique<Recorder>(count);
        rows = delegate.get();
        list->setDelegate(std::move(delegate));
        list->setGeometry(0, 20, 500, 400);
    }
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    void paint()
    {
        rows->painted.clear();
        rows->hoveredPainted.clear();
        list->viewport()->repaint();
    }
};

}  // namespace

class TestPaintedList : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        motion::setClock(&clock_);
        theme::apply(0);
    }
    void cleanup()
    {
        menu::closeMenu();
        motion::setClock(nullptr);
    }

    // Of 10,000 rows only those in view are laid out and painted, at the top and deep down.
    void onlyVisibleRows_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("top") << 0 << 0 << 9;
        QTest::newRow("middle, between rows") << 200020 << 5000 << 5010;
        QTest::newRow("end") << 10000 * 40 - 400 << 9990 << 9999;
    }
    void onlyVisibleRows()
    {
        QFETCH(int, offset);
        QFETCH(int, first);
        QFETCH(int, last);
        ListFixture f(10000);
        QVERIFY(f.show());
        QCOMPARE(f.list->verticalScrollBar()->maximum(), 10000 * 40 - 400);
        f.list->verticalScrollBar()->setValue(offset);
        f.rows->laidOut.clear();
        f.paint();
        QList<int> expected;
        for (int i = first; i <= last; ++i) expected << i;
        QCOMPARE(f.rows->painted, expected);
        QCOMPARE(f.list->visibleRows(), qMakePair(first, last));
        QCOMPARE(f.list->keptLayouts(), last - first + 1);
        // Layouts are kept while the rows stay in view: a second frame lays out nothing.
        const int made = f.list->layoutsMade();
        f.paint();
        QCOMPARE(f.list->layoutsMade(), made);
        for (int index : f.rows->laidOut) QVERIFY(index >= first && index <= last);
        QVERIFY(f.list->layoutsMade() < 40);
    }

    void widthChangeLaysOutAgain()
    {
        ListFixture f(100);
        QVERIFY(f.show());
        f.paint();
        f.rows->laidOut.clear();
        f.list->resize(300, 400);
        f.paint();
        QCOMPARE(f.rows->laidOut.size(), 10);
        QCOMPARE(f.rows->widths.last(), 300.0);
        // Zero size: nothing painted, no failure.
        f.list->resize(0, 0);
        f.paint();
        QVERIFY(f.rows->painted.isEmpty());
    }

    // The hovered row follows the pointer, also when the rows scroll beneath a resting pointer.
    void hoverFollowsPointerAndScroll()
    {
        ListFixture f(1000);
        QVERIFY(f.show());
        QWidget* viewport = f.list->viewport();
        QSignalSpy changes(f.list, &PaintedList::hoveredRowChanged);
        hoverWidget(viewport, true, QPointF(50, 85));
        QCOMPARE(f.list->hoveredRow(), 2);
        moveTo(viewport, QPoint(50, 130));
        QCOMPARE(f.list->hoveredRow(), 3);
        f.paint();
        QCOMPARE(f.rows->hoveredPainted, QList<int>{3});

        wheel(viewport, QPoint(50, 130), 1);
        const int offset = f.list->verticalScrollBar()->value();
        QVERIFY(offset > 0);
        QCOMPARE(f.list->hoveredRow(), int((130 + offset) / kRow));
        // Past the last row: none.
        ListFixture few(3);
        QVERIFY(few.show());
        moveTo(few.list->viewport(), QPoint(50, 300));
        QCOMPARE(few.list->hoveredRow(), -1);

        hoverWidget(viewport, false);
        QCOMPARE(f.list->hoveredRow(), -1);
        QCOMPARE(changes.last(), (QVariantList{int((130 + offset) / kRow), -1}));
    }

    void tapsAndLinks()
    {
        ListFixture f(1000);
        QStringList events;
        f.list->setOnTap([&](int i) { events << QStringLiteral("tap %1").arg(i); });
        f.list->setOnDoubleTap([&](int i) { events << QStringLiteral("double %1").arg(i); });
        f.list->setOnLinkTap([&](int i, const QString& route) { events << QStringLiteral("link %1 ").arg(i) + route; });
        QVERIFY(f.show());
        QWidget* viewport = f.list->viewport();
        f.paint();

        moveTo(viewport, QPoint(120, 60));
        QCOMPARE(f.list->hoveredLink(), 0);
        QCOMPARE(viewport->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(120, 60));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(230, 60));
        // Between the links: the row itself.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(180, 60));
        QCOMPARE(f.list->hoveredLink(), -1);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(10, 150));
        // A press on one row released on another is no tap.
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(10, 90));
        // Deep down, links are hit in the row under the pointer.
        f.list->verticalScrollBar()->setValue(500 * 40);
        f.paint();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(120, 20));

        QCOMPARE(events, (QStringList{QStringLiteral("link 1 artist/1"), QStringLiteral("link 1 album/1"),
                                      QStringLiteral("tap 1"), QStringLiteral("double 3"),
                                      QStringLiteral("link 500 artist/500")}));
    }

    // A control of a row reports its action, never a route, and is hovered
    // as a link is; a span that is neither is part of the row.
    void rowControlsActApartFromLinks_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("hoveredLink");
        QTest::addColumn<QString>("event");
        QTest::newRow("play") << QPoint(310, 60) << 2 << "action 1 play";
        QTest::newRow("like") << QPoint(350, 60) << 3 << "action 1 like";
        QTest::newRow("link") << QPoint(120, 60) << 0 << "link 1 artist/1";
        QTest::newRow("inert span") << QPoint(390, 60) << -1 << "tap 1";
    }
    void rowControlsActApartFromLinks()
    {
        QFETCH(QPoint, at);
        ListFixture f(10);
        QStringList events;
        f.list->setOnTap([&](int i) { events << QStringLiteral("tap %1").arg(i); });
        f.list->setOnLinkTap([&](int i, const QString& route) { events << QStringLiteral("link %1 ").arg(i) + route; });
        f.list->setOnRowAction([&](int i, RowAction action) {
            events << QStringLiteral("action %1 ").arg(i) + (action == RowAction::play ? "play" : "like");
        });
        QVERIFY(f.show());
        QWidget* viewport = f.list->viewport();
        f.paint();
        moveTo(viewport, at);
        QTEST(f.list->hoveredLink(), "hoveredLink");
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QFETCH(QString, event);
        QCOMPARE(events, QStringList{event});
    }

    // A right click reports the row and window position; the row stays hovered while its menu is open.
    void secondaryTapKeepsRowHighlighted()
    {
        ListFixture f(100);
        QList<QPair<int, QPoint>> calls;
        f.list->setOnSecondaryTap([&](int i, QPoint at) {
            calls << qMakePair(i, at);
            MenuSpec spec;
            MenuItem item;
            item.label = QStringLiteral("Play next");
            spec.groups = {{item}};
            menu::showMenu(f.list, at, spec);
        });
        QVERIFY(f.show());
        QWidget* viewport = f.list->viewport();
        moveTo(viewport, QPoint(30, 100));
        QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(30, 100));
        QCOMPARE(calls, (QList<QPair<int, QPoint>>{qMakePair(2, QPoint(30, 120))}));
        QVERIFY(menu::openMenu());
        QCOMPARE(menu::menuOwner().value(), f.list);

        hoverWidget(viewport, false);
        QCOMPARE(f.list->hoveredRow(), 2);
        f.paint();
        QCOMPARE(f.rows->hoveredPainted, QList<int>{2});

        menu::closeMenu();
        QCOMPARE(f.list->hoveredRow(), -1);
    }

    // A right click on a row that opens no menu leaves the hover to the pointer.
    void secondaryTapWithoutMenuHoldsNothing()
    {
        ListFixture f(100);
        int calls = 0;
        f.list->setOnSecondaryTap([&](int, QPoint) { ++calls; });
        QVERIFY(f.show());
        QWidget* viewport = f.list->viewport();
        moveTo(viewport, QPoint(30, 100));
        QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(30, 100));
        QCOMPARE(calls, 1);
        QVERIFY(!menu::openMenu());
        QVERIFY(menu::menuOwner().value() != f.list);
        moveTo(viewport, QPoint(30, 180));
        QCOMPARE(f.list->hoveredRow(), 4);
        hoverWidget(viewport, false);
        QCOMPARE(f.list->hoveredRow(), -1);
    }

    // Rows of their own heights between insets: where each row is, which row a
    // point hits, which rows are in view and how far the list scrolls.
    void rowsOfTheirOwnHeights_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("hit");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // 30 px inset, then rows 0..: 20, 60, 40, 20, 60, 40 ... (120 px per three rows).
        QTest::newRow("in the top inset") << 0 << 10 << -1 << 0 << 9;
        QTest::newRow("first row") << 0 << 45 << 0 << 0 << 9;
        QTest::newRow("tall row") << 0 << 51 << 1 << 0 << 9;
        QTest::newRow("scrolled into the third block") << 270 << 5 << 6 << 6 << 16;
        // Scrolled to the end: 3660 px.
        QTest::newRow("last row above the bottom inset") << 3660 << 349 << 99 << 91 << 99;
        QTest::newRow("in the bottom inset") << 3660 << 390 << -1 << 91 << 99;
    }
    void rowsOfTheirOwnHeights()
    {
        QFETCH(int, offset);
        QFETCH(int, y);
        QFETCH(int, hit);
        QFETCH(int, first);
        QFETCH(int, last);
        QWidget window;
        window.resize(500, 400);
        auto* list = new PaintedList(kRow, &window);
        list->setFadeIn(false);
        auto delegate = std::make_unique<Tall>(100);
        Tall* rows = delegate.get();
        list->setDelegate(std::move(delegate));
        list->setContentInsets(30, 50);
        list->setGeometry(0, 0, 500, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // 33 blocks of 120 px and one 20 px row, between the insets.
        QCOMPARE(list->contentHeight(), 30 + 33 * 120 + 20 + 50.0);
        QCOMPARE(list->verticalScrollBar()->maximum(), 30 + 33 * 120 + 20 + 50 - 400);
        list->verticalScrollBar()->setValue(offset);
        QCOMPARE(list->rowAt(QPoint(10, y)), hit);
        QCOMPARE(list->visibleRows(), qMakePair(first, last));
        QCOMPARE(list->rowRect(7), QRectF(0, 30 + 2 * 120 + 20 - offset, 500, 60));
        rows->painted.clear();
        list->viewport()->repaint();
        QVERIFY(!rows->painted.isEmpty());
        QCOMPARE(rows->painted.first(), first);
        QCOMPARE(rows->painted.last(), last);
        list->scrollToRow(4);
        QCOMPARE(list->verticalScrollBar()->value(), 30 + 120 + 20);
    }

    // The rows in view rise in one after another when the list first shows at its start.
    void rowsRiseInAtTheStart()
    {
        ListFixture f(1000, true);
        QVERIFY(f.show());
        f.paint();
        QVERIFY(f.list->fading());
        QCOMPARE(f.list->rowFrame(0).opacity, 0.0);
        QCOMPARE(f.list->rowFrame(0).dy, FadeIn::kDy);
        clock_.advance(theme::rise::riseMs / 2);
        const fade_in::Frame first = f.list->rowFrame(0);
        const fade_in::Frame fifth = f.list->rowFrame(4);
        QVERIFY(first.opacity > 0 && first.opacity < 1);
        // Later rows start later.
        QVERIFY(fifth.opacity < first.opacity);
        clock_.advance(theme::rise::maxDelayMs + theme::rise::riseMs);
        QVERIFY(!f.list->fading());
        for (int i = 0; i < 10; ++i) QCOMPARE(f.list->rowFrame(i).opacity, 1.0);
        // Rows reached by scrolling are there at once.
        f.list->verticalScrollBar()->setValue(2000);
        f.paint();
        QVERIFY(!f.list->fading());
        QCOMPARE(f.list->rowFrame(55).opacity, 1.0);
    }

    // A rising row is laid down whole and faded: its parts do not show
    // through one another, nothing of the row drawn before it remains, and
    // it stands its offset below its place, at the target's pixel ratio.
    void risingRowFadesAsOnePiece()
    {
        QWidget window;
        window.resize(300, 200);
        auto* list = new PaintedList(kRow, &window);
        list->setDelegate(std::make_unique<RisingLayers>());
        list->setGeometry(0, 0, 300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        list->viewport()->repaint();
        QVERIFY(list->fading());
        clock_.advance(theme::rise::riseMs / 2);
        const fade_in::Frame first = list->rowFrame(0);
        const fade_in::Frame second = list->rowFrame(1);
        QVERIFY(first.opacity > 0.2 && first.opacity < 1);
        QVERIFY(second.opacity > 0.2 && second.opacity < 1);
        QVERIFY(first.dy >= 1);

        QImage shot(list->viewport()->size() * 2, QImage::Format_ARGB32_Premultiplied);
        shot.setDevicePixelRatio(2);
        shot.fill(Qt::transparent);
        list->viewport()->render(&shot, {}, {}, QWidget::DrawChildren);
        const QImage plain = shot.convertToFormat(QImage::Format_ARGB32);
        const auto at = [&plain](double x, double y) { return plain.pixel(int(x * 2), int(y * 2)); };
        const auto near = [](int value, double expected) { return std::abs(value - expected) <= 3; };

        const QRgb blue = at(25, kRow / 2 + first.dy);
        QVERIFY2(near(qAlpha(blue), 255 * first.opacity), qPrintable(QString::number(qAlpha(blue))));
        QCOMPARE(qRed(blue), 0);
        QCOMPARE(qBlue(blue), 255);
        const QRgb red = at(100, kRow / 2 + first.dy);
        QVERIFY(near(qAlpha(red), 255 * first.opacity));
        QCOMPARE(qRed(red), 255);
        QCOMPARE(qBlue(red), 0);
        // The odd row has no blue block of its own.
        const QRgb next = at(25, kRow * 1.5 + second.dy);
        QVERIFY(near(qAlpha(next), 255 * second.opacity));
        QCOMPARE(qRed(next), 255);
        QCOMPARE(qBlue(next), 0);
        // Above the first row's lowered top lies nothing.
        QCOMPARE(qAlpha(at(25, first.dy / 2 - 0.5)), 0);

        // At rest the rows are drawn straight and whole.
        clock_.advance(theme::rise::maxDelayMs + theme::rise::riseMs);
        QVERIFY(!list->fading());
        shot.fill(Qt::transparent);
        list->viewport()->render(&shot, {}, {}, QWidget::DrawChildren);
        QCOMPARE(shot.pixel(50, int(kRow)), QColor(Qt::blue).rgba());
        QCOMPARE(shot.pixel(200, int(kRow)), QColor(Qt::red).rgba());
    }

    // Over a backdrop, rows at rest are laid down from pictures kept between
    // frames: not painted again, and pixel for pixel as painted straight, at
    // tops between device pixels, at both ratios, and after a scroll.
    void keptRowsDrawAsPainted_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("scroll");
        QTest::newRow("ratio 1, top") << 1.0 << 0;
        QTest::newRow("ratio 2, top") << 2.0 << 0;
        QTest::newRow("ratio 1, deep") << 1.0 << 1237;
        QTest::newRow("ratio 2, deep") << 2.0 << 1237;
    }
    void keptRowsDrawAsPainted()
    {
        QFETCH(double, ratio);
        QFETCH(int, scroll);
        KeptFixture k;
        QVERIFY(k.show());
        k.list->verticalScrollBar()->setValue(scroll);
        const QImage straight = k.frame(ratio);
        QCOMPARE(k.list->keptPictures(), 0);

        k.keep();
        QVERIFY(k.settle(ratio));
        k.rows->painted = 0;
        QCOMPARE(k.frame(ratio), straight);
        QCOMPARE(k.rows->painted, 0);

        // A few pixels on: kept rows at their new places, new rows painted.
        k.list->verticalScrollBar()->setValue(scroll + 13);
        const QImage moved = k.frame(ratio);
        QVERIFY(k.list->keptPictures() > 0);
        k.list->setBackdrop({});
        QCOMPARE(k.list->keptPictures(), 0);
        QCOMPARE(moved, k.frame(ratio));
    }

    // A kept picture gives way to what changed: the row's look, a row the
    // delegate updates, a row that moves or is hovered, another backdrop and
    // another width all show as a list without pictures draws them.
    void keptRowsFollowChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("look") << QStringLiteral("look");
        QTest::newRow("row updated") << QStringLiteral("update");
        QTest::newRow("row moves") << QStringLiteral("moving");
        QTest::newRow("row hovered") << QStringLiteral("hover");
        QTest::newRow("backdrop") << QStringLiteral("backdrop");
        QTest::newRow("width") << QStringLiteral("width");
    }
    void keptRowsFollowChanges()
    {
        QFETCH(QString, change);
        KeptFixture k;
        QVERIFY(k.show());
        k.keep();
        QVERIFY(k.settle(2));
        const QImage before = k.frame(2);

        const int row = 2;
        const QColor yellow(0xF6, 0xC4, 0x53);
        if (change == QLatin1String("look")) {
            k.rows->inks[row] = yellow;
            k.rows->looks[row] = 1;
        } else if (change == QLatin1String("update")) {
            k.rows->inks[row] = yellow;
            k.list->updateRow(row);
        } else if (change == QLatin1String("moving")) {
            k.rows->inks[row] = yellow;
            k.rows->moving << row;
        } else if (change == QLatin1String("hover")) {
            moveTo(k.list->viewport(), k.list->rowRect(row).center().toPoint());
            QCOMPARE(k.list->hoveredRow(), row);
        } else if (change == QLatin1String("backdrop")) {
            k.backdrop = QColor(0x24, 0x24, 0x28);
        } else if (change == QLatin1String("width")) {
            k.list->resize(360, 300);
        }
        const QImage kept = k.frame(2);
        QVERIFY(kept != before);
        k.list->setBackdrop({});
        QCOMPARE(kept, k.frame(2));
    }

    void noRiseWhenShownScrolled()
    {
        ListFixture f(1000, true);
        f.list->verticalScrollBar()->setRange(0, 1000 * 40);
        f.list->verticalScrollBar()->setValue(800);
        QVERIFY(f.show());
        f.paint();
        QVERIFY(f.list->verticalScrollBar()->value() > 0);
        QVERIFY(!f.list->fading());
        // Reset while resting at the start: the new rows rise in.
        f.list->verticalScrollBar()->setValue(0);
        f.list->reset();
        f.paint();
        QVERIFY(f.list->fading());
    }

private:
    motion::ManualClock clock_;
};

QTEST_MAIN(TestPaintedList)
#include "tst_painted_list.moc"
