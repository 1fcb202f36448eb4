#pragma once

// The settings dialog of one installed plug-in: its header, its account, the
// settings its manifest declares (text, password, switch or choice), its
// capabilities and navigation pages, its permissions with the switch that
// lets it start local programs, and uninstalling it. A running plug-in takes
// changed values through the state; for a stopped one the dialog writes its
// settings file itself, and only when a value changed.

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <memory>
#include <utility>

#include "music/models.h"
#include "pages/common/plugin_dialog.h"
#include "plugin/plugin_manifest.h"

class AppState;
class Btn;
class QLineEdit;
class QScrollArea;
class Toggle;

namespace plugin {
class PluginSource;
}

namespace plugin_ui {
class DangerTextBtn;
class PluginDialogHeader;
}  // namespace plugin_ui

namespace plugin_settings {

class ChoiceButton;

inline constexpr int kWidth = 560;

// Opens the dialog of the plug-in in the plug-in dialog host; returns at once.
// Without `running` the plug-in counts as stopped.
void showPluginSettings(QWidget* context, AppState& app, const plugin::PluginManifest& manifest, const QString& folder,
                        std::shared_ptr<plugin::PluginSource> running = nullptr);

// What the dialog shows.
struct PluginSettings {
    plugin::PluginManifest manifest;
    QString folder;
    std::shared_ptr<plugin::PluginSource> running;
    plugin_ui::CloseDialog close;
};

// Setting values in the order of the file they came from.
using SavedValues = QList<std::pair<QString, QString>>;

// The dialog's content and what it keeps while it is open.
class PluginSettingsState : public QWidget {
    Q_OBJECT

public:
    PluginSettingsState(AppState& app, PluginSettings widget, QWidget* parent = nullptr);
    ~PluginSettingsState() override;

    // Whether the setting is edited in a text field: everything but a switch
    // and a choice that has options.
    static bool _isText(const Setting& setting);
    // The current values: a running plug-in's for the declared keys; a stopped
    // one's settings file (every member, as text), or nothing when it cannot
    // be read as a JSON object.
    SavedValues _readSaved() const;
    // <support>/plugin-data/<id>/settings.json
    QString _dataFile() const;
    // The view of one setting.
    QWidget* _item(const Setting& setting);
    // The account card.
    QWidget* _account();
    // Saves what changed and closes; a failure keeps the dialog open.
    void _save();
    // Closes the dialog, asks, then uninstalls.
    void _uninstall();

    const PluginSettings& widget() const { return widget_; }
    const QList<Setting>& items() const { return items_; }
    const SavedValues& saved() const { return saved_; }
    const QMap<QString, QString>& values() const { return values_; }
    const QSet<QString>& ops() const { return ops_; }
    bool programs() const { return programs_; }
    bool saving() const { return saving_; }
    const QSet<QString>& revealed() const { return revealed_; }

    // The views, for tests and the gallery; null when not shown.
    plugin_ui::PluginDialogHeader* header() const { return header_; }
    QScrollArea* body() const { return scroll_; }
    QLineEdit* field(const QString& key) const { return text_.value(key); }
    Toggle* switchOf(const QString& key) const { return switches_.value(key); }
    ChoiceButton* choiceOf(const QString& key) const { return choices_.value(key); }
    Btn* revealButton(const QString& key) const { return eyes_.value(key); }
    Toggle* programsSwitch() const { return programsSwitch_; }
    plugin_ui::DangerTextBtn* uninstallButton() const { return uninstall_; }
    Btn* cancelButton() const { return cancel_; }
    Btn* saveButton() const { return save_; }
    Btn* doneButton() const { return done_; }
    QWidget* accountCard() const { return account_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {kWidth, heightForWidth(kWidth)}; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void refresh();
    void rebuildHeader();
    void layoutParts();
    void setSaving(bool saving);
    void setChoice(const Setting& setting);
    QMap<QString, QString> valuesToSave() const;
    int bodyHeight(int width) const;
    static QCoro::Task<void> saveTask(QPointer<PluginSettingsState> self, QPointer<AppState> app, PluginSettings widget,
                                      QString dataFile, SavedValues saved, QMap<QString, QString> values,
                                      QStringList order, bool programs);
    static QCoro::Task<void> uninstallTask(QPointer<QWidget> context, QPointer<AppState> app, QString id,
                                           QString folder, QString name);

    AppState& app_;
    PluginSettings widget_;
    QList<Setting> items_;
    SavedValues saved_;
    QMap<QString, QString> values_;
    QMap<QString, QLineEdit*> text_;
    QSet<QString> ops_;
    bool programs_ = false;
    QSet<QString> revealed_;
    bool saving_ = false;
    bool active_ = false;

    plugin_ui::PluginDialogHeader* header_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* bodyContent_ = nullptr;
    QWidget* footer_ = nullptr;
    QMap<QString, Toggle*> switches_;
    QMap<QString, ChoiceButton*> choices_;
    QMap<QString, Btn*> eyes_;
    Toggle* programsSwitch_ = nullptr;
    plugin_ui::DangerTextBtn* uninstall_ = nullptr;
    Btn* cancel_ = nullptr;
    Btn* save_ = nullptr;
    Btn* done_ = nullptr;
    QWidget* account_ = nullptr;
};

}  // namespace plugin_settings
