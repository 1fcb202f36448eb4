#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

#include "platform/folder_picker.h"

namespace platform {

namespace {

FolderPicker& installed()
{
    static FolderPicker picker;
    return picker;
}

// The start folder: the user's music folder when there is one, else home.
QString startFolder()
{
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    return !music.isEmpty() && QDir(music).exists() ? music : QDir::homePath();
}

// A window-modal directory dialog that answers once and deletes itself.
void dialogPicker(QWidget* parent, const QString& confirmLabel, std::function<void(QString path)> chosen)
{
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setDirectory(startFolder());
    dialog->setLabelText(QFileDialog::Accept, confirmLabel);
    // The dialog is the window's child: it goes with the window, and its
    // answer with it.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen = std::move(chosen)](const QString& path) {
        if (!path.isEmpty()) chosen(QDir(path).absolutePath());
    });
    dialog->open();
}

}  // namespace

void pickFolder(QWidget* parent, const QString& confirmLabel, std::function<void(QString path)> chosen)
{
    if (const FolderPicker& picker = installed()) {
        const QPointer<QWidget> window(parent ? parent->window() : nullptr);
        picker(parent, confirmLabel, [window, asked = parent != nullptr, chosen = std::move(chosen)](QString path) {
            if (!asked || window) chosen(std::move(path));
        });
        return;
    }
    dialogPicker(parent, confirmLabel, std::move(chosen));
}

void setFolderPicker(FolderPicker picker) { installed() = std::move(picker); }

}  // namespace platform
