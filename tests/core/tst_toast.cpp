#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "core/toast.h"

using namespace std::chrono_literals;

namespace {

// Whether the toast's time started anew when `sinceShow` was started: at
// most the time since then is gone (1 ms for rounding). A time that ran on
// from the earlier show has lost the 300 ms slept before.
bool restartedAt(const misc::ToastNotifier& toast, const QElapsedTimer& sinceShow)
{
    const std::chrono::milliseconds left = toast.remaining();
    return left >= toast.duration() - std::chrono::milliseconds(sinceShow.elapsed()) - 1ms;
}

}  // namespace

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

    // The time passes without the event loop, so the first text cannot clear
    // in between, however slow the machine.
    void newToastReplacesAndRestartsTheTime()
    {
        misc::ToastNotifier toast;  // the designed 1800 ms; nothing waits for it
        QSignalSpy changes(&toast, &misc::ToastNotifier::changed);
        toast.show(QStringLiteral("first"));
        QThread::msleep(300);
        QVERIFY(toast.remaining() <= 1800ms - 300ms);

        QElapsedTimer sinceShow;
        sinceShow.start();
        toast.show(QStringLiteral("second"));
        QCOMPARE(toast.value(), std::optional<QString>(QStringLiteral("second")));
        QVERIFY(restartedAt(toast, sinceShow));
        QCOMPARE(changes.size(), 2);
    }

    void sameTextRestartsWithoutAChange()
    {
        misc::ToastNotifier toast;
        QSignalSpy changes(&toast, &misc::ToastNotifier::changed);
        toast.show(QStringLiteral("again"));
        QThread::msleep(300);
        QElapsedTimer sinceShow;
        sinceShow.start();
        toast.show(QStringLiteral("again"));
        QCOMPARE(changes.size(), 1);
        QVERIFY(restartedAt(toast, sinceShow));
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
