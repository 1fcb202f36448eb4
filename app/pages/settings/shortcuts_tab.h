#pragma once

// The Shortcuts tab: the program's keyboard shortcuts, read-only, as two
// lists (playback, interface) with their key caps, and the media keys.

#include <QWidget>

class AppState;

namespace settings {

class Keys;

class ShortcutsTab : public QWidget {
    Q_OBJECT

public:
    explicit ShortcutsTab(AppState& app, QWidget* parent = nullptr);

    // One listed shortcut: its label and key caps.
    struct Listed {
        QString label;
        Keys* keys = nullptr;
    };
    // The lists as shown now: the playback list, then the interface list.
    QList<Listed> playbackList() const;
    QList<Listed> interfaceList() const;
    Keys* mediaKeys() const { return media_; }

private:
    QList<std::pair<int, Keys*>> playback_;
    QList<std::pair<int, Keys*>> interface_;
    Keys* media_ = nullptr;
};

}  // namespace settings
