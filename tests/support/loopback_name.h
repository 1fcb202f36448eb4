#pragma once

#include <QString>

// A name of this computer other than "localhost" (from /etc/hosts) that
// resolves to a loopback address, or "" when there is none.
QString loopbackName();
