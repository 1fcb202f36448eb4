#include <QSignalSpy>
#include <QTest>

#include "core/toast.h"

using namespace std::chrono_literals;

class TestToast : public QObject {
    Q_OBJECT

private slots:
    void showsAndClearsAfterItsTime()
    {
        misc::ToastNotifier toast(60ms);
        QSignalSpy changes(&toast, &misc::ToastNotifier::changed);
        QVERIFY(!toast.value());

        toast.show(QStringLiteral("Saved"));
        QCOMPARE(toast.value(), std::optional<QString>(QStringLiteral("Saved")));
        QCOMPARE(changes.size(), 1);

        QTRY_VERIFY(!toast.value());
        QCOMPARE(changes.size(), 2);
        QVERIFY(!toast.isCounting());
    }

    void newToastReplacesAndRestartsTheTime()
    {
        misc::ToastNotifier toast;  // the designed 1800 ms; nothing waits for it
        QSignalSpy changes(&toast, &misc::ToastNotifier::changed);
        toast.show(QStringLiteral("first"));
        QTest::qWait(150);
        QVERIFY(toast.remaining() <= 1800ms - 150ms);

        toast.show(QStringLiteral("second"));
        QCOMPARE(toast.value(), std::optional<QString>(QStringLiteral("second")));
        QVERIFY(toast.remaining() > 1800ms - 150ms);
        QCOMPARE(changes.size(), 2);
    }

    void sameTextRestartsWithoutAChange()
    {
        misc::ToastNotifier toast;
        QSignalSpy changes(&toast, &misc::ToastNotifier::changed);
        toast.show(QStringLiteral("again"));
        QTest::qWait(150);
        toast.show(QStringLiteral("again"));
        QCOMPARE(changes.size(), 1);
        QVERIFY(toast.remaining() > 1800ms - 150ms);
    }

    void secondToastClearsOnItsOwnTime()
    {
        misc::ToastNotifier toast(80ms);
        QSignalSpy changes(&toast, &misc::ToastNotifier::changed);
        toast.show(QStringLiteral("first"));
        toast.show(QStringLiteral("second"));
        QTRY_VERIFY(!toast.value());
        QCOMPARE(changes.size(), 3);  // first, second, cleared
    }

    void processWideToastLastsItsDesignedTime()
    {
        misc::ToastNotifier& shared = misc::toast();
        QCOMPARE(&shared, &misc::toast());
        QCOMPARE(shared.duration(), 1800ms);

        QSignalSpy changes(&shared, &misc::ToastNotifier::changed);
        misc::showToast(QStringLiteral("Added to queue"));
        QCOMPARE(shared.value(), std::optional<QString>(QStringLiteral("Added to queue")));
        QVERIFY(shared.isCounting());
        QCOMPARE(changes.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestToast)
#include "tst_toast.moc"
