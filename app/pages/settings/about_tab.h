#pragma once

// The About tab: the program's icon and name over the About card with the
// version and update check, the switches for automatic checks and usage
// statistics, the source page and the log folder.

#include <QWidget>

#include "pages/settings/settings_blocks.h"

class AppState;
class Btn;
class Toggle;

namespace settings {

// The card; it follows the update check and analytics.
class About : public QWidget {
    Q_OBJECT

public:
    explicit About(AppState& app, QWidget* parent = nullptr);

    Btn* checkButton() const { return check_; }
    Toggle* autoCheckToggle() const { return autoCheck_; }
    Toggle* analyticsToggle() const { return analytics_; }
    Btn* sourceButton() const { return source_; }
    Btn* logsButton() const { return logs_; }

    // A row of label, optional hint and control that takes the height it needs.
    static QWidget* _line(Text label, QWidget* control, Text hint = {});

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Btn* check_ = nullptr;
    Toggle* autoCheck_ = nullptr;
    Toggle* analytics_ = nullptr;
    Btn* source_ = nullptr;
    Btn* logs_ = nullptr;
};

class AboutTab : public QWidget {
    Q_OBJECT

public:
    explicit AboutTab(AppState& app, QWidget* parent = nullptr);

    About* card() const { return card_; }

private:
    About* card_ = nullptr;
};

}  // namespace settings
