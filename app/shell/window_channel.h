#pragma once

// The named method channel "melvanto/window" between the application and the
// window host: the drag strips ask it to move ("startDrag") or zoom ("zoom")
// the window. The host may answer a method by installing a handler; the
// runner installs none, so the window keeps its native frame and the calls
// fail, which callers drop.

#include <QString>
#include <functional>
#include <stdexcept>

namespace window_channel {

inline constexpr char kName[] = "melvanto/window";

// No handler answers the method.
class MissingHandler : public std::runtime_error {
public:
    explicit MissingHandler(const QString& method);
};

using Handler = std::function<void(const QString& method)>;

// Installs the host's handler; an empty one removes it.
void setHandler(Handler handler);

// Calls the method without arguments; throws MissingHandler when nothing
// answers. The result is not used.
void invoke(const QString& method);

// Calls the method and drops any failure: how the views call it.
void invokeQuietly(const QString& method);

}  // namespace window_channel
