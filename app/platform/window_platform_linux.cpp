/*
 * Follows the desktop's light or dark preference on Linux and adjusts windows through Qt and raw
 * xcb requests. readLightPreference sends one asynchronous question to the portal on the session
 * bus and hands the result to its callback, whereas onColorPreferenceChanged only reports that the
 * setting changed, so its callback has to read again to learn the new value. Without a usable
 * session bus the first answers with no preference and the second installs nothing. The xcb
 * functions return without effect when Qt runs on a platform other than X11, and the console and
 * COM functions are empty here.
 */
#include "platform/window_platform.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

namespace {

// The desktop portal's settings service; "color-scheme" of the appearance
// namespace holds 0 (no preference), 1 (prefer dark) or 2 (prefer light).
constexpr char kPortalService[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kSettingsInterface[] = "org.freedesktop.portal.Settings";
constexpr char kAppearance[] = "org.freedesktop.appearance";
constexpr char kColorScheme[] = "color-scheme";
// A portal slower than this counts as no answer.
constexpr int kPortalTimeoutMs = 500;

QVariant unwrapped(QVariant value)
{
    // Read answers a variant inside a variant; ReadOne only one.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    return value;
}

bool hasSessionBus()
{
    // Without an address libdbus may try to launch a bus of its own.
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

// Waits for a round trip to the X server. The 0 asks the server to create the atom when the name
// is new, so XCB_ATOM_NONE here means that the request failed, not that the name was unknown. xcb
// allocates the reply and leaves it to the caller to free.
xcb_atom_t internAtom(xcb_connection_t* connection, const QByteArray& name)
{
    xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, name.size(), name.constData());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    free(reply);
    return atom;
}

class ColorPreferenceWatcher : public QObject {
    Q_OBJECT

public:
    // The context becomes the parent, so the watcher and whatever the callback captured live until
    // the context is destroyed, and Qt then drops the bus subscription as well.
    ColorPreferenceWatcher(QObject* context, std::function<void()> callback)
        : QObject(context), callback_(std::move(callback))
    {}

public slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
    {
        Q_UNUSED(value);
        // The portal sends this one signal for settings of every group, so others, such as fonts,
        // must be filtered out here.
        if (group == QLatin1String(kAppearance) && key == QLatin1String(kColorScheme)) callback_();
    }

private:
    std::function<void()> callback_;
};

}  // namespace

namespace platform {

void attachParentConsole() {}

void initializeCom() {}

void uninitializeCom() {}

bool registerWindowClass(const QIcon& icon)
{
    QGuiApplication::setWindowIcon(icon);
    return true;
}

void unregisterWindowClass() { QGuiApplication::setWindowIcon(QIcon()); }

void setWindowClassIcon(const QIcon& icon) { QGuiApplication::setWindowIcon(icon); }

int screenDpi(const QScreen* screen)
{
    // A null screen counts as unscaled. Otherwise the ratio scales the base of 96: 1.25 gives 120,
    // and 2.0 gives 192.
    if (!screen) return 96;
    return qRound(96.0 * screen->devicePixelRatio());
}

std::optional<bool> lightPreferenceFromColorScheme(uint colorScheme)
{
    switch (colorScheme) {
        case 1: return false;
        case 2: return true;
        default: return std::nullopt;
    }
}

// The callback never runs inside this call: the early answers are queued, and the bus reply
// arrives through the event loop. It runs at most once, and not at all when context is null or is
// destroyed before the answer.
void readLightPreference(QObject* context, std::function<void(std::optional<bool>)> callback)
{
    if (!context) return;
    const auto answer = [context, callback](std::optional<bool> light) {
        QMetaObject::invokeMethod(
            context, [callback, light] { callback(light); }, Qt::QueuedConnection);
    };
    if (!hasSessionBus()) return answer(std::nullopt);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return answer(std::nullopt);
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kPortalService), QLatin1String(kPortalPath),
                                                       QLatin1String(kSettingsInterface), QStringLiteral("Read"));
    call << QLatin1String(kAppearance) << QLatin1String(kColorScheme);
    // Without an owner of the name the bus answers at once with an error
    // instead of starting the portal, which on a fresh session takes longer
    // than the whole start of the window.
    call.setAutoStartService(false);
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(call, kPortalTimeoutMs), context);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, context, [callback](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusMessage reply = done->reply();
        // A timeout or a missing portal arrives as an error message rather than a reply, and ends
        // as no preference too.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return callback(std::nullopt);
        const QVariant value = unwrapped(reply.arguments().constFirst());
        bool ok = false;
        const uint scheme = value.toUInt(&ok);
        callback(ok ? lightPreferenceFromColorScheme(scheme) : std::nullopt);
    });
}

void setDarkTitleBar(QWidget* window, bool dark)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !window) return;
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t variant = internAtom(connection, QByteArrayLiteral("_GTK_THEME_VARIANT"));
    const xcb_atom_t utf8 = internAtom(connection, QByteArrayLiteral("UTF8_STRING"));
    if (variant == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return;
    const QByteArray value = dark ? QByteArrayLiteral("dark") : QByteArrayLiteral("light");
    // Format 8 means the property is made of bytes, so the length passed is the byte count without
    // a terminator. winId() creates the native window if there is none yet, so the property can be
    // set before the first show.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), variant, utf8, 8,
                        value.size(), value.constData());
    // xcb only buffers requests; without the flush this one could stay unsent until something else
    // writes to the connection.
    xcb_flush(connection);
}

void placeWindowInDevicePixels(QWidget* window, QPoint position)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Unlike setDarkTitleBar, this does not let winId() create the window: one without a handle is
    // left alone.
    if (!x11 || !window || !window->windowHandle()) return;
    xcb_connection_t* connection = x11->connection();
    // Coordinates may be negative on a layout with several screens. The casts keep their two's
    // complement bits, so -10 travels as 4294967286 and the server reads it as -10 again. Qt's
    // scaling is bypassed, so 100 stays 100 device pixels at any ratio.
    const uint32_t values[] = {uint32_t(int32_t(position.x())), uint32_t(int32_t(position.y()))};
    xcb_configure_window(connection, static_cast<xcb_window_t>(window->winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(connection);
}

void onColorPreferenceChanged(QObject* context, std::function<void()> callback)
{
    if (!hasSessionBus()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !context) return;
    auto* watcher = new ColorPreferenceWatcher(context, std::move(callback));
    // The slot is matched by its text at run time, so its parameter types must stay in step with
    // the signal's two strings and one variant; a mismatch would still compile.
    bus.connect(QLatin1String(kPortalService), QLatin1String(kPortalPath), QLatin1String(kSettingsInterface),
                QStringLiteral("SettingChanged"), watcher, SLOT(settingChanged(QString, QString, QDBusVariant)));
}

}  // namespace platform

#include "window_platform_linux.moc"
