/*
 * Registers a reach that allows every address under a fixed owner name, and releases it with the
 * same name and pointer when the object goes.
 */
#include "support/open_reach.h"

#include "net/reach_registry.h"

namespace {

const QString kOwner = QStringLiteral("tests: open reach");

class Everywhere final : public net::Reach {
public:
    bool allows(const QUrl&) const override { return true; }
    bool reachesLocal(const QUrl&) const override { return true; }
};

}  // namespace

OpenReach::OpenReach() : reach_(std::make_shared<const Everywhere>())
{
    net::ReachRegistry::instance().setReach(kOwner, reach_);
}

OpenReach::~OpenReach() { net::ReachRegistry::instance().release(kOwner, reach_); }
