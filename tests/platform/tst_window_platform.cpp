#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>

#include "platform/window_platform.h"
#include "support/temp_env.h"

namespace {

// The desktop's settings service as the portal offers it: Read answers the
// colour scheme wrapped in two variants, and changes are announced with
// SettingChanged.
class PortalSettings : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit PortalSettings(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    std::atomic<uint> scheme = 1;

public slots:
    QDBusVariant Read(const QString& group, const QString& key)
    {
        if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme.load())));
    }

signals:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

// What readLightPreference answers, waited for; none while it has not.
using Answer = std::optional<std::optional<bool>>;

Answer lightPreference()
{
    Answer answer;
    int calls = 0;
    QObject context;
    platform::readLightPreference(&context, [&answer, &calls](std::optional<bool> light) {
        answer = light;
        ++calls;
    });
    // Never at once: the answer comes on the main loop.
    if (calls != 0) return Answer();
    if (!QTest::qWaitFor([&calls] { return calls > 0; }, 5000)) return Answer();
    QTest::qWait(20);  // and only once
    return calls == 1 ? answer : Answer();
}

bool writeText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

}  // namespace

class TestWindowPlatform : public QObject {
    Q_OBJECT

private slots:
    void colorSchemeAsLightPreference_data()
    {
        QTest::addColumn<uint>("scheme");
        QTest::addColumn<int>("expected");  // -1 none, 0 dark, 1 light
        QTest::newRow("no preference") << 0u << -1;
        QTest::newRow("prefers dark") << 1u << 0;
        QTest::newRow("prefers light") << 2u << 1;
        QTest::newRow("unknown value") << 7u << -1;
    }

    void colorSchemeAsLightPreference()
    {
        QFETCH(uint, scheme);
        QFETCH(int, expected);
        const std::optional<bool> light = platform::lightPreferenceFromColorScheme(scheme);
        QCOMPARE(light ? int(*light) : -1, expected);
    }

    void withoutASessionBusThereIsNoPreference()
    {
        ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", QByteArray());
        QCOMPARE(lightPreference(), Answer(Answer::value_type()));
    }

    // Runs last: it points this process's session bus at a private one, which
    // could start a portal on demand.
    void readsAndFollowsTheDesktopSetting()
    {
        QTemporaryDir dir;
        const QString started = dir.filePath(QStringLiteral("portal started"));
        QVERIFY(writeText(dir.filePath(QStringLiteral("services/portal.service")),
                          QStringLiteral("[D-BUS Service]\nName=org.freedesktop.portal.Desktop\n"
                                         "Exec=/usr/bin/touch '%1'\n")
                              .arg(started)));
        QVERIFY(writeText(dir.filePath(QStringLiteral("bus.conf")),
                          QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                         "<servicedir>%1/services</servicedir><policy context=\"default\">"
                                         "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                         "<allow own=\"*\"/></policy></busconfig>")
                              .arg(dir.path())));
        QProcess daemon;
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + dir.filePath("bus.conf"),
                                                     QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!daemon.waitForStarted(5000)) QSKIP("dbus-daemon is not available");
        QTRY_VERIFY(daemon.canReadLine());
        const QByteArray address = daemon.readLine().trimmed();
        ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", address);

        // No portal running: no answer, and none is started to give one.
        QCOMPARE(lightPreference(), Answer(Answer::value_type()));
        QVERIFY(!QFileInfo::exists(started));
        // ... although the bus would start one for any other caller.
        QDBusMessage activate = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
        QDBusConnection::sessionBus().asyncCall(activate);
        QTRY_VERIFY(QFileInfo::exists(started));

        QDBusConnection service = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("portal"));
        QVERIFY(service.isConnected());
        // The service answers from a thread of its own: the calls under test
        // block the main thread until the answer comes.
        QThread serviceThread;
        serviceThread.start();
        auto* desktop = new QObject;
        auto* settings = new PortalSettings(desktop);
        desktop->moveToThread(&serviceThread);
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), desktop));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        const auto announce = [settings](const QString& key, uint value) {
            QMetaObject::invokeMethod(settings, [settings, key, value] {
                emit settings->SettingChanged(QStringLiteral("org.freedesktop.appearance"), key, QDBusVariant(value));
            });
        };

        settings->scheme = 1;
        QCOMPARE(lightPreference(), Answer(false));
        settings->scheme = 2;
        QCOMPARE(lightPreference(), Answer(true));
        settings->scheme = 0;
        QCOMPARE(lightPreference(), Answer(std::optional<bool>()));

        // An answer that comes after its asker is gone reaches no one.
        int late = 0;
        auto* asker = new QObject;
        platform::readLightPreference(asker, [&late](std::optional<bool>) { ++late; });
        delete asker;
        QTest::qWait(50);
        QCOMPARE(late, 0);

        int changes = 0;
        QObject watcher;
        platform::onColorPreferenceChanged(&watcher, [&changes] { ++changes; });
        // The match rule goes out without a reply; a call on the same
        // connection is answered only after the bus has taken it.
        QVERIFY(QDBusConnection::sessionBus()
                    .interface()
                    ->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop"))
                    .value());
        announce(QStringLiteral("color-scheme"), 2);
        QTRY_COMPARE(changes, 1);
        announce(QStringLiteral("accent-color"), 0);
        announce(QStringLiteral("color-scheme"), 1);
        QTRY_COMPARE(changes, 2);

        service.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        QMetaObject::invokeMethod(
            desktop, [desktop] { delete desktop; }, Qt::BlockingQueuedConnection);
        serviceThread.quit();
        serviceThread.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        daemon.kill();
        daemon.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestWindowPlatform)
#include "tst_window_platform.moc"
