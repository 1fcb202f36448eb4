#pragma once

#include <QUrl>
#include <memory>

namespace net {

// Where the program's fetches made on someone else's behalf may go (a
// plug-in's network permission): asked for every hop of such a fetch, each
// redirect, playlist entry and media segment.
class Reach {
public:
    virtual ~Reach() = default;

    // Whether the address may be requested, judged as written: its host, and
    // for a host on this computer the port a pattern names with it.
    virtual bool allows(const QUrl& url) const = 0;
    // Whether an allowed address may lead to this computer (a host name that
    // resolves to a loopback or link-local address).
    virtual bool reachesLocal(const QUrl& url) const = 0;
};

using ReachPtr = std::shared_ptr<const Reach>;

}  // namespace net
