#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <chrono>

namespace platform {

// Tells when fonts are installed or removed, as the Windows font-change
// message does: it watches the font folders and reports once a burst of
// changes has settled.
class FontChangeWatcher : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kSettle{500};

    // The system's and the user's font folders when none are given.
    explicit FontChangeWatcher(QStringList folders = {}, std::chrono::milliseconds settle = kSettle,
                               QObject* parent = nullptr);

    static QStringList systemFontFolders();
    QStringList watchedFolders() const { return watcher_.directories(); }

signals:
    void fontsChanged();

private:
    QFileSystemWatcher watcher_;
    QTimer settle_;
};

}  // namespace platform
