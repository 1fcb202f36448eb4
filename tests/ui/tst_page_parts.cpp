/*
 * Checks the small widgets that pages are built from, both by their state and by the pixels they
 * draw. A test builds a widget, sends it keys, clicks or new states, advances the shared manual
 * clock by the length of an animation and then reads the result. Drawing checks render the widget
 * onto an image filled with the page background and count pixels close to a theme colour. The
 * theme is applied anew before each test, so colours can be compared with the theme's own values.
 */
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "covers/cover_tone.h"
#include "l10n/app_localizations.h"
#include "support/pointer.h"
#include "ui/cover_wash.h"
#include "ui/input_box.h"
#include "ui/line_tabs.h"
#include "ui/menu.h"
#include "ui/menu_below.h"
#include "ui/menu_panel.h"
#include "ui/motion.h"
#include "ui/playing_bars.h"
#include "ui/round_btn.h"
#include "ui/row_index.h"
#include "ui/search_field_bar.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

namespace {

const QString kFamily = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
const QString kFlag = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");
// A combining accent attaches to the character before it: it adds one UTF-16 unit to a text but no
// perceived character.
const QString kAcute = QString(QChar(0x0301));

// Text arriving as one committed string, as from an emoji picker or an input method.
void commit(QLineEdit* editor, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    // sendEvent delivers before it returns, so the event may live on the stack and callers can
    // check the text on the next line.
    QApplication::sendEvent(editor, &event);
}

// The widget drawn over the page background.
QImage drawnOnBackground(QWidget* widget)
{
    // The image is as large as the widget's logical size, so pixel coordinates in the tests are
    // widget coordinates.
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgba(theme::P.bg));
    // DrawChildren without DrawWindowBackground leaves out the widget's own background. Places
    // where nothing is painted therefore keep the page background and can be compared with it.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Counts pixels whose red, green and blue each lie within the tolerance; alpha is ignored. With a
// tolerance of 6, a channel of 200 accepts 194 to 206. Antialiased edges blend with the background
// and mostly fall outside, so the tests use thresholds and not exact counts.
int pixelsNear(const QImage& image, QColor color, int tolerance = 6)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) <= tolerance && std::abs(c.green() - color.green()) <= tolerance &&
                std::abs(c.blue() - color.blue()) <= tolerance)
                ++count;
        }
    return count;
}

// The bars' heights as painted.
QList<double> barHeights(const PlayingBarsMotion& motion)
{
    QList<double> heights;
    // The heights come from barRect with the motion's present t and amplitude, so they can be
    // compared at a given clock time without rendering.
    for (int i = 0; i < 5; ++i) heights << playing_bars::barRect(i, motion.t(), motion.amplitude()).height();
    return heights;
}

}  // namespace

class TestPageParts : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The clock has to be in place before a test builds its widgets, because some of them
        // start an animation as soon as they are shown.
        motion::setClock(&clock_);
        theme::apply(0);
    }
    void cleanup()
    {
        // cleanup() also runs after a failed test, so a menu left open does not carry over into
        // the next one. It is closed while the manual clock is still set.
        menu::closeMenu();
        motion::setClock(nullptr);
    }

    // The placeholder shows exactly while the text is empty, in the muted colour.
    void inputBoxPlaceholder()
    {
        QWidget window;
        window.resize(400, 80);
        InputBox::Options options;
        options.placeholder = QStringLiteral("Playlist name");
        // Large, bold text has strokes wide enough to hold pixels in the pure text colour, which
        // the pixel counts below depend on.
        options.fontSize = 20;
        options.fontWeight = 700;
        auto* box = new InputBox(options, &window);
        box->setGeometry(10, 10, 300, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QColor muted = QColor::fromRgba(theme::P.text3);
        const QColor primary = QColor::fromRgba(theme::P.text);

        QVERIFY(box->placeholderShown());
        const int placeholderPixels = pixelsNear(drawnOnBackground(box), muted);
        QVERIFY(placeholderPixels > 20);

        box->editor()->setFocus();
        QTest::keyClick(box->editor(), Qt::Key_W);
        QCOMPARE(box->text(), QStringLiteral("w"));
        QVERIFY(!box->placeholderShown());
        const QImage typed = drawnOnBackground(box);
        // At most a stray edge pixel of the typed letter blends to the muted grey.
        QVERIFY(pixelsNear(typed, muted) < placeholderPixels / 10);
        QVERIFY(pixelsNear(typed, primary) > 5);

        QTest::keyClick(box->editor(), Qt::Key_Backspace);
        QVERIFY(box->text().isEmpty());
        QVERIFY(box->placeholderShown());
        QVERIFY(pixelsNear(drawnOnBackground(box), muted) > 20);
    }

    void graphemeCounting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("plain") << QStringLiteral("abc") << 3;
        QTest::newRow("family sequence") << kFamily << 1;
        QTest::newRow("flag") << kFlag << 1;
        // Two UTF-16 units, one perceived character: size() would give 2 here.
        QTest::newRow("letter and accent") << (QStringLiteral("e") + kAcute) << 1;
        QTest::newRow("chinese") << QStringLiteral("夜の散歩") << 4;
        QTest::newRow("empty") << QString() << 0;
    }
    void graphemeCounting()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(input_box::graphemeCount(text), count);
    }

    // The limit counts user-perceived characters, whatever their UTF-16 length.
    void inputBoxMaximumLength_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("after");
        const QString forty(40, QLatin1Char('a'));
        const QString thirtyNine(39, QLatin1Char('a'));
        QTest::newRow("41st letter refused") << forty << QStringLiteral("b") << forty;
        QTest::newRow("family emoji is the 40th") << thirtyNine << kFamily << thirtyNine + kFamily;
        // The 39 letters and the emoji already make 40 perceived characters, so one more letter is
        // refused although the emoji takes several UTF-16 units.
        QTest::newRow("nothing after the emoji") << thirtyNine + kFamily << QStringLiteral("x") << thirtyNine + kFamily;
        QTest::newRow("flag is the 40th") << thirtyNine << kFlag << thirtyNine + kFlag;
        // The text grows from 40 to 41 UTF-16 units but stays at 40 perceived characters, so the
        // insertion is allowed.
        QTest::newRow("accent joins the 40th letter") << forty << kAcute << forty + kAcute;
        // The two letters present leave room for 38 of the 45 pasted ones. The paste is shortened
        // to fit and not refused as a whole.
        QTest::newRow("long paste cut at 40") << QStringLiteral("ab") << QString(45, QLatin1Char('x'))
                                              << QStringLiteral("ab") + QString(38, QLatin1Char('x'));
    }
    void inputBoxMaximumLength()
    {
        QFETCH(QString, before);
        QFETCH(QString, inserted);
        QFETCH(QString, after);
        QWidget window;
        InputBox::Options options;
        options.maxLength = 40;
        QStringList changes;
        options.onChanged = [&](const QString& text) { changes << text; };
        auto* box = new InputBox(options, &window);
        box->resize(300, 30);
        window.show();
        box->setText(before);
        box->editor()->setFocus();
        box->editor()->end(false);
        // Drops whatever setText may have reported, so that the list holds only the effect of the
        // commit.
        changes.clear();
        commit(box->editor(), inserted);
        QCOMPARE(box->text(), after);
        // The callback must stay silent when the insertion is refused and run when the text
        // changes, even if part of the insertion was cut.
        QCOMPARE(changes.isEmpty(), after == before);
    }

    void inputBoxSubmitAndAutofocus()
    {
        QWidget window;
        window.resize(300, 60);
        QStringList submitted;
        InputBox::Options options;
        options.autofocus = true;
        options.onSubmitted = [&](const QString& text) { submitted << text; };
        auto* box = new InputBox(options, &window);
        box->setGeometry(0, 0, 300, 40);
        window.show();
        // A widget can hold focus only in an active window, so this wait comes before the
        // autofocus check, which itself may need a few turns of the event loop.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(box->editor()->hasFocus());
        QTest::keyClicks(box->editor(), QStringLiteral("jazz"));
        QTest::keyClick(box->editor(), Qt::Key_Return);
        QCOMPARE(submitted, QStringList{QStringLiteral("jazz")});
    }

    void searchFieldBar()
    {
        QWidget window;
        window.resize(600, 100);
        int cleared = 0;
        QStringList submitted;
        auto* bar = new SearchFieldBar(
            QStringLiteral("Search"), false, [&](const QString& q) { submitted << q; }, [&] { ++cleared; }, &window);
        bar->setGeometry(10, 10, 500, SearchFieldBar::kHeight);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(bar->clearButton()->isHidden());
        QCOMPARE(bar->fill(), theme::wa(0.08));

        // A press anywhere on the pill focuses the input; the pill brightens over 120 ms.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(15, 28));
        QTRY_VERIFY(bar->input()->editor()->hasFocus());
        // The waits above take real time, but the fill is timed by the manual clock and has not
        // moved until this step.
        clock_.advance(theme::search_field::fillMs);
        QCOMPARE(bar->fill(), theme::wa(0.11));

        QTest::keyClicks(bar->input()->editor(), QStringLiteral("lo-fi"));
        QVERIFY(bar->clearButton()->isVisible());
        // Together with the next check this fixes the order from left to right: input, clear
        // button, then the inset at the pill's edge.
        QVERIFY(bar->clearButton()->geometry().right() <= bar->width() - SearchFieldBar::kInset);
        QVERIFY(bar->input()->geometry().right() < bar->clearButton()->geometry().left());
        QCOMPARE(bar->clearButton()->tooltip(), std::optional<QString>(AppLocalizations::of().actionClear()));
        QTest::keyClick(bar->input()->editor(), Qt::Key_Return);
        QCOMPARE(submitted, QStringList{QStringLiteral("lo-fi")});

        QTest::mouseClick(bar->clearButton(), Qt::LeftButton);
        QCOMPARE(cleared, 1);
        // The owner clears the text; the button goes with it.
        bar->input()->setText(QString());
        QVERIFY(bar->clearButton()->isHidden());
    }

    void lineTabsLayout_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("underlined");
        QTest::newRow("one tab") << 1 << false;
        QTest::newRow("three tabs") << 3 << false;
        QTest::newRow("three underlined") << 3 << true;
    }
    void lineTabsLayout()
    {
        QFETCH(int, count);
        QFETCH(bool, underlined);
        QList<LineTabSpec> specs;
        // Only the first tab gets a count, so its width can be compared below with a tab of the
        // same label without one.
        for (int i = 0; i < count; ++i)
            specs << LineTabSpec{QStringLiteral("Tab %1").arg(i),
                                 i == 0 ? std::optional(QStringLiteral("12")) : std::nullopt};
        QWidget window;
        window.resize(800, 100);
        // Starts at -1 so that a click reporting tab 0, as in the one-tab row, differs from no
        // report at all.
        int chosen = -1;
        auto* tabs = new LineTabs(
            specs, 0, [&](int i) { chosen = i; }, LineTabs::kGap, underlined, &window);
        // The underlined row is made 700 px wide, beyond its tabs, which leaves free space at x =
        // 690 for the hairline check.
        tabs->setGeometry(QRect(QPoint(0, 0), underlined ? QSize(700, tabs->sizeHint().height()) : tabs->sizeHint()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(tabs->tabs().first()->x(), 0);
        // right() is the last pixel inside a tab, so adding 1 gives the first pixel after it, and
        // the gap starts there.
        for (int i = 1; i < count; ++i)
            QCOMPARE(tabs->tabs()[i]->x(), tabs->tabs()[i - 1]->geometry().right() + 1 + int(LineTabs::kGap));
        QCOMPARE(tabs->height(), underlined ? 36 : 28);
        QCOMPARE(tabs->sizePolicy().horizontalPolicy(), underlined ? QSizePolicy::Expanding : QSizePolicy::Fixed);
        // The count makes its tab wider than the label alone.
        LineTab bare(LineTabSpec{QStringLiteral("Tab 0"), std::nullopt}, false, false, nullptr);
        // The difference must exceed the gap alone, because the digits need room as well.
        QVERIFY(tabs->tabs().first()->width() > bare.sizeHint().width() + int(LineTab::kCountGap));
        if (underlined) {
            // The hairline runs under the whole row, past the last tab.
            const QImage image = drawnOnBackground(tabs);
            // Row 35 is the last of the 36 px height. Five rows higher the background must be
            // untouched, so the line lies at the bottom edge and is thin.
            QVERIFY(image.pixelColor(690, 35) != QColor::fromRgba(theme::P.bg));
            QCOMPARE(image.pixelColor(690, 30), QColor::fromRgba(theme::P.bg));
        }
        QTest::mouseClick(tabs->tabs().last(), Qt::LeftButton);
        QCOMPARE(chosen, count - 1);
    }

    // The new tab's bar fades in over 150 ms while the old one fades out; labels recolour over 120 ms.
    void lineTabsSelectionFades()
    {
        LineTabs tabs({{QStringLiteral("Songs"), {}}, {QStringLiteral("Albums"), {}}}, 0, {}, LineTabs::kGap, true);
        tabs.resize(500, 36);
        tabs.show();
        LineTab* songs = tabs.tabs()[0];
        LineTab* albums = tabs.tabs()[1];
        // The tab selected at construction starts fully lit; the fade belongs to later changes of
        // the selection.
        QCOMPARE(songs->barOpacity(), 1.0);
        QCOMPARE(albums->barOpacity(), 0.0);
        tabs.setSelected(1);
        // 75 of 150 ms is half of the fade, so both bars should be near 0.5. The second step
        // completes it, and by then the 120 ms label change is over too.
        clock_.advance(75);
        QVERIFY(qAbs(albums->barOpacity() - 0.5) < 0.05);
        QVERIFY(qAbs(songs->barOpacity() - 0.5) < 0.05);
        clock_.advance(75);
        QCOMPARE(albums->barOpacity(), 1.0);
        QCOMPARE(songs->barOpacity(), 0.0);
        QCOMPARE(albums->labelColor(), QColor::fromRgba(theme::P.text));
        QCOMPARE(songs->labelColor(), QColor::fromRgba(theme::P.text3));
    }

    void rowIndexContent_data()
    {
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("current");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<row_index::Content>("content");
        // Hover decides first: a hovered cell offers "pause" only when its row is current and
        // playing, and "play" otherwise. Without hover the current row shows the bars, playing or
        // paused, and other rows show their number.
        QTest::newRow("hovered current paused") << true << true << false << row_index::Content::play;
        QTest::newRow("hovered current playing") << true << true << true << row_index::Content::pause;
        QTest::newRow("hovered other row while playing") << true << false << true << row_index::Content::play;
        QTest::newRow("current paused") << false << true << false << row_index::Content::bars;
        QTest::newRow("current playing") << false << true << true << row_index::Content::bars;
        QTest::newRow("other row") << false << false << true << row_index::Content::number;
    }
    void rowIndexContent()
    {
        QFETCH(bool, hovered);
        QFETCH(bool, current);
        QFETCH(bool, playing);
        QFETCH(row_index::Content, content);
        QWidget window;
        window.resize(100, 60);
        int taps = 0;
        auto* cell = new RowIndex(
            7, hovered, current, playing, 40, Qt::AlignCenter, [&] { ++taps; }, std::nullopt, &window);
        cell->setGeometry(0, 0, 40, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(cell->cell().content(), content);
        // Only a hovered cell takes taps; otherwise they reach the row.
        QCOMPARE(cell->tappable(), hovered);
        // With this attribute Qt skips the cell in hit testing, so the press goes to whatever lies
        // beneath it.
        QCOMPARE(cell->testAttribute(Qt::WA_TransparentForMouseEvents), !hovered);
        if (hovered) {
            QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(20, 20));
            QCOMPARE(taps, 1);
        }
    }

    // Hovering the playing current row swaps the bars for "pause" with a 120 ms cross-fade.
    void rowIndexHoverOnPlayingRow()
    {
        RowIndex cell(3, false, true, true, 40);
        cell.resize(40, 40);
        cell.show();
        QCOMPARE(cell.cell().content(), row_index::Content::bars);
        QVERIFY(cell.cell().bars()->ticking());
        const QImage before = drawnOnBackground(&cell);

        cell.setStates(true, true, true);
        QCOMPARE(cell.cell().content(), row_index::Content::pause);
        // previous() holds the outgoing content while the cross-fade runs and is empty once fadeMs
        // has passed.
        QCOMPARE(cell.cell().previous(), std::optional(row_index::Content::bars));
        clock_.advance(theme::row_index::fadeMs);
        QVERIFY(!cell.cell().previous());
        // The pause icon in the primary colour replaced the accent bars.
        const QImage after = drawnOnBackground(&cell);
        QVERIFY(pixelsNear(before, theme::accent, 10) > 0);
        // A single accent pixel left over would mean that the bars are still being drawn under the
        // icon.
        QCOMPARE(pixelsNear(after, theme::accent, 10), 0);
        QVERIFY(pixelsNear(after, QColor::fromRgba(theme::P.text), 10) > 0);

        cell.setStates(false, true, false);
        clock_.advance(theme::row_index::fadeMs);
        QCOMPARE(cell.cell().content(), row_index::Content::bars);
    }

    // On the paused current row the bars rest at 3 px and do not move.
    void rowIndexPausedBarsRest()
    {
        RowIndex cell(3, false, true, false, 40);
        cell.resize(40, 40);
        cell.show();
        const PlayingBarsMotion* bars = cell.cell().bars();
        QVERIFY(bars);
        QVERIFY(!bars->ticking());
        const double t = bars->t();
        clock_.advance(1000);
        // A full second passes without changing t: the paused motion does not listen to the clock.
        QCOMPARE(bars->t(), t);
        QCOMPARE(barHeights(*bars), QList<double>(5, 3.0));
        // Painted: the accent spans 3 rows in the tallest bar's column, centred.
        const QImage image = drawnOnBackground(&cell);
        // The 18 px wide bars are centred in the 40 px cell, so they start at (40 - 18) / 2 = 11.
        // The middle bar starts 1.5 + 3.5 * 2 = 8.5 further on, and 1 more is its centre: 20.5,
        // cut to column 20. The bar spans 19.5 to 21.5, so that column is fully covered.
        const int column = int(11 + 1.5 + 3.5 * 2 + 1);
        int lit = 0;
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(column, y) != QColor::fromRgba(theme::P.bg)) ++lit;
        // A 3 px bar centred on y = 20 runs from 18.5 to 21.5, so it can touch four pixel rows,
        // two of them by half.
        QVERIFY2(lit >= 3 && lit <= 4, qPrintable(QString::number(lit)));
    }

    // Pausing freezes the shapes and eases the amplitude down over 260 ms.
    void playingBarsShrinkWhenPaused()
    {
        PlayingBars bars(true);
        bars.show();
        QCOMPARE(bars.motion().amplitude(), 1.0);
        clock_.advance(1234);
        const double t = bars.motion().t();
        // One cycle of t takes 6000 ms, as the 600 ms step for 0.1 at the end of this test also
        // shows: 1234 / 6000 is about 0.206.
        QVERIFY(t > 0.2 && t < 0.21);
        const QList<double> playingHeights = barHeights(bars.motion());

        bars.setPlaying(false);
        QVERIFY(!bars.motion().ticking());
        clock_.advance(theme::equaliser::amplitudeMs / 2);
        QCOMPARE(bars.motion().t(), t);
        const double half = bars.motion().amplitude();
        QVERIFY(half > 0 && half < 1);
        const QList<double> halfway = barHeights(bars.motion());
        for (int i = 0; i < 5; ++i) {
            // The phase is frozen, so the amplitude alone changes the heights. At half time each
            // bar lies between its 3 px rest height and the height it had when paused.
            QVERIFY(halfway[i] <= playingHeights[i]);
            QVERIFY(halfway[i] > 3);
        }
        clock_.advance(theme::equaliser::amplitudeMs / 2);
        QCOMPARE(bars.motion().amplitude(), 0.0);
        QCOMPARE(barHeights(bars.motion()), QList<double>(5, 3.0));

        // Playing again resumes from the frozen phase.
        bars.setPlaying(true);
        QVERIFY(bars.motion().ticking());
        clock_.advance(600);
        // The time spent paused is not added: t goes on from the frozen value by 600 / 6000 = 0.1.
        QVERIFY(qAbs(bars.motion().t() - (t + 0.1)) < 1e-9);
    }

    void playingBarsStartAtTheirTarget_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<double>("rest");
        QTest::addColumn<double>("amplitude");
        // The rest amplitude counts only while nothing plays, so this row expects 1.0 despite its
        // 0.7.
        QTest::newRow("playing") << true << 0.7 << 1.0;
        QTest::newRow("resting on a station card") << false << 0.7 << 0.7;
        QTest::newRow("paused in a row") << false << 0.0 << 0.0;
    }
    void playingBarsStartAtTheirTarget()
    {
        QFETCH(bool, playing);
        QFETCH(double, rest);
        QFETCH(double, amplitude);
        PlayingBars bars(playing, std::nullopt, rest);
        // The clock has not moved since construction, so the amplitude must start at its target
        // and not ease towards it.
        QCOMPARE(bars.motion().amplitude(), amplitude);
        QCOMPARE(bars.motion().ticking(), playing);
        QCOMPARE(bars.size(), QSize(18, 18));
    }

    void barGeometry()
    {
        // Bars are 2 px wide, 3.5 px apart, centred, between 3 px and their full height.
        for (int i = 0; i < 5; ++i) {
            const QRectF full = playing_bars::barRect(i, 0.25, 1.0);
            QCOMPARE(full.left(), 1.5 + 3.5 * i);
            QCOMPARE(full.width(), 2.0);
            QCOMPARE(full.center().y(), 9.0);
            // The full heights are symmetric about the middle bar. Each bar is checked against its
            // own limit, because at a given t the bars stand at different points of their swing.
            const QList<double> tallest{8, 12, 16, 12, 8};
            QVERIFY(full.height() >= 3 && full.height() <= tallest[i]);
        }
        // sin = 1 at the top of bar 0's swing: its full 8 px.
        QCOMPARE(playing_bars::barRect(0, 1.0 / 20, 1.0).height(), 8.0);
    }

    void roundBtnSizes_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<BtnSize>("sizeClass");
        QTest::addColumn<int>("diameter");
        QTest::newRow("48") << 48.0 << BtnSize::l << 48;
        // The requested size is mapped to one of three classes, and the class sets the diameter:
        // 46 grows to 48 and 35 to 40, while 34 falls into the small class and shrinks to 32.
        QTest::newRow("46") << 46.0 << BtnSize::l << 48;
        QTest::newRow("40") << 40.0 << BtnSize::m << 40;
        QTest::newRow("35") << 35.0 << BtnSize::m << 40;
        QTest::newRow("34") << 34.0 << BtnSize::s << 32;
    }
    void roundBtnSizes()
    {
        QFETCH(double, size);
        QFETCH(BtnSize, sizeClass);
        QFETCH(int, diameter);
        RoundBtn button(QStringLiteral("shuffle"), QStringLiteral("Shuffle"), false, false, size, {});
        QCOMPARE(button.sizeClass(), sizeClass);
        QCOMPARE(button.sizeHint(), QSize(diameter, diameter));
    }

    void roundBtnIconColour_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QColor>("color");
        // Qt Test calls a _data function before init(), so the theme has not been applied for this
        // test when the rows are built, and they hold fixed colours. The active heart has a colour
        // of its own; another active icon takes the first swatch, which matches theme::apply(0).
        QTest::newRow("liked heart") << QStringLiteral("heart-filled") << true << QColor::fromRgba(0xFFFF5C7A);
        QTest::newRow("shuffle on") << QStringLiteral("shuffle") << true << QColor::fromRgba(theme::kSwatches[0]);
        QTest::newRow("heart off") << QStringLiteral("heart-filled") << false << QColor::fromRgba(0xFFF7F7F8);
        QTest::newRow("shuffle off") << QStringLiteral("shuffle") << false << QColor::fromRgba(0xFFF7F7F8);
    }
    void roundBtnIconColour()
    {
        QFETCH(QString, icon);
        QFETCH(bool, active);
        QFETCH(QColor, color);
        RoundBtn button(icon, QStringLiteral("Like"), active, false, 48, {});
        button.resize(button.sizeHint());
        button.show();
        // Lets the entry animation finish, so the icon is at its final size when it is drawn.
        clock_.advance(theme::round_btn::enterMs);
        QCOMPARE(button.iconColor(), color);
        // The icon is drawn in that colour (its strokes blend with the circle at their edges).
        QVERIFY(pixelsNear(drawnOnBackground(&button), color, 40) > 0);
    }

    void roundBtnBehaviour()
    {
        QWidget window;
        window.resize(200, 200);
        QList<QWidget*> taps;
        auto* button = new RoundBtn(
            QStringLiteral("heart"), QStringLiteral("Like"), false, true, 40, [&](QWidget* self) { taps << self; },
            &window);
        button->setGeometry(20, 20, 40, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(button->tooltip(), std::optional(QStringLiteral("Like")));
        // The icon springs in from 0.9 when shown, from 1.3 when it becomes active.
        QCOMPARE(button->iconScale(), 0.9);
        clock_.advance(theme::round_btn::enterMs);
        QCOMPARE(button->iconScale(), 1.0);
        button->setActive(true);
        QCOMPARE(button->iconScale(), 1.3);
        // Half the duration and then a full one add up to more than the animation needs, so it
        // must have come to rest at 1.0.
        clock_.advance(theme::round_btn::enterMs / 2);
        QVERIFY(button->iconScale() < 1.3);
        clock_.advance(theme::round_btn::enterMs);
        QCOMPARE(button->iconScale(), 1.0);
        // A new icon starts the spring again from 1.3, with the button's active state unchanged.
        button->setIcon(QStringLiteral("heart-filled"));
        QCOMPARE(button->iconScale(), 1.3);

        hoverWidget(button, true);
        // Each state is given its own animation time before the fill is read: 0.12 when hovered,
        // then 0.04 and the smaller face while pressed.
        clock_.advance(theme::round_btn::fillMs);
        QCOMPARE(button->fill(), theme::wa(0.12));
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(20, 20));
        clock_.advance(theme::timing::pressMs);
        QCOMPARE(button->fill(), theme::wa(0.04));
        QCOMPARE(button->faceScale(), RoundBtn::kPressScale);
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(20, 20));
        // The callback receives the button itself, which lets the next test's handler place a menu
        // relative to it.
        QCOMPARE(taps, QList<QWidget*>{button});
    }

    // A 48 px high button at (100, 200) opens its menu at (100, 254).
    void menuBelowOpensUnderTheView()
    {
        QWidget window;
        window.resize(800, 600);
        auto* holder = new QWidget(&window);
        // The button sits inside a holder, so its window position is the sum of both offsets: 60 +
        // 40 = 100 and 150 + 50 = 200. The position must be mapped through the parents and not
        // read from the button alone.
        holder->setGeometry(60, 150, 300, 300);
        auto* button = new RoundBtn(
            QStringLiteral("more"), QStringLiteral("More"), false, false, 48,
            [](QWidget* self) {
                MenuSpec spec;
                MenuItem item;
                item.label = QStringLiteral("Sort by title");
                spec.groups = {{item}};
                common::menuBelow(self, spec);
            },
            holder);
        button->setGeometry(40, 50, 48, 48);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(common::menuBelowPosition(button), QPoint(100, 254));

        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(24, 24));
        QWidget* layer = menu::openMenu();
        QVERIFY(layer);
        auto* panel = layer->findChild<MenuPanel*>();
        QVERIFY(panel);
        // The layer need not start at the window's origin, so positions are turned into layer
        // coordinates for placePanel and back again for the comparison.
        const QPoint layerOrigin = layer->mapTo(&window, QPoint(0, 0));
        QCOMPARE(panel->boxGeometry().topLeft() + layerOrigin,
                 menu::placePanel(QPoint(100, 254) - layerOrigin, panel->boxSize(), layer->size()) + layerOrigin);
        // The button ends at 200 + 48 = 248, so the panel must not cover it wherever placePanel
        // puts it.
        QVERIFY(panel->boxGeometry().top() + layerOrigin.y() > 248);
    }

    // The wash: the deep colour at the top, transparent at the bottom, no pointer input.
    void coverWash()
    {
        CoverWash wash(QString(), 200);
        // The widget is 60 px taller than the 200 px wash, which leaves an area below it where
        // nothing may be drawn.
        wash.resize(300, 260);
        QVERIFY(wash.testAttribute(Qt::WA_TransparentForMouseEvents));
        const CoverPalette& palette = wash.tone().palette();
        QImage image(wash.size(), QImage::Format_ARGB32_Premultiplied);
        // The image starts transparent and the empty render flags leave out background and
        // children, so each alpha value read below comes from the wash alone.
        image.fill(Qt::transparent);
        wash.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        const QColor top = image.pixelColor(150, 0);
        QVERIFY(qAbs(top.red() - palette.deep.red()) <= 2 && qAbs(top.blue() - palette.deep.blue()) <= 2);
        QVERIFY(top.alpha() >= 250);
        // Row 90 is 90 / 200 = 0.45 of the way down, where the wash should still have an alpha of
        // about 0.55.
        const QColor middle = image.pixelColor(150, 90);
        QVERIFY(qAbs(middle.alphaF() - 0.55) < 0.03);
        QVERIFY(image.pixelColor(150, 199).alpha() < 6);
        // Nothing below the wash's height.
        QCOMPARE(image.pixelColor(150, 230).alpha(), 0);
    }

private:
    motion::ManualClock clock_;
};

QTEST_MAIN(TestPageParts)
#include "tst_page_parts.moc"
