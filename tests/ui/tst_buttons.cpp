/*
 * Checks icon lookup and the button widgets by their reported values and by the pixels they draw.
 * Drawing tests place a control in a Stage, a window of one colour, and read the composited result
 * from a grab; over() works out what a translucent fill should look like there, and near() allows
 * for rounding. Hover and press changes run on a manual clock, so a test sends the pointer event,
 * advances the clock by the theme's duration and then reads fill, scale or pixel.
 */
#include <QPixmapCache>
#include <QTest>

#include "l10n/app_localizations.h"
#include "support/pointer.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/motion.h"
#include "ui/overlay_host.h"
#include "ui/tap.h"
#include "ui/theme.h"
#include "ui/theme_overlay_tokens.h"
#include "ui/theme_tokens.h"
#include "ui/tip.h"

namespace {

// A window of one colour holding the control, so that a pixel of a grab is
// the control's colour over that background.
struct Stage {
    // Parent of the controls under test. A control on the stack must be declared after the stage,
    // so that it is destroyed first; otherwise the window would delete it as its child.
    QWidget window;
    explicit Stage(QColor background)
    {
        window.resize(300, 120);
        // Makes the window paint its palette colour, which over() takes as the backdrop of a
        // translucent fill.
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, background);
        window.setPalette(palette);
    }
    // Called after the control has been added and placed: a child given to a window that is
    // already visible stays hidden until it is shown itself.
    void show()
    {
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    // Takes a point in the control's own coordinates and renders the whole window afresh, so the
    // colour includes whatever shows through the control.
    QColor pixel(QWidget* control, QPoint at)
    {
        return window.grab().toImage().pixelColor(control->mapTo(&window, at));
    }
};

// Compares red, green and blue separately and ignores alpha, which suits pixels from an opaque
// window.
bool near(QColor a, QColor b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Over an opaque background: what the colour c at alpha a looks like.
QColor over(QColor background, QColor c, double a)
{
    // Takes the alpha from the parameter and ignores the one inside c. Black at 0.08 over white
    // gives 255 * 0.92 = 234.6, rounded to 235 in each channel.
    return QColor(int(std::lround(background.red() * (1 - a) + c.red() * a)),
                  int(std::lround(background.green() * (1 - a) + c.green() * a)),
                  int(std::lround(background.blue() * (1 - a) + c.blue() * a)));
}

}  // namespace

class TestButtons : public QObject {
    Q_OBJECT

private slots:
    // With the manual clock in place an animation stays where it is until the test advances it, so
    // the values read are exact and do not depend on machine speed.
    void init() { motion::setClock(&clock_); }
    void cleanup() { motion::setClock(nullptr); }

    // Exactly 16, 20 and 24 have a raster file. Other sizes use a vector: 12 comes from the 16
    // folder, 16.5 and 18 from the 20 folder, 22 and 28 from the root.
    void iconFileFollowsTheSizeRule_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<QString>("file");
        QTest::newRow("12 from the 16 folder") << 12.0 << "assets/icons/16/play.svg";
        QTest::newRow("16 raster") << 16.0 << "assets/icons/png/16/play.png";
        QTest::newRow("16.5 from the 20 folder") << 16.5 << "assets/icons/20/play.svg";
        QTest::newRow("18 from the 20 folder") << 18.0 << "assets/icons/20/play.svg";
        QTest::newRow("20 raster") << 20.0 << "assets/icons/png/20/play.png";
        QTest::newRow("22 from the root") << 22.0 << "assets/icons/play.svg";
        QTest::newRow("24 raster") << 24.0 << "assets/icons/png/24/play.png";
        QTest::newRow("28 from the root") << 28.0 << "assets/icons/play.svg";
    }
    void iconFileFollowsTheSizeRule()
    {
        QFETCH(double, size);
        QFETCH(QString, file);
        QCOMPARE(icons::fileFor(QStringLiteral("play"), size), file);
        // The build shipped that very file.
        QVERIFY2(QFile::exists(QStringLiteral(":/") + file), qPrintable(file));
    }

    void everyNameAPluginMayUseShips()
    {
        const QStringList names = QStringLiteral(
                                      "arrow-left arrow-right broadcast check-circle check clock close compass edit "
                                      "grid heart-filled heart home info library mcp more music mute next pause play "
                                      "plugin plus-circle plus previous queue repeat search settings shuffle "
                                      "thumbs-down trending user volume")
                                      .split(u' ');
        // The list is joined from several literals, and a space lost between two of them would
        // merge two names. The count catches that before the lookups below.
        QCOMPARE(names.size(), 35);
        for (const QString& name : names)
            for (double size : {12.0, 16.0, 18.0, 20.0, 24.0, 28.0})
                QVERIFY2(QFile::exists(QStringLiteral(":/") + icons::fileFor(name, size)),
                         qPrintable(name + QStringLiteral(" at ") + QString::number(size)));
        // A name outside the list must be found and an invented one refused, so exists() cannot
        // pass by giving a constant answer.
        QVERIFY(icons::exists(QStringLiteral("chevron-right")));
        QVERIFY(!icons::exists(QStringLiteral("no-such-icon")));
    }

    // The rows cover both file types and a fractional scale, where the pixel size has to be worked
    // out from the logical one.
    void iconsAreTintedKeepingTheirShape_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("ratio");
        QTest::newRow("raster at 1x") << 24.0 << 1.0;
        QTest::newRow("raster at 2x") << 16.0 << 2.0;
        QTest::newRow("vector at 1.5x") << 28.0 << 1.5;
    }
    void iconsAreTintedKeepingTheirShape()
    {
        QFETCH(double, size);
        QFETCH(double, ratio);
        const QColor tint = QColor::fromRgba(0xFFFF5C7A);
        const QPixmap pixmap = icons::pixmap(QStringLiteral("plus"), size, tint, ratio);
        // The pixmap is made in device pixels: 24 at 1x gives 24, 16 at 2x gives 32 and 28 at 1.5x
        // gives 42. Its logical size stays the one asked for.
        QCOMPARE(pixmap.width(), int(std::ceil(size * ratio)));
        QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(size, size));
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        int opaque = 0;
        int clear = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() == 0) ++clear;
                // Only fully opaque pixels must match the tint. Antialiased edge pixels, with an
                // alpha in between, are counted in neither group.
                if (c.alpha() == 255) {
                    ++opaque;
                    QVERIFY(near(c, tint, 1));
                }
            }
        QVERIFY(opaque > 0);
        QVERIFY(clear > opaque);  // a plus sign, not a filled box
        // The centre of the plus is drawn; a corner is not.
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2).alpha(), 255);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);

        // Cached: the same request gives the same pixmap.
        QCOMPARE(icons::pixmap(QStringLiteral("plus"), size, tint, ratio).cacheKey(), pixmap.cacheKey());
        // The tint has to be part of the cache key, or a white icon would come back in the earlier
        // colour.
        QVERIFY(icons::pixmap(QStringLiteral("plus"), size, Qt::white, ratio).cacheKey() != pixmap.cacheKey());
    }

    // An unknown name gives a fully transparent pixmap of the requested size, not a null one, so a
    // caller can draw it like any other.
    void unknownIconDrawsNothing()
    {
        const QImage image = icons::pixmap(QStringLiteral("no-such-icon"), 20, Qt::white, 1).toImage();
        QCOMPARE(image.size(), QSize(20, 20));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) QCOMPARE(image.pixelColor(x, y).alpha(), 0);
    }

    // Danger looks the same on any background. The other kinds change to their light-cover colours
    // when both flags are set; lightCover without onCover keeps primary's dark set.
    void buttonColourTable_data()
    {
        QTest::addColumn<BtnKind>("kind");
        QTest::addColumn<bool>("onCover");
        QTest::addColumn<bool>("lightCover");
        QTest::addColumn<QList<QColor>>("colors");  // fill, foreground, hover, press
        const QColor white(Qt::white);
        const auto rgb = [](QRgb v) { return QColor::fromRgba(v); };
        const QList<QColor> danger{rgb(0xFFE5484D), white, rgb(0xFFEC5D62), rgb(0xFFCE3F44)};
        const QList<QColor> primaryDark{rgb(0xFFF7F7F8), rgb(0xFF0B0B0D), white, rgb(0xFFE4E4E7)};
        const QList<QColor> primaryLight{rgb(0xFF0B0B0D), white, rgb(0xFF242428), rgb(0xFF303036)};
        // The secondary fills are translucent, white on dark and black on light, going from 8 % at
        // rest to 12 % on hover and 4 % when pressed.
        const QList<QColor> secondaryDark{theme::wa(0.08), rgb(0xFFF7F7F8), theme::wa(0.12), theme::wa(0.04)};
        const QList<QColor> secondaryLight{theme::ba(0.08), rgb(0xFF0B0B0D), theme::ba(0.12), theme::ba(0.04)};
        QTest::newRow("danger dark") << BtnKind::danger << false << false << danger;
        QTest::newRow("danger over a light cover") << BtnKind::danger << true << true << danger;
        QTest::newRow("primary dark") << BtnKind::primary << false << false << primaryDark;
        QTest::newRow("primary on a dark cover") << BtnKind::primary << true << false << primaryDark;
        QTest::newRow("primary light cover without onCover") << BtnKind::primary << false << true << primaryDark;
        QTest::newRow("primary over a light cover") << BtnKind::primary << true << true << primaryLight;
        QTest::newRow("secondary dark") << BtnKind::secondary << false << false << secondaryDark;
        QTest::newRow("secondary over a light cover") << BtnKind::secondary << true << true << secondaryLight;
    }
    void buttonColourTable()
    {
        QFETCH(BtnKind, kind);
        QFETCH(bool, onCover);
        QFETCH(bool, lightCover);
        QFETCH(QList<QColor>, colors);
        const buttons::BtnColors c = buttons::_btnColors(kind, onCover, lightCover);
        // The extra parentheses keep the macro from reading the commas inside the braces as
        // further arguments.
        QCOMPARE((QList<QColor>{c.fill, c.foreground, c.hover, c.press}), colors);
    }

    void sizeClassesAndPlayPillHeights()
    {
        QCOMPARE(buttons::dims(BtnSize::l).height, 48.0);
        QCOMPARE(buttons::dims(BtnSize::m).height, 40.0);
        QCOMPARE(buttons::dims(BtnSize::s).icon, 16.0);
        QCOMPARE(buttons::dims(BtnSize::s).font, 13.0);
        QCOMPARE(buttons::playPillSize(48), BtnSize::l);
        QCOMPARE(buttons::playPillSize(46), BtnSize::l);
        QCOMPARE(buttons::playPillSize(40), BtnSize::m);
        // Together with the next line this pins the lower edge of m: 34.5 still belongs to it, 34
        // already falls to s.
        QCOMPARE(buttons::playPillSize(34.5), BtnSize::m);
        QCOMPARE(buttons::playPillSize(34), BtnSize::s);

        // Without a label the pill takes the localized "Play". The height of 46 only selects the
        // size class, so the hint is that class's 48.
        PlayPill pill(std::nullopt, QStringLiteral("play"), 46, [] {});
        QCOMPARE(pill.sizeClass(), BtnSize::l);
        QCOMPARE(pill.kind(), BtnKind::primary);
        QCOMPARE(pill.label(), AppLocalizations::of().actionPlay());
        QCOMPARE(pill.sizeHint().height(), 48);
        QVERIFY(pill.isEnabled());
        QCOMPARE(PlayPill(QStringLiteral("Shuffle"), QStringLiteral("shuffle"), 34, [] {}).sizeClass(), BtnSize::s);
    }

    void activeButtonReactsAndAnimates()
    {
        Stage stage(Qt::black);
        Btn button(QStringLiteral("Play all"), BtnSize::m, BtnKind::secondary, &stage.window);
        int taps = 0;
        button.setOnTap([&] { ++taps; });
        // No layout manages the stage, so the button gets its preferred size by hand; without a
        // size the pointer events would have nothing to hit.
        button.setGeometry(QRect(QPoint(10, 10), button.sizeHint()));
        stage.show();
        QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(button.currentFill(), theme::wa(0.08));

        hoverWidget(&button, true);
        // The hover fill fades in, so its end value can be read once the full duration has passed
        // on the clock.
        clock_.advance(theme::button::fillMs);
        QCOMPARE(button.currentFill(), theme::wa(0.12));
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 20));
        clock_.advance(theme::timing::pressMs);
        QCOMPARE(button.currentFill(), theme::wa(0.04));
        QCOMPARE(button.currentScale(), 0.95);
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(20, 20));
        // The tap fires on release and at once, before the clock moves: the action does not wait
        // for the animation back.
        QCOMPARE(taps, 1);
        clock_.advance(theme::timing::pressMs);
        QCOMPARE(button.currentScale(), 1.0);
        // The pointer is still over the button after the release, so the fill returns to the hover
        // value of 12 %, not the resting 8 %.
        QCOMPARE(button.currentFill(), theme::wa(0.12));
    }

    void disabledButtonReactsToNothingAt40Percent_data()
    {
        QTest::addColumn<bool>("round");
        QTest::newRow("pill") << false;
        QTest::newRow("circle") << true;
    }
    void disabledButtonReactsToNothingAt40Percent()
    {
        QFETCH(bool, round);
        Stage stage(Qt::black);
        // Held through the base class so that pill and circle go through the same steps. The
        // stage's window owns the button.
        ButtonBase* button = nullptr;
        if (round) {
            auto* circle = new IconBtn(QStringLiteral("plus"), BtnSize::m, &stage.window);
            circle->setOnCover(true, true);  // black 8 %: the probe needs a bright fill
            button = circle;
        } else {
            button = new Btn(QStringLiteral("Play"), BtnSize::m, BtnKind::primary, &stage.window);
        }
        int taps = 0;
        // The action is set before disabling, so it is the disabled state, not a missing action,
        // that must stop the tap.
        button->setOnTap([&] { ++taps; });
        button->setEnabled(false);
        button->setGeometry(QRect(QPoint(10, 10), button->sizeHint()));
        if (round) stage.window.setPalette(QPalette(Qt::white));
        stage.show();

        const QColor background = round ? QColor(Qt::white) : QColor(Qt::black);
        const QPoint probe(6, button->height() / 2);  // inside the face, clear of the content
        const QColor rest = stage.pixel(button, probe);
        // Disabling multiplies the fill's own alpha by 0.4. The pill's opaque 0xF7 over black
        // becomes 247 * 0.4, about 99; the circle's black at 8 % over white drops to 3.2 %, about
        // 247.
        QVERIFY2(near(rest, over(background, button->colors().fill, 0.4 * button->colors().fill.alphaF()), 4),
                 qPrintable(rest.name()));

        QCOMPARE(button->cursor().shape(), Qt::ArrowCursor);
        hoverWidget(button, true);
        QTest::mousePress(button, Qt::LeftButton, {}, probe);
        clock_.advance(theme::timing::pressMs);
        // Covers the hover and the press together: neither may move the fill away from its resting
        // value once the press duration has passed.
        QCOMPARE(button->currentFill(), button->colors().fill);
        QCOMPARE(button->currentScale(), 1.0);
        QCOMPARE(stage.pixel(button, probe), rest);
        QTest::mouseRelease(button, Qt::LeftButton, {}, probe);
        QCOMPARE(taps, 0);

        // Enabled but without a tap action: drawn at full strength, still inert.
        button->setEnabled(true);
        button->setOnTap({});
        // Being enabled is not enough to react: active() also needs an action. The dimming depends
        // on the enabled state alone, so the face is back at full strength.
        QVERIFY(!button->active());
        QVERIFY(near(stage.pixel(button, probe),
                     over(background, button->colors().fill, button->colors().fill.alphaF()), 4));
    }

    // Disabled through QWidget, on the button or on its parent: the face is drawn
    // at 40 %, a real click reaches neither the button nor the card under it,
    // the tip still shows on hover, and enabling it again brings it back.
    void disabledThroughAQWidgetPointerLooksAndActsDisabled_data()
    {
        // The second row disables the card, and Qt passes that state on to its children, so the
        // button must notice a change it was not told of directly.
        QTest::addColumn<bool>("throughParent");
        QTest::newRow("the button") << false;
        QTest::newRow("its parent") << true;
    }
    void disabledThroughAQWidgetPointerLooksAndActsDisabled()
    {
        QFETCH(bool, throughParent);
        // The delay is static and so common to all tip anchors; it is set to zero here so that the
        // tip need not be waited for, and put back at the end.
        TipAnchor::setDelay(std::chrono::milliseconds(0));
        Stage stage(Qt::black);
        TipScope::mark(&stage.window);
        // A tappable card under the button, as on a page.
        Tap card(&stage.window);
        int cardTaps = 0;
        card.setOnTap([&] { ++cardTaps; });
        // Fills the whole window, so a click that the button let through would land on the card
        // and be counted.
        card.setGeometry(0, 0, 300, 120);
        auto* button = new Btn(QStringLiteral("Play"), BtnSize::m, BtnKind::primary, &card);
        int taps = 0;
        button->setOnTap([&] { ++taps; });
        button->setTooltip(QStringLiteral("Play all"));
        button->setGeometry(QRect(QPoint(20, 60), button->sizeHint()));
        stage.show();

        const QPoint probe(6, button->height() / 2);  // inside the face, clear of the label
        const QColor fill = button->colors().fill;
        QVERIFY(near(stage.pixel(button, probe), fill, 4));

        // The cast gives both branches of the conditional one common type.
        QWidget* widget = throughParent ? static_cast<QWidget*>(&card) : button;
        widget->setEnabled(false);
        QVERIFY(!button->active());
        QCOMPARE(button->cursor().shape(), Qt::ArrowCursor);
        const QColor dimmed = stage.pixel(button, probe);
        QVERIFY2(near(dimmed, over(Qt::black, fill, theme::button::disabledOpacity), 4), qPrintable(dimmed.name()));

        QTest::mousePress(button, Qt::LeftButton, {}, probe);
        clock_.advance(theme::timing::pressMs);
        QCOMPARE(button->currentScale(), 1.0);
        QCOMPARE(button->currentFill(), fill);
        QCOMPARE(stage.pixel(button, probe), dimmed);
        QTest::mouseRelease(button, Qt::LeftButton, {}, probe);
        QTest::mouseDClick(button, Qt::LeftButton, {}, probe);
        QCOMPARE(taps, 0);
        // When just the button is disabled the card under it is still live, so this stays 0 only
        // if the button swallows the click instead of passing it to its parent.
        QCOMPARE(cardTaps, 0);

        // The tip still tells what the button would do.
        hoverWidget(button, true);
        // The anchor pointer is tested first because it may be null; the tip may appear on a later
        // turn even with a delay of zero.
        QTRY_VERIFY(button->tipAnchor() && button->tipAnchor()->tipShown());
        // Finishes the fade-in, since a half-faded pill would mix its fill with what lies under
        // it.
        clock_.advance(theme::tip::fadeMs);
        TipPill* pill = button->tipAnchor()->tip();
        // The widget's geometry includes room for the shadow on all four sides. Removing it leaves
        // the visible pill, and the probe then sits 6 px inside its left edge.
        const QRect box = pill->geometry().adjusted(TipPill::kShadowRoom, TipPill::kShadowRoom, -TipPill::kShadowRoom,
                                                    -TipPill::kShadowRoom);
        const QPoint inPill = pill->parentWidget()->mapTo(&stage.window, QPoint(box.left() + 6, box.center().y()));
        const QColor tipPixel = stage.window.grab().toImage().pixelColor(inPill);
        QVERIFY2(near(tipPixel, theme::tip::fill), qPrintable(tipPixel.name()));
        // The pointer leaves before the button is enabled again, so the next pixel shows the
        // resting fill and not the hover one.
        hoverWidget(button, false);

        widget->setEnabled(true);
        QVERIFY(button->active());
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(near(stage.pixel(button, probe), fill, 4));
        QTest::mouseClick(button, Qt::LeftButton, {}, probe);
        QCOMPARE(taps, 1);
        // The live button takes the click for itself: one tap for it, none for the card.
        QCOMPARE(cardTaps, 0);
        TipAnchor::setDelay(TipAnchor::kDelay);
    }

    // An empty action makes the pill disable itself, so it is drawn dimmed, whereas a plain button
    // that loses its action is inert but keeps full strength. The height still sets the size
    // class.
    void playPillWithoutActionIsDisabled()
    {
        PlayPill pill(QStringLiteral("Play"), QStringLiteral("play"), 40, {});
        QVERIFY(!pill.isEnabled());
        QVERIFY(!pill.active());
        QCOMPARE(pill.sizeClass(), BtnSize::m);
    }

    void iconButtonOverALightCover()
    {
        Stage stage(Qt::white);
        IconBtn button(QStringLiteral("plus"), BtnSize::m, &stage.window);
        button.setOnTap([] {});
        button.setOnCover(true, true);
        // The centre is at (20, 20) and the radius is 20. The probe at (5, 20) is 15 from the
        // centre and inside; (1, 1) is about 27 away and outside.
        button.setGeometry(20, 20, 40, 40);
        stage.show();
        // Black at 8 % over white, and the plus at the centre in 0xFF0B0B0D.
        QVERIFY(near(stage.pixel(&button, QPoint(5, 20)), over(Qt::white, Qt::black, 0.08)));
        QVERIFY(near(stage.pixel(&button, QPoint(20, 20)), QColor::fromRgba(0xFF0B0B0D), 6));
        // Outside the circle, the cover itself.
        QCOMPARE(stage.pixel(&button, QPoint(1, 1)), QColor(Qt::white));
    }

    void presetsOfTheIconButton()
    {
        int backs = 0;
        BackBtn back([&] { ++backs; });
        QCOMPARE(back.icon(), QStringLiteral("chevron-left"));
        QCOMPARE(back.sizeClass(), BtnSize::m);
        // A missing tooltip turns into an empty string here, so it fails the comparison instead of
        // dereferencing an empty optional.
        QCOMPARE(back.tooltip().value_or(QString()), AppLocalizations::of().actionBack());
        QCOMPARE(back.sizeHint(), QSize(40, 40));
        QVERIFY(back.active());

        SoftPill soft(QStringLiteral("Shuffle"), [] {});
        QCOMPARE(soft.icon().value_or(QString()), QStringLiteral("shuffle"));
        QCOMPARE(soft.kind(), BtnKind::secondary);
        QCOMPARE(soft.sizeClass(), BtnSize::m);
    }

private:
    // Runs on through all the tests without a reset, so each test relies on how far it advances
    // the clock, not on the time it shows.
    motion::ManualClock clock_;
};

QTEST_MAIN(TestButtons)
#include "tst_buttons.moc"
