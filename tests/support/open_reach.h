#pragma once

#include <QString>

#include "net/reach.h"

// While it lives, the covers and streams the program fetches on the
// plug-ins' behalf may go anywhere, this computer included, where the tests'
// servers are: as for a plug-in whose permission names every host.
class OpenReach {
public:
    OpenReach();
    ~OpenReach();
    OpenReach(const OpenReach&) = delete;
    OpenReach& operator=(const OpenReach&) = delete;

private:
    net::ReachPtr reach_;
};
