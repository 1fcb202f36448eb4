#pragma once

#include <QCoroTask>
#include <QString>

#include "core/json.h"

// Small process services. The namespace is "sys" because a namespace named
// "system" would collide with ::system from <cstdlib>.
namespace sys {

// HOME, else USERPROFILE, else "".
QString homeDir();

// The folder below which every settings, state, cache and log file lives:
// APPDATA/Melvanto, else <home>/Melvanto. Computed at each call, never created.
QString supportDir();

// Opens a web address in the user's browser. Only http and https addresses
// with a host are passed on; returns whether one was.
bool openExternal(const QString& webAddress);

// Opens an existing folder in the file manager; returns whether it was passed on.
bool openExternalFolder(const QString& folder);

// Web sign-in is not offered on this platform: always fails with a StateError.
QCoro::Task<Json> webSignIn(Json options);

}  // namespace sys
