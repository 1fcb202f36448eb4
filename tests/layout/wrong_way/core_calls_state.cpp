// A file of the core layer that calls into the state. It compiles, as every
// header of app/ is on the include path, but only a library that may use the
// state links it: in one of the core layer the call stays undefined.
#include <QString>

#include "state/routes.h"

QString wrongWayEncoded(const QString& text) { return routes::encodeComponent(text); }
