#include "shell/window_channel.h"

namespace window_channel {

namespace {

Handler& handler()
{
    static Handler current;
    return current;
}

}  // namespace

MissingHandler::MissingHandler(const QString& method)
    : std::runtime_error(QStringLiteral("no handler for %1 %2").arg(QLatin1String(kName), method).toStdString())
{}

void setHandler(Handler value) { handler() = std::move(value); }

void invoke(const QString& method)
{
    const Handler current = handler();
    if (!current) throw MissingHandler(method);
    current(method);
}

void invokeQuietly(const QString& method)
{
    try {
        invoke(method);
    } catch (...) {
        // The window keeps its native frame, through which it is moved.
    }
}

}  // namespace window_channel
