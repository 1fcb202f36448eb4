#pragma once

// The music-folders dialog of the local source: the folders it scans, each
// opened in the file manager by a click on its path and dropped by its close
// button; adding a folder and rescanning. It follows the state, so folders
// and the scan show at once.

#include <QList>
#include <QStringList>
#include <QWidget>

class AppState;
class Btn;
class IconBtn;
class QScrollArea;
class Tap;

namespace settings {

inline constexpr int kLocalSettingsWidth = 520;

// Opens the dialog over the context's window.
void _showLocalSettings(QWidget* context, AppState& state);

// One folder: its icon, its path (a tap opens it) and the close button.
class FolderRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 44;

    FolderRow(AppState& state, QString path, QWidget* parent = nullptr);

    const QString& path() const { return path_; }
    Tap* pathTap() const { return tap_; }
    IconBtn* removeButton() const { return remove_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString path_;
    Tap* tap_;
    IconBtn* remove_;
};

// The dialog's content.
class LocalFoldersView : public QWidget {
    Q_OBJECT

public:
    explicit LocalFoldersView(AppState& state, QWidget* parent = nullptr);

    const QStringList& folders() const { return folders_; }
    const QList<FolderRow*>& rows() const { return rows_; }
    Btn* addButton() const { return add_; }
    Btn* rescanButton() const { return rescan_; }
    // Whether the "no folders" line shows.
    bool showsNoFolders() const { return folders_.isEmpty(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void layoutChildren();
    double listTop() const;
    double listHeight() const;
    // The dialog measures its content when it is laid out: a new height asks it to.
    void askDialogLayout();

    AppState& state_;
    QStringList folders_;
    QList<FolderRow*> rows_;
    QScrollArea* scroll_;
    QWidget* list_;
    Btn* add_;
    Btn* rescan_;
};

}  // namespace settings
