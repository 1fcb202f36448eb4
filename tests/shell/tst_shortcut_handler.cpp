#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "shell/shortcuts.h"
#include "state/app_state.h"
#include "support/temp_env.h"

namespace {

// Counts the key events the handler sees and claims the ones it is told to.
class CountingHandler : public ShortcutHandler {
public:
    using ShortcutHandler::ShortcutHandler;
    int presses = 0;
    int releases = 0;
    bool claim = false;

protected:
    bool _onKey(const QKeyEvent& event) override
    {
        (event.type() == QEvent::KeyPress ? presses : releases)++;
        return claim && event.type() == QEvent::KeyPress;
    }
};

}  // namespace

class TestShortcutHandler : public QObject {
    Q_OBJECT

private slots:
    void seesEveryKeyBetweenAttachAndDetach()
    {
        TempHome home;
        AppState app;
        QLineEdit field;
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        field.setFocus();

        CountingHandler handler(app);
        QTest::keyClick(field.windowHandle(), Qt::Key_A);
        QCOMPARE(handler.presses, 0);

        handler.attach();
        handler.attach();  // once is enough
        QVERIFY(handler.isAttached());
        QTest::keyClick(field.windowHandle(), Qt::Key_B);
        // Each key once, although it travels from the window to the field.
        QCOMPARE(handler.presses, 1);
        QCOMPARE(handler.releases, 1);
        QCOMPARE(field.text(), QStringLiteral("ab"));

        handler.claim = true;
        QTest::keyClick(field.windowHandle(), Qt::Key_C);
        QCOMPARE(handler.presses, 2);
        QCOMPARE(field.text(), QStringLiteral("ab"));  // handled keys stop here

        handler.detach();
        QVERIFY(!handler.isAttached());
        QTest::keyClick(field.windowHandle(), Qt::Key_D);
        QCOMPARE(handler.presses, 2);
        QCOMPARE(field.text(), QStringLiteral("abd"));
    }
};

QTEST_MAIN(TestShortcutHandler)
#include "tst_shortcut_handler.moc"
