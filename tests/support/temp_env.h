#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

// Points an environment variable at a value for the life of the object and
// restores the previous value afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    QByteArray name_;
    QByteArray previous_;
    bool hadPrevious_;
};

// A temporary home: APPDATA, HOME and LOCALAPPDATA point into a fresh folder,
// so the support and cache folders of the program live there. It goes once
// the settings writes into it have ended.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    QString path() const { return dir_.path(); }
    QString supportDir() const { return dir_.path() + QStringLiteral("/appdata/Melvanto"); }
    // Waits until the settings writes asked so far have reached
    // <support>/prefs.json (they are written off the main loop).
    bool prefsWritten() const;

private:
    QTemporaryDir dir_;
    ScopedEnv appData_;
    ScopedEnv home_;
    ScopedEnv localAppData_;
};
