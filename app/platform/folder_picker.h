#pragma once

// The desktop's folder picker. On this platform it is Qt's directory dialog;
// tests put a picker of their own in its place.

#include <QString>
#include <functional>

class QWidget;

namespace platform {

// Asks for a folder over the window of `parent`, its confirm button labelled
// `confirmLabel`. `chosen` gets the absolute path of the folder picked; it is
// not called when the picker is cancelled, nor once the window is gone.
using FolderPicker =
    std::function<void(QWidget* parent, const QString& confirmLabel, std::function<void(QString path)> chosen)>;

// Opens the picker in use.
void pickFolder(QWidget* parent, const QString& confirmLabel, std::function<void(QString path)> chosen);
// Puts a picker in place of the dialog (tests); an empty one restores the dialog.
void setFolderPicker(FolderPicker picker);

}  // namespace platform
