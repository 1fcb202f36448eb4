#pragma once

// The General tab: Appearance (accent swatches, language) and Lyrics on the
// left, Playback and Storage on the right.

#include <QWidget>

class AppState;
class StateBinding;
class Toggle;

namespace settings {

class DropDown;
class Storage;
class Swatch;

class GeneralTab : public QWidget {
    Q_OBJECT

public:
    explicit GeneralTab(AppState& app, QWidget* parent = nullptr);

    Swatch* swatch(int index) const { return swatches_.value(index); }
    DropDown* languageButton() const { return language_; }
    Toggle* miniLyricToggle() const { return miniLyric_; }
    Toggle* trayToggle() const { return tray_; }
    Storage* storage() const { return storage_; }

private:
    void refresh();
    void openLanguageMenu();

    AppState& app_;
    QList<Swatch*> swatches_;
    DropDown* language_ = nullptr;
    Toggle* miniLyric_ = nullptr;
    Toggle* tray_ = nullptr;
    Storage* storage_ = nullptr;
    StateBinding* binding_ = nullptr;
    bool built_ = false;
};

}  // namespace settings
