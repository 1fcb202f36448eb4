#pragma once

// The General tab: Appearance (accent swatches, language) and Lyrics on the
// left, Playback on the right.

#include <QWidget>

class AppState;
class StateBinding;
class Tap;
class Toggle;

namespace settings {

class GeneralTab : public QWidget {
    Q_OBJECT

public:
    explicit GeneralTab(AppState& app, QWidget* parent = nullptr);

    Tap* swatch(int index) const { return swatches_.value(index); }
    Tap* languageButton() const { return language_; }
    Toggle* miniLyricToggle() const { return miniLyric_; }
    Toggle* trayToggle() const { return tray_; }

private:
    void refresh();
    void openLanguageMenu();

    AppState& app_;
    QList<Tap*> swatches_;
    Tap* language_ = nullptr;
    Toggle* miniLyric_ = nullptr;
    Toggle* tray_ = nullptr;
    StateBinding* binding_ = nullptr;
};

}  // namespace settings
