#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>

// A shared library that is opened when first needed instead of being linked,
// for a table of functions looked up by name. Opening and looking up never
// throw: error() says afterwards what went wrong, and each user raises its
// own error with it. The library stays loaded for the life of the process.
class RuntimeLibrary {
public:
    // `fileName` as the dynamic loader takes it, such as "libz.so.1".
    explicit RuntimeLibrary(const QString& fileName);

    // Points `function` at the exported function `name`; null when the
    // library did not open or does not export it.
    template <typename F>
    void resolve(F*& function, const char* name)
    {
        function = loaded_ ? reinterpret_cast<F*>(library_.resolve(name)) : nullptr;
        if (loaded_ && !function) missing_.append(QString::fromLatin1(name));
    }

    // "" when the library opened and every function looked up was found.
    QString error() const;

private:
    QLibrary library_;
    bool loaded_ = false;
    QString loadError_;
    QStringList missing_;
};
