/*
 * Checks the layout of the message shown in place of missing content and the optional link beside
 * a section heading. Expected heights are computed from the same text styles through the line
 * height of a sample letter, so they follow the fonts of the machine. The locale is fixed to
 * English once for all tests, because one case compares a translated default label. The link's
 * colour change runs on a manual clock, installed anew for each test.
 */
#include <QTest>

#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/empty_message.h"
#include "ui/motion.h"
#include "ui/section_title.h"
#include "ui/text.h"
#include "ui/theme_tokens.h"

namespace {

class Action : public QWidget {
public:
    explicit Action(int width) { resize(width, 32); }
    // Reports the width set by the constructor, so a layout that goes by size hints gives each
    // action exactly its 80 by 32 px.
    QSize sizeHint() const override { return {width(), 32}; }
};

}  // namespace

class TestMessages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    }
    void init() { motion::setClock(&clock_); }
    void cleanup() { motion::setClock(nullptr); }

    // The column's height: title, then 10 px and the text, then 24 px and the actions.
    void emptyMessageStacksWhatItHas_data()
    {
        QTest::addColumn<bool>("withText");
        QTest::addColumn<int>("actions");
        QTest::newRow("title only") << false << 0;
        QTest::newRow("title and text") << true << 0;
        QTest::newRow("title and actions") << false << 2;
        QTest::newRow("everything") << true << 3;
    }
    void emptyMessageStacksWhatItHas()
    {
        QFETCH(bool, withText);
        QFETCH(int, actions);
        QList<QWidget*> buttons;
        for (int i = 0; i < actions; ++i) buttons << new Action(80);
        EmptyMessage message(QStringLiteral("No albums"),
                             withText ? std::optional<QString>(QStringLiteral("Add a folder")) : std::nullopt, buttons);
        // Every text here fits on one line at 600 px, so one line height per text is the whole
        // expected height. Size, weight and family must match those used by the message.
        const double title = theme::tx(QStringLiteral("x"), 30, theme::Ts().w(900).f(theme::F::wide)).lineHeight();
        const double text = theme::tx(QStringLiteral("x"), 15, theme::Ts().w(600)).lineHeight();
        double expected = title;
        if (withText) expected += 10 + text;
        if (actions > 0) expected += 24 + 32;
        // The sum is rounded up once at the end. Rounding each part would give a different height
        // for fractional line heights.
        QCOMPARE(message.contentHeight(600), int(std::ceil(expected)));

        // Laid out in a taller box: centred, the actions in a centred row 8 px apart.
        message.resize(600, 400);
        message.show();
        QVERIFY(QTest::qWaitForWindowExposed(&message));
        if (actions > 0) {
            // Three actions take 3 * 80 + 2 * 8 = 256 px, so the first one starts at (600 - 256) /
            // 2 = 172.
            const int row = actions * 80 + (actions - 1) * 8;
            QCOMPARE(buttons.first()->x(), (600 - row) / 2);
            for (int i = 1; i < actions; ++i) QCOMPARE(buttons[i]->x(), buttons[i - 1]->geometry().right() + 1 + 8);
            const int top = (400 - message.contentHeight(600)) / 2;
            // The actions end the column, so the last one's lower edge must meet the bottom of the
            // centred content.
            QCOMPARE(buttons.last()->geometry().bottom() + 1, top + message.contentHeight(600));
        }
    }

    void emptyMessageTextStopsAtTwoLines()
    {
        // 200 words need far more than two lines at 300 px, so the limit decides the height, not
        // the length.
        const QString longText = QString(QStringLiteral("words ")).repeated(200);
        EmptyMessage message(QStringLiteral("Nothing"), longText);
        EmptyMessage shortOne(QStringLiteral("Nothing"), QStringLiteral("words"));
        const double line = theme::tx(QStringLiteral("x"), 15, theme::Ts().w(600)).lineHeight();
        // Two lines at most: one line more than a short text.
        QVERIFY(std::abs(message.contentHeight(300) - shortOne.contentHeight(300) - line) <= 1);
        // A tiny width still lays out.
        QVERIFY(message.contentHeight(0) > 0);
    }

    void sectionTitleLink_data()
    {
        QTest::addColumn<bool>("withTap");
        QTest::addColumn<QString>("action");  // empty: none
        QTest::addColumn<QString>("shown");   // empty: no link
        QTest::newRow("no action at all") << false << QString() << QString();
        QTest::newRow("action text but no tap") << false << QStringLiteral("More") << QString();
        QTest::newRow("tap, default text") << true << QString() << QStringLiteral("All");
        QTest::newRow("tap and text") << true << QStringLiteral("More") << QStringLiteral("More");
    }
    void sectionTitleLink()
    {
        QFETCH(bool, withTap);
        QFETCH(QString, action);
        QFETCH(QString, shown);
        int taps = 0;
        // Left empty when there is no tap. An empty function, not a missing label, is what
        // suppresses the link.
        std::function<void()> onTap;
        if (withTap) onTap = [&] { ++taps; };
        QWidget window;
        window.resize(500, 100);
        auto* title = new SectionTitle(QStringLiteral("Recently played"), onTap,
                                       action.isEmpty() ? std::nullopt : std::optional<QString>(action), &window);
        title->setGeometry(0, 0, 500, 28);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(title->sizeHint().height(), 28);
        if (shown.isEmpty()) {
            QVERIFY(!title->link());
            QVERIFY(!title->findChild<Tap*>());
            return;
        }
        SectionLink* link = title->link();
        QVERIFY(link);
        QCOMPARE(link->text(), shown);
        // The link ends flush with the title's right edge: the last pixel of a 500 px width is
        // 499.
        QCOMPARE(link->geometry().right(), 499);
        QCOMPARE(link->color(), QColor::fromRgba(0xFFA1A1AA));
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(link, &enter);
        // The label's colour fades on hover, so the clock moves through the full time before the
        // final colour is compared.
        clock_.advance(theme::section_link::labelMs);
        QCOMPARE(link->color(), QColor::fromRgba(0xFFF7F7F8));
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

private:
    motion::ManualClock clock_;
};

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
