#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "ui/kept_layers.h"
#include "ui/keyed_switcher.h"
#include "ui/keyed_widget_switcher.h"
#include "ui/motion.h"

using motion::KeyedSwitcher;
using motion::SwitchOptions;
namespace transition = motion::switch_transition;

namespace {

// Fills the rectangle with one colour.
KeyedSwitcher::Painter fill(QColor color)
{
    return [color](QPainter& painter, const QRectF& rect) { painter.fillRect(rect, color); };
}

// The switcher painted over black.
QImage painted(const KeyedSwitcher& switcher, QSize size = QSize(100, 40))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    switcher.paint(painter, QRectF(QPointF(), QSizeF(size)));
    return image;
}

// A widget of one colour that counts how it goes.
QWidget* block(QColor color)
{
    auto* w = new QWidget;
    w->setAutoFillBackground(true);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, color);
    w->setPalette(palette);
    return w;
}

// Fills itself with one colour and counts its paints.
class PaintCounter : public QWidget {
public:
    PaintCounter(QColor color, QWidget* parent) : QWidget(parent), color_(color) {}
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), color_);
    }

private:
    QColor color_;
};

// Paints the window black wherever nothing else paints.
void paintBlack(QWidget& window)
{
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::black);
    window.setPalette(palette);
}

// A widget switcher that cross-fades linearly in 200 ms.
KeyedWidgetSwitcher* linearFade(QWidget* parent = nullptr)
{
    return new KeyedWidgetSwitcher({.durationMs = 200,
                                    .in = motion::Curve::linear(),
                                    .out = motion::Curve::linear(),
                                    .transition = transition::fade()},
                                   parent);
}

// A black window filled by a linear cross-fading switcher, shown.
struct FadeWindow {
    explicit FadeWindow(QSize size)
    {
        paintBlack(window);
        window.resize(size);
        switcher = linearFade(&window);
        switcher->setGeometry(window.rect());
        window.show();
    }

    QWidget window;
    KeyedWidgetSwitcher* switcher = nullptr;
};

bool near(QColor a, QColor b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace

// Switches are stepped with the injected clock; nothing here sleeps.
class TestKeyedSwitcher : public QObject {
    Q_OBJECT

private slots:
    void init() { motion::setClock(&clock_); }
    void cleanup() { motion::setClock(nullptr); }

    void theFirstContentStandsAtOnceAndANewKeyCrossFades()
    {
        QWidget owner;
        int changes = 0;
        KeyedSwitcher switcher(&owner, {.durationMs = 200}, [&] { ++changes; });
        switcher.show(QStringLiteral("red"), fill(Qt::red));
        QCOMPARE(switcher.entryCount(), 1);
        QCOMPARE(switcher.currentValue(), 1.0);
        QVERIFY(!switcher.running());
        QCOMPARE(painted(switcher).pixelColor(50, 20), QColor(Qt::red));

        switcher.show(QStringLiteral("blue"), fill(Qt::blue));
        QCOMPARE(switcher.currentKey(), QStringLiteral("blue"));
        QCOMPARE(switcher.entryCount(), 2);
        QVERIFY(switcher.running());
        QCOMPARE(switcher.currentValue(), 0.0);
        QCOMPARE(painted(switcher).pixelColor(50, 20), QColor(Qt::red));

        clock_.advance(100);
        QCOMPARE(switcher.currentValue(), 0.5);
        const QList<KeyedSwitcher::Shown> half = switcher.shown(QSizeF(100, 40));
        QCOMPARE(half.size(), 2);
        QCOMPARE(half[0].key, QStringLiteral("red"));
        QCOMPARE(half[0].look.opacity, 0.5);
        QCOMPARE(half[1].look.opacity, 0.5);
        const QColor mixed = painted(switcher).pixelColor(50, 20);
        QVERIFY2(mixed.red() > 40 && mixed.blue() > 40, qPrintable(mixed.name()));

        clock_.advance(100);
        QCOMPARE(switcher.entryCount(), 1);
        QVERIFY(!switcher.running());
        QCOMPARE(painted(switcher).pixelColor(50, 20), QColor(Qt::blue));
        QVERIFY(changes >= 4);

        // The same key takes the new painter at once.
        switcher.show(QStringLiteral("blue"), fill(Qt::green));
        QVERIFY(!switcher.running());
        QCOMPARE(painted(switcher).pixelColor(50, 20), QColor(Qt::green));
        // Without animation every older entry goes at once.
        switcher.show(QStringLiteral("x"), fill(Qt::red));
        switcher.show(QStringLiteral("y"), fill(Qt::white), false);
        QCOMPARE(switcher.entryCount(), 1);
        QCOMPARE(painted(switcher).pixelColor(50, 20), QColor(Qt::white));
    }

    void aSwitchDuringASwitchTurnsBackFromWhereItStands()
    {
        QWidget owner;
        KeyedSwitcher switcher(&owner, {.durationMs = 200});
        switcher.show(QStringLiteral("a"), fill(Qt::red));
        switcher.show(QStringLiteral("b"), fill(Qt::green));
        clock_.advance(50);  // b at 0.25, a at 0.75
        switcher.show(QStringLiteral("c"), fill(Qt::blue));
        QList<KeyedSwitcher::Shown> looks = switcher.shown(QSizeF(10, 10));
        QCOMPARE(looks.size(), 3);
        QCOMPARE(looks[0].value, 0.75);
        QCOMPARE(looks[1].value, 0.25);  // no jump
        QCOMPARE(looks[2].value, 0.0);
        // b's quarter of the way takes a quarter of the time; a keeps going out.
        clock_.advance(50);
        looks = switcher.shown(QSizeF(10, 10));
        QCOMPARE(looks.size(), 2);
        QCOMPARE(looks[0].key, QStringLiteral("a"));
        QCOMPARE(looks[0].value, 0.5);
        QCOMPARE(looks[1].key, QStringLiteral("c"));
        QCOMPARE(looks[1].value, 0.25);
        clock_.advance(150);
        QCOMPARE(switcher.entryCount(), 1);
        QCOMPARE(switcher.currentKey(), QStringLiteral("c"));
        QCOMPARE(switcher.currentValue(), 1.0);
    }

    void curvesDurationsAndTransitions_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<double>("inValue");
        QTest::addColumn<double>("outValue");
        QTest::addColumn<QPointF>("inOffset");
        QTest::addColumn<QPointF>("outOffset");
        QTest::addColumn<double>("inScale");
        // Halfway through a 320 ms page switch going forward: the new page eases
        // out from 24 px on the right, the old one runs back along ease-in to the left.
        const double easeOut = 1 - 0.125;
        const double easeIn = 0.125;
        QTest::newRow("page host, forward")
            << 0 << easeOut << easeIn << QPointF(24 * (1 - easeOut), 0) << QPointF(-24 * (1 - easeIn), 0) << 1.0;
        QTest::newRow("page host, back") << 1 << easeOut << easeIn << QPointF(-24 * (1 - easeOut), 0)
                                         << QPointF(24 * (1 - easeIn), 0) << 1.0;
        // A tab body: 280 ms, ease-out in, linear out, both coming up from 1.5 % of the height.
        QTest::newRow("tab body") << 2 << easeOut << 0.5 << QPointF(0, 0.015 * 400 * (1 - easeOut))
                                  << QPointF(0, 0.015 * 400 * 0.5) << 1.0;
        QTest::newRow("icon swap") << 3 << 0.5 << 0.5 << QPointF() << QPointF() << 0.5;
    }

    void curvesDurationsAndTransitions()
    {
        QFETCH(int, which);
        QFETCH(double, inValue);
        QFETCH(double, outValue);
        QFETCH(QPointF, inOffset);
        QFETCH(QPointF, outOffset);
        QFETCH(double, inScale);
        const SwitchOptions options[] = {
            {.durationMs = 320,
             .in = motion::Curve::easeOutCubic(),
             .out = motion::Curve::easeInCubic(),
             .transition = transition::fadeSlide(QPointF(24, 0))},
            {.durationMs = 320,
             .in = motion::Curve::easeOutCubic(),
             .out = motion::Curve::easeInCubic(),
             .transition = transition::fadeSlide(QPointF(-24, 0))},
            {.durationMs = 280,
             .in = motion::Curve::easeOutCubic(),
             .transition = transition::fadeSlideShare({0, 0.015})},
            {.durationMs = 180, .transition = transition::fadeScale()},
        };
        QWidget owner;
        KeyedSwitcher switcher(&owner, options[which]);
        switcher.show(QStringLiteral("old"), fill(Qt::red));
        switcher.show(QStringLiteral("new"), fill(Qt::blue));
        clock_.advance(options[which].durationMs / 2);
        const QList<KeyedSwitcher::Shown> looks = switcher.shown(QSizeF(600, 400));
        QCOMPARE(looks.size(), 2);
        QVERIFY(!looks[0].current);
        QVERIFY(looks[1].current);
        QVERIFY(qAbs(looks[1].value - inValue) < 1e-9);
        QVERIFY(qAbs(looks[0].value - outValue) < 1e-9);
        QVERIFY(qAbs(looks[1].look.offset.x() - inOffset.x()) < 1e-9);
        QVERIFY(qAbs(looks[1].look.offset.y() - inOffset.y()) < 1e-9);
        QVERIFY(qAbs(looks[0].look.offset.x() - outOffset.x()) < 1e-9);
        QVERIFY(qAbs(looks[0].look.offset.y() - outOffset.y()) < 1e-9);
        QVERIFY(qAbs(looks[1].look.scale - inScale) < 1e-9);
        QCOMPARE(looks[1].look.opacity, std::clamp(inValue, 0.0, 1.0));
    }

    void aScaledEntryShrinksAboutTheCentre()
    {
        QWidget owner;
        KeyedSwitcher switcher(&owner, {.durationMs = 100, .transition = transition::fadeScale()});
        switcher.show(QStringLiteral("a"), {});
        switcher.show(QStringLiteral("b"), fill(Qt::white));
        clock_.advance(50);
        // Half the size, centred, at half opacity.
        const QImage image = painted(switcher);
        QVERIFY(qAbs(image.pixelColor(50, 20).red() - 128) <= 1);
        QCOMPARE(image.pixelColor(20, 20), QColor(Qt::black));
        QVERIFY(qAbs(image.pixelColor(30, 20).red() - 128) <= 1);
        QCOMPARE(image.pixelColor(50, 5), QColor(Qt::black));
    }

    void aWidgetLeavesAsAPictureUnderTheLiveNewOne()
    {
        QWidget window;
        window.resize(300, 200);
        auto* switcher = new KeyedWidgetSwitcher({.durationMs = 200,
                                                  .in = motion::Curve::linear(),
                                                  .out = motion::Curve::linear(),
                                                  .transition = transition::fadeSlide(QPointF(40, 0))},
                                                 &window);
        switcher->setGeometry(50, 50, 200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QPointer<QWidget> red = block(Qt::red);
        switcher->showWidget(QStringLiteral("/library"), red);
        QCOMPARE(red->parentWidget(), switcher);
        QCOMPARE(red->geometry(), switcher->rect());
        QVERIFY(!red->graphicsEffect());
        switcher->resize(220, 100);
        QCOMPARE(red->size(), QSize(220, 100));
        switcher->resize(200, 100);

        QPointer<QWidget> blue = block(Qt::blue);
        switcher->showWidget(QStringLiteral("/search"), blue);
        QTRY_VERIFY(!red);  // the live widget went; its picture stays
        QCOMPARE(switcher->currentWidget(), blue.data());
        QCOMPARE(blue->pos(), QPoint(40, 0));
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(blue->graphicsEffect());
        QVERIFY(effect);
        QCOMPARE(effect->opacity(), 0.0);
        QImage image = window.grab().toImage();
        QCOMPARE(image.pixelColor(50 + 100, 50 + 50), QColor(Qt::red));

        clock_.advance(100);
        QCOMPARE(blue->pos(), QPoint(20, 0));
        QCOMPARE(effect->opacity(), 0.5);
        image = window.grab().toImage();
        // The old picture slides left at half opacity under the new one, itself at half.
        const QColor middle = image.pixelColor(50 + 100, 50 + 50);
        QVERIFY2(middle.blue() > 60 && middle.red() > 20, qPrintable(middle.name()));

        // Going back turns the direction of what still moves.
        switcher->setTransition(transition::fadeSlide(QPointF(-40, 0)));
        QCOMPARE(blue->pos(), QPoint(-20, 0));

        clock_.advance(100);
        QCOMPARE(blue->geometry(), switcher->rect());
        QVERIFY(!blue->graphicsEffect());
        QCOMPARE(switcher->switcher().entryCount(), 1);
        image = window.grab().toImage();
        QVERIFY(near(image.pixelColor(50 + 5, 50 + 50), Qt::blue));
        QVERIFY(near(image.pixelColor(50 + 195, 50 + 50), Qt::blue));

        // The same key replaces the widget without a transition.
        QPointer<QWidget> green = block(Qt::green);
        switcher->showWidget(QStringLiteral("/search"), green);
        QVERIFY(!switcher->switcher().running());
        QVERIFY(!green->graphicsEffect());
        QTRY_VERIFY(!blue);
        QVERIFY(near(window.grab().toImage().pixelColor(150, 100), Qt::green));
    }

    // A part of the incoming page that changes while the page fades in
    // paints alone: the rest of the page is not painted again for it (a
    // page's loading shine or a spinner must not redraw the whole page on
    // every frame), and the page still shows faded over the picture.
    void aPartThatChangesMidFadePaintsAlone()
    {
        FadeWindow faded(QSize(200, 100));
        QWidget& window = faded.window;
        KeyedWidgetSwitcher* switcher = faded.switcher;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        switcher->showWidget(QStringLiteral("/library"), block(Qt::red), false);

        auto* page = new QWidget;
        auto* still = new PaintCounter(Qt::blue, page);
        still->setGeometry(0, 0, 100, 100);
        auto* changing = new PaintCounter(Qt::green, page);
        changing->setGeometry(150, 0, 50, 50);
        switcher->showWidget(QStringLiteral("/home"), page);
        clock_.advance(100);
        window.repaint();
        QVERIFY(still->paints > 0);
        QVERIFY(changing->paints > 0);

        still->paints = changing->paints = 0;
        changing->repaint();
        QCOMPARE(changing->paints, 1);
        QCOMPARE(still->paints, 0);

        // Half of each over black: the red picture, then the page over it.
        const QImage image = window.grab().toImage();
        QVERIFY2(near(image.pixelColor(50, 50), QColor(64, 0, 128)), qPrintable(image.pixelColor(50, 50).name()));
        QVERIFY2(near(image.pixelColor(175, 25), QColor(64, 128, 0)), qPrintable(image.pixelColor(175, 25).name()));
        QVERIFY2(near(image.pixelColor(175, 75), QColor(128, 0, 0)), qPrintable(image.pixelColor(175, 75).name()));
    }

    // A switch after another of the same size fades through the layer and
    // takes its picture into the image the first one used, not into fresh
    // memory, and still shows what it switches: nothing the first one left
    // in the layer shows through.
    void aSecondSwitchTakesNoFreshImages()
    {
        FadeWindow faded(QSize(200, 100));
        QWidget& window = faded.window;
        KeyedWidgetSwitcher* switcher = faded.switcher;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        switcher->showWidget(QStringLiteral("a"), block(Qt::red), false);

        const auto halfWay = [&](const QString& key, QWidget* widget) {
            switcher->showWidget(key, widget);
            clock_.advance(100);
            const QImage image = window.grab().toImage();
            clock_.advance(100);
            return image;
        };
        halfWay(QStringLiteral("b"), block(Qt::blue));
        QCOMPARE(switcher->switcher().entryCount(), 1);
        // The picture and the layer are kept now, in fresh memory or in
        // memory a worker made ready while the first widget stood.
        QVERIFY(kept_layers::held() >= 2);
        const int made = kept_layers::made();

        // A widget with a hole: the blue left in the layer must not show there.
        auto* holed = new QWidget;
        block(Qt::green)->setParent(holed);
        holed->findChild<QWidget*>()->setGeometry(0, 0, 100, 100);
        const QImage image = halfWay(QStringLiteral("c"), holed);
        QCOMPARE(kept_layers::made(), made);
        // The blue picture at half where the new widget paints nothing, the
        // new one where it paints.
        QVERIFY2(near(image.pixelColor(150, 50), QColor(0, 0, 128)), qPrintable(image.pixelColor(150, 50).name()));
        QVERIFY2(image.pixelColor(50, 50).green() > 100, qPrintable(image.pixelColor(50, 50).name()));
    }

    // The memory of the first switch is made ready while the first widget
    // stands: the first fade of a run fills no fresh memory either.
    void theFirstSwitchFindsItsMemoryReady()
    {
        QWidget window;
        paintBlack(window);
        window.resize(640, 480);  // larger than anything switched before
        auto* switcher = linearFade(&window);
        switcher->setGeometry(window.rect());
        const int heldBefore = kept_layers::held();
        switcher->showWidget(QStringLiteral("a"), block(Qt::red), false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(kept_layers::held() > heldBefore);

        const int made = kept_layers::made();
        switcher->showWidget(QStringLiteral("b"), block(Qt::blue));
        clock_.advance(100);
        QVERIFY(near(window.grab().toImage().pixelColor(320, 240), QColor(64, 0, 128), 4));
        QCOMPARE(kept_layers::made(), made);
    }

    // A tall widget in a scroll view leaves as the part of it that showed,
    // where it showed.
    void aTallWidgetLeavesAsThePartThatShowed()
    {
        QScrollArea window;
        window.setFrameShape(QFrame::NoFrame);
        window.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        window.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        window.resize(200, 100);
        auto* switcher = linearFade();
        switcher->setFixedSize(200, 1000);
        window.setWidget(switcher);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Red above, green from 500 px down; the view shows green from 550.
        QWidget* tall = block(Qt::red);
        block(Qt::green)->setParent(tall);
        tall->findChild<QWidget*>()->setGeometry(0, 500, 200, 500);
        switcher->showWidget(QStringLiteral("tall"), tall, false);
        window.verticalScrollBar()->setValue(550);
        QCOMPARE(switcher->y(), -550);

        // As the switch starts, the picture alone shows, whole.
        switcher->showWidget(QStringLiteral("empty"), new QWidget);
        const QImage image = window.grab().toImage();
        QCOMPARE(switcher->switcher().entryCount(), 2);
        for (const QPoint at : {QPoint(100, 2), QPoint(100, 50), QPoint(100, 97)})
            QVERIFY2(near(image.pixelColor(at), Qt::green), qPrintable(image.pixelColor(at).name()));
    }

private:
    motion::ManualClock clock_;
};

QTEST_MAIN(TestKeyedSwitcher)
#include "tst_keyed_switcher.moc"
