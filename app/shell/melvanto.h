#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "l10n/app_locale.h"
#include "state/app_state.h"

class AppLifecycleListener;
class ShortcutHandler;

// The root view: it owns the one AppState for the life of the window, starts
// the program's background work, and keeps the view tree in step with the
// accent swatch and the interface language. Its disposal, when the window
// goes, is the program's one shut-down hook.
class Melvanto : public QWidget {
    Q_OBJECT

public:
    explicit Melvanto(AppStateOptions options = {}, QWidget* parent = nullptr);
    ~Melvanto() override;

    AppState& app() const { return *app_; }

    // The locale the frame was last built with, and how often it was built.
    const l10n::Locale& frameLocale() const { return frameLocale_; }
    int frameBuilds() const { return frameBuilds_; }

    // Unsubscribes, detaches the shortcuts and disposes the AppState; once.
    void dispose();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void initState();
    void build();
    // Applies the frame's locale and re-syncs the process-wide message table.
    void buildFrame();
    void onState();
    // Every view below the root refreshes its bindings at once and repaints.
    void markViewsForRebuild();

    std::unique_ptr<AppState> app_;
    std::optional<int> swatch_;
    std::optional<QString> lang_;
    std::unique_ptr<ShortcutHandler> keys_;
    std::unique_ptr<AppLifecycleListener> lifecycle_;
    QMetaObject::Connection subscription_;
    l10n::Locale frameLocale_;
    int frameBuilds_ = 0;
    bool disposed_ = false;
};
