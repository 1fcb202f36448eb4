/*
 * Swaps environment variables for the life of an object; the temporary home stacks three such
 * swaps over one folder. Members die in reverse order, so the variables are back before the folder
 * goes.
 */
#include "support/temp_env.h"

#include <QDir>

#include "core/settings_file.h"

ScopedEnv::ScopedEnv(const char* name, const QByteArray& value)
    : name_(name), previous_(qgetenv(name)), hadPrevious_(qEnvironmentVariableIsSet(name))
{
    // A null value unsets the variable, while an empty but non-null one sets it to empty.
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

ScopedEnv::~ScopedEnv()
{
    if (hadPrevious_)
        qputenv(name_.constData(), previous_);
    else
        qunsetenv(name_.constData());
}

TempHome::TempHome()
    : appData_("APPDATA", (dir_.path() + QStringLiteral("/appdata")).toUtf8()),
      home_("HOME", (dir_.path() + QStringLiteral("/home")).toUtf8()),
      localAppData_("LOCALAPPDATA", (dir_.path() + QStringLiteral("/localappdata")).toUtf8())
{
    QDir(dir_.path()).mkpath(QStringLiteral("appdata"));
    QDir(dir_.path()).mkpath(QStringLiteral("home"));
    QDir(dir_.path()).mkpath(QStringLiteral("localappdata"));
}

// Runs before any member is destroyed, so the wait happens while the folder still exists.
TempHome::~TempHome() { prefsWritten(); }

bool TempHome::prefsWritten() const
{
    return SettingsFile::at(supportDir() + QStringLiteral("/prefs.json")).waitForWrites(std::chrono::seconds(20));
}
