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
// so the support and cache folders of the program live there.
class TempHome {
public:
    TempHome();
    QString path() const { return dir_.path(); }
    QString supportDir() const { return dir_.path() + QStringLiteral("/appdata/Melvanto"); }

private:
    QTemporaryDir dir_;
    ScopedEnv appData_;
    ScopedEnv home_;
    ScopedEnv localAppData_;
};
