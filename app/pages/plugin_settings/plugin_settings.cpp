/*
 * Shows one installed plug-in's settings in a dialog and stores what the user changed. The
 * constructor first gathers the declared settings, their saved values and the program permission,
 * then builds the widgets once; after that only the header is rebuilt when state changes. Switches
 * and choices put their value in a shared map at once, while text fields keep theirs until saving
 * collects it. Saving and uninstalling run as static coroutines on copies and guarded pointers,
 * because the dialog can be gone before they end. A running plug-in gets its values through the
 * application state, a stopped one through its settings file.
 */
#include "pages/plugin_settings/plugin_settings.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>

#include "core/async.h"
#include "core/files.h"
#include "core/json.h"
#include "core/settings_limits.h"
#include "core/system.h"
#include "core/toast.h"
#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/common/dialog_parts.h"
#include "pages/common/plugin_texts.h"
#include "pages/common/theme_plugin_dialog_tokens.h"
#include "pages/plugin_settings/setting_views.h"
#include "plugin/export_scan.h"
#include "plugin/plugin_source.h"
#include "state/app_state.h"
#include "ui/action_dialogs.h"
#include "ui/buttons.h"
#include "ui/input_box.h"
#include "ui/menu_below.h"
#include "ui/no_bars.h"
#include "ui/state_binding.h"
#include "ui/tag_badge.h"
#include "ui/toggle.h"

namespace plugin_settings {

namespace plugin_dialog_look = theme::plugin_dialog;

namespace {

constexpr int kInset = 32;
constexpr int kTop = 28;
constexpr int kHeaderGap = 20;
constexpr int kBodyBottom = 24;
constexpr int kSectionGap = 28;
constexpr int kFooterPadding = 16;
constexpr int kFooterLeft = 18;
constexpr int kFooterButton = 96;
// Both heightForWidth() and layoutParts() count on this height, so the footer's vertical margins
// in build() have to stay equal to kFooterPadding.
constexpr int kFooterHeight = 2 * kFooterPadding + plugin_ui::DangerTextBtn::kHeight;

const QString kBoolean = QStringLiteral("boolean");
const QString kSelect = QStringLiteral("select");
const QString kPassword = QStringLiteral("password");
const QString kTrue = QStringLiteral("true");

// A JSON value as a setting's text: a string as it is, anything else in its
// compact JSON form (true gives "true", 5 gives "5").
QString textOf(const Json& value)
{
    if (value.is_string()) return json::toQString(value.get<std::string>());
    return QString::fromStdString(json::dump(value));
}

// Linear search in which the first match wins. `found` tells a key saved with an empty text from a
// key that is absent, as both return an empty string.
QString lookup(const SavedValues& saved, const QString& key, bool* found = nullptr)
{
    for (const auto& [k, v] : saved)
        if (k == key) {
            if (found) *found = true;
            return v;
        }
    if (found) *found = false;
    return {};
}

// The label an option shows: its own in the plug-in's words, else its value.
QString optionLabel(const QString& folder, const SettingOption& option)
{
    return option.label.isEmpty() ? option.value : plugin_ui::pluginTr(folder, option.label);
}

// An AppError supplies its own display text; for other exceptions the bytes of what() are read as
// UTF-8.
QString errorText(const std::exception& error)
{
    if (const auto* app = dynamic_cast<const AppError*>(&error)) return app->text();
    return QString::fromUtf8(error.what());
}

// A footer button is 96 px wide, or as wide as its label takes.
void fitFooterButton(Btn* button)
{
    // The size is fixed, so a button does not follow a later label change by itself; setSaving()
    // calls this again after it swaps the label.
    button->setFixedSize(std::max(kFooterButton, button->sizeHint().width()), button->sizeHint().height());
}

Btn* footerButton(const QString& label, BtnKind kind, QWidget* parent)
{
    auto* button = new Btn(label, BtnSize::l, kind, parent);
    fitFooterButton(button);
    return button;
}

}  // namespace

void showPluginSettings(QWidget* context, AppState& app, const plugin::PluginManifest& manifest, const QString& folder,
                        std::shared_ptr<plugin::PluginSource> running)
{
    // The builder captures the state by address and the manifest, folder and plug-in by value. The
    // caller's manifest and folder may therefore go away after the call, but the AppState has to
    // outlive the dialog.
    AppState* state = &app;
    plugin_ui::showPluginDialog(
        context,
        [state, manifest, folder, running](const plugin_ui::CloseDialog& close) -> QWidget* {
            return new PluginSettingsState(*state, PluginSettings{manifest, folder, running, close});
        },
        kWidth);
}

// The order of the steps matters: _readSaved() walks items_ for a running plug-in, values_ is
// filled from saved_, and build() reads items_, values_, ops_ and programs_. The binding comes
// last, once there are widgets to refresh.
PluginSettingsState::PluginSettingsState(AppState& app, PluginSettings widget, QWidget* parent)
    : QWidget(parent), app_(app), widget_(std::move(widget))
{
    // Settings without a key are left out, since the key is what ties a setting to its value, its
    // widget and its place in the file.
    for (const Setting& setting : widget_.manifest.info.settings)
        if (!setting.key.isEmpty()) items_ << setting;
    saved_ = _readSaved();
    for (const Setting& item : items_) {
        bool found = false;
        const QString value = lookup(saved_, item.key, &found);
        // The default counts only when the key is absent. A switch with the default "true" that
        // was saved as an empty text therefore opens off, not on. For a running plug-in each
        // declared key is present in saved_, so what it reports is used even when empty.
        values_.insert(item.key, found ? value : item.defaultValue);
    }
    // A running plug-in reports its operations itself; for a stopped one they are worked out from
    // its folder and main file. They feed the capability chips in build().
    ops_ = widget_.running ? widget_.running->ops() : plugin::exportsOf(widget_.folder, widget_.manifest.main);
    programs_ = AppState::allowPrograms().contains(widget_.manifest.info.id);
    build();
    auto* binding = new StateBinding(this, app_, StateArea::sources, [this] { refresh(); });
    binding->refreshNow();
}

PluginSettingsState::~PluginSettingsState() = default;

// Works by exclusion, so an unfamiliar type still gets a text field. So does a "select" without
// options, which would otherwise offer an empty menu and no way to enter a value.
bool PluginSettingsState::_isText(const Setting& setting)
{
    if (setting.type == kBoolean) return false;
    if (setting.type == kSelect && !setting.options.isEmpty()) return false;
    return true;
}

QString PluginSettingsState::_dataFile() const
{
    return AppState::supportDir() + QStringLiteral("/plugin-data/") + widget_.manifest.info.id +
           QStringLiteral("/settings.json");
}

SavedValues PluginSettingsState::_readSaved() const
{
    SavedValues saved;
    if (widget_.running) {
        // Only declared keys are asked for here, whereas the file branch below keeps undeclared
        // members too, because saveTask() has to write those back.
        for (const Setting& item : items_) saved.append({item.key, widget_.running->setting(item.key)});
        return saved;
    }
    try {
        const Json file = files::readJson(_dataFile(), files::kSettingsReadLimit);
        // With an empty result every setting shows its default, and saveTask() later counts each
        // one as changed because its key is not found.
        if (!file.is_object()) return saved;
        for (auto it = file.begin(); it != file.end(); ++it)
            saved.append({json::toQString(it.key()), textOf(it.value())});
    } catch (const std::exception&) {
        // missing, unreadable or not JSON: the defaults show
    }
    return saved;
}

void PluginSettingsState::build()
{
    const AppLocalizations& l = AppLocalizations::of(this);
    // The header is made while scroll_ and footer_ are still null, so the layoutParts() call
    // inside it takes its short branch and places the header alone.
    rebuildHeader();

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    theme::NoBars::apply(scroll_);
    scroll_->viewport()->setAutoFillBackground(false);
    bodyContent_ = new QWidget;
    bodyContent_->setAutoFillBackground(false);
    auto* body = new QVBoxLayout(bodyContent_);
    body->setContentsMargins(kInset, 0, kInset, kBodyBottom);
    body->setSpacing(0);
    bool first = true;
    // Adds a section heading with the given gap below it. Which section comes first depends on the
    // plug-in, so the space between sections is added before each one except the first that is
    // really shown.
    const auto section = [&](const QString& title, int gap) {
        if (!first) body->addSpacing(kSectionGap);
        first = false;
        body->addWidget(plugin_ui::sectionLabel(title));
        body->addSpacing(gap);
    };

    if (widget_.running && widget_.running->can(QStringLiteral("signIn"))) {
        section(l.pluginSectionAccount(), 10);
        body->addWidget(_account());
    }
    if (!items_.isEmpty()) {
        section(l.pluginSettingsTitle(), 16);
        for (int i = 0; i < items_.size(); ++i) {
            if (i > 0) body->addSpacing(16);
            body->addWidget(_item(items_[i]));
        }
    }
    const QStringList labels = plugin_ui::capabilityLabels(ops_, l);
    const QStringList titles = plugin_ui::navTitles(widget_.manifest, widget_.folder);
    if (!labels.isEmpty() || !titles.isEmpty()) {
        section(l.pluginSectionCapabilities(), 12);
        QList<QWidget*> chips;
        for (const QString& label : labels) chips << new plugin_ui::InfoChip(label);
        for (const QString& title : titles) chips << new plugin_ui::InfoChip(title, QStringLiteral("sidebar"));
        body->addWidget(new ChipFlow(chips));
    }
    section(l.pluginSectionPermissions(), 12);
    body->addWidget(new plugin_ui::PermRow({.icon = QStringLiteral("globe"),
                                            .title = l.pluginPermNetwork(),
                                            .detail = plugin_ui::hostsText(widget_.manifest, l)}));
    const bool hasPrograms = !widget_.manifest.programs.isEmpty();
    if (hasPrograms) {
        body->addSpacing(16);
        programsSwitch_ = new Toggle(programs_, {});
        // Flipping the switch only stages the choice in programs_. The permission itself changes
        // in saveTask(), so Cancel leaves it as it was.
        programsSwitch_->setOnChanged([this](bool on) {
            programs_ = on;
            programsSwitch_->setValue(on);
        });
        programsSwitch_->setTooltip(l.pluginPermProcess());
        body->addWidget(new plugin_ui::PermRow({.icon = QStringLiteral("terminal"),
                                                .title = l.pluginPermProcess(),
                                                .detail = plugin_ui::programsText(widget_.manifest.programs, l)},
                                               programsSwitch_));
    }
    if (!widget_.running) {
        body->addSpacing(20);
        body->addWidget(new HelpText(l.pluginDisabledHint()));
    }
    // Takes up spare height, so the sections stay together at the top when the viewport is taller
    // than they are.
    body->addStretch(1);
    // setWidget() takes ownership of the content and turns its autoFillBackground on, so the flag
    // has to be cleared again after this call; clearing it earlier is not enough.
    scroll_->setWidget(bodyContent_);
    // The scroll area fills the widget it is given; the card shows through.
    bodyContent_->setAutoFillBackground(false);

    footer_ = new QWidget(this);
    auto* row = new QHBoxLayout(footer_);
    row->setContentsMargins(kFooterLeft, kFooterPadding, kInset, kFooterPadding);
    row->setSpacing(0);
    uninstall_ = new plugin_ui::DangerTextBtn(l.pluginUninstallBtn(), [this] { _uninstall(); });
    row->addWidget(uninstall_);
    row->addStretch(1);
    // Cancel and Save appear only when there is something to edit, a setting or the program
    // permission. Otherwise there is a single Done button and save_ stays null, which setSaving()
    // allows for.
    if (!items_.isEmpty() || hasPrograms) {
        cancel_ = footerButton(l.actionCancel(), BtnKind::secondary, footer_);
        cancel_->setOnTap(widget_.close);
        save_ = footerButton(l.actionSave(), BtnKind::primary, footer_);
        save_->setOnTap([this] { _save(); });
        row->addWidget(cancel_);
        row->addSpacing(8);
        row->addWidget(save_);
    } else {
        done_ = footerButton(l.actionDone(), BtnKind::primary, footer_);
        done_->setOnTap(widget_.close);
        row->addWidget(done_);
    }
}

// Builds the view for one setting and registers its control under the key in text_, switches_ or
// choices_, where the other methods look it up. A setting without a label shows its key.
QWidget* PluginSettingsState::_item(const Setting& setting)
{
    const AppLocalizations& l = AppLocalizations::of(this);
    const QString folder = widget_.folder;
    const QString label = setting.label.isEmpty() ? setting.key : plugin_ui::pluginTr(folder, setting.label);
    const QString help = setting.help.isEmpty() ? QString() : plugin_ui::pluginTr(folder, setting.help);
    const QString key = setting.key;
    auto* view = new QWidget;

    if (setting.type == kBoolean) {
        auto* row = new QHBoxLayout(view);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        row->addWidget(new ItemText(label, help, ItemText::Kind::row), 1);
        // Only the exact text "true" turns the switch on; "True" or "1" would show as off.
        auto* toggle = new Toggle(values_.value(key) == kTrue, {});
        toggle->setTooltip(label);
        toggle->setOnChanged([this, key, toggle](bool on) {
            // Off is stored as the empty text, never "false".
            values_.insert(key, on ? kTrue : QString());
            toggle->setValue(on);
        });
        switches_.insert(key, toggle);
        row->addWidget(toggle, 0, Qt::AlignVCenter);
        return view;
    }

    // With switches handled above, only a choice that has options gets here.
    if (!_isText(setting)) {
        auto* row = new QHBoxLayout(view);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        row->addWidget(new ItemText(label, help, ItemText::Kind::row), 1);
        auto* choice = new ChoiceButton;
        choices_.insert(key, choice);
        // The entries are made anew at each tap, so the tick follows the value chosen last rather
        // than the one the dialog opened with.
        choice->setOnTap([this, setting, choice] {
            std::vector<MenuItem> entries;
            for (const SettingOption& option : setting.options) {
                MenuItem entry;
                entry.label = optionLabel(widget_.folder, option);
                entry.ticked = option.value == values_.value(setting.key);
                const QString value = option.value;
                entry.onTap = [this, setting, value] {
                    values_.insert(setting.key, value);
                    // Has to follow the insert, because setChoice() reads the new value from
                    // values_.
                    setChoice(setting);
                };
                entries.push_back(std::move(entry));
            }
            MenuSpec spec;
            spec.groups = {QList<MenuItem>(entries.begin(), entries.end())};
            common::menuBelow(choice, std::move(spec));
        });
        row->addWidget(choice, 0, Qt::AlignVCenter);
        // Shows the initial value. The button must already be in choices_, as setChoice() finds it
        // there and returns without doing anything otherwise.
        setChoice(setting);
        return view;
    }

    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* labelLine = new QHBoxLayout;
    labelLine->setSpacing(8);
    auto* labelText = new ItemText(label, QString(), ItemText::Kind::field);
    // Keeps the label no wider than its text, so the link sits right beside it and the stretch
    // takes the rest of the line.
    labelText->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    labelLine->addWidget(labelText, 0, Qt::AlignVCenter);
    if (!setting.link.isEmpty()) {
        const QString link = setting.link;
        labelLine->addWidget(new GetLink(l.pluginGetIt(), [link] { sys::openExternal(link); }), 0, Qt::AlignVCenter);
    }
    labelLine->addStretch(1);
    column->addLayout(labelLine);
    column->addSpacing(8);

    auto* fieldRow = new QWidget;
    auto* fieldLayout = new QHBoxLayout(fieldRow);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    fieldLayout->setSpacing(8);
    InputBox::Options options;
    options.fontSize = 14;
    options.fontWeight = 500;
    // Enter in a text field saves the whole dialog, just as the Save button does; _save() ignores
    // it while a save is running.
    options.onSubmitted = [this](const QString&) { _save(); };
    auto* input = new InputBox(options);
    QLineEdit* editor = input->editor();
    editor->setText(values_.value(key));
    // setText() leaves the cursor at the end, which would scroll a long value so that its
    // beginning is hidden.
    editor->setCursorPosition(0);
    editor->setAccessibleName(label);
    editor->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // What is typed stays in the editor and does not reach values_; valuesToSave() reads it
    // through this map.
    text_.insert(key, editor);
    fieldLayout->addWidget(input, 1);
    if (setting.type == kPassword) {
        editor->setEchoMode(QLineEdit::Password);
        // Adds to the hints already set instead of replacing them, so prediction stays off for
        // passwords too.
        editor->setInputMethodHints(editor->inputMethodHints() | Qt::ImhSensitiveData | Qt::ImhHiddenText);
        auto* eye = new Btn(QString(), BtnSize::s, BtnKind::secondary);
        eye->setIcon(QStringLiteral("eye"));
        eye->setTooltip(l.actionShow());
        eyes_.insert(key, eye);
        // revealed_ holds the keys whose text is readable now. The first tap adds the key and
        // shows the text, the next removes it and hides the text again. The icon and tooltip name
        // what the next tap will do.
        eye->setOnTap([this, key, editor, eye] {
            const AppLocalizations& t = AppLocalizations::of(this);
            const bool show = !revealed_.contains(key);
            if (show)
                revealed_.insert(key);
            else
                revealed_.remove(key);
            editor->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
            eye->setIcon(show ? QStringLiteral("eye-off") : QStringLiteral("eye"));
            eye->setTooltip(show ? t.actionHide() : t.actionShow());
        });
        fieldLayout->addWidget(eye, 0, Qt::AlignVCenter);
    }
    column->addWidget(new plugin_ui::FieldShell(editor, fieldRow, 40));
    if (!help.isEmpty()) {
        column->addSpacing(6);
        column->addWidget(new HelpText(help));
    }
    return view;
}

// Puts the label of the current value on the button. A value that matches no option, such as a
// saved "c" when only "a" and "b" are offered, shows the prompt instead, but stays in values_
// until the user picks an entry.
void PluginSettingsState::setChoice(const Setting& setting)
{
    ChoiceButton* choice = choices_.value(setting.key);
    if (!choice) return;
    const QString value = values_.value(setting.key);
    for (const SettingOption& option : setting.options)
        if (option.value == value) {
            choice->setText(optionLabel(widget_.folder, option), false);
            return;
        }
    choice->setText(AppLocalizations::of(this).statePleaseSelect(), true);
}

QWidget* PluginSettingsState::_account()
{
    account_ = new AccountCard(app_, widget_.running, widget_.close);
    return account_;
}

void PluginSettingsState::rebuildHeader()
{
    const bool active = app_.sourceId() == widget_.manifest.info.id;
    // Skips the rebuild while the "in use" state is unchanged. The null check lets the first call
    // through, since active_ starts out false and could already match.
    if (header_ && active == active_) return;
    active_ = active;
    delete header_;
    QList<QWidget*> badges;
    if (active) badges << new UiBadge(AppLocalizations::of(this).sourceInUse(), true);
    header_ = new plugin_ui::PluginDialogHeader(widget_.manifest, widget_.folder, widget_.close, badges, this);
    // A child added to a parent that is already visible stays hidden until shown, and no layout
    // manages the header, so it has to be both shown and placed by hand.
    header_->show();
    layoutParts();
}

void PluginSettingsState::refresh() { rebuildHeader(); }

// Height the content wants at this width, margins included. Wrapping parts grow taller as the
// width shrinks, so the height-for-width path is preferred when the layout has one. Before the
// content exists the result is 0.
int PluginSettingsState::bodyHeight(int width) const
{
    if (!bodyContent_) return 0;
    QLayout* layout = bodyContent_->layout();
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
}

// Must add up the same parts that layoutParts() places, including the 1 px rule. For a body of 300
// the footer starts at icon height + 28 + 20 + 300 + 1, and the scroll area gets that minus 1
// minus the body top (icon height + 48), which is 300 again, so nothing scrolls.
int PluginSettingsState::heightForWidth(int width) const
{
    return kTop + plugin_ui::PluginDialogHeader::kIcon + kHeaderGap + bodyHeight(width) + 1 + kFooterHeight;
}

void PluginSettingsState::resizeEvent(QResizeEvent*) { layoutParts(); }

void PluginSettingsState::layoutParts()
{
    // During construction the header exists before the other parts; until they do, it is placed
    // with its own size hint.
    if (!scroll_ || !footer_) {
        if (header_)
            header_->setGeometry(kInset, kTop, std::max(1, width() - 2 * kInset), header_->sizeHint().height());
        return;
    }
    const int w = std::max(1, width());
    header_->setGeometry(kInset, kTop, std::max(1, w - 2 * kInset), plugin_ui::PluginDialogHeader::kIcon);
    const int bodyTop = kTop + plugin_ui::PluginDialogHeader::kIcon + kHeaderGap;
    // The footer never moves above the body's top. In a widget that is too short the scroll area
    // shrinks to height 0 instead of getting a negative one.
    const int footerTop = std::max(bodyTop, height() - kFooterHeight);
    scroll_->setGeometry(0, bodyTop, w, std::max(0, footerTop - 1 - bodyTop));
    footer_->setGeometry(0, footerTop, w, kFooterHeight);
    // The rule is painted by this widget and not by a child, so it has to be redrawn whenever the
    // footer moves.
    update();
}

void PluginSettingsState::paintEvent(QPaintEvent*)
{
    if (!footer_ || width() < 1) return;
    QPainter painter(this);
    // Drawn in the 1 px row that layoutParts() leaves free between the scroll area and the footer,
    // where no child covers it.
    painter.fillRect(QRectF(0, footer_->geometry().top() - 1, width(), 1), plugin_dialog_look::rule);
}

void PluginSettingsState::setSaving(bool saving)
{
    // Set before the null check, because _save() relies on this flag to refuse a second save
    // whether or not there is a button.
    saving_ = saving;
    if (!save_) return;
    const AppLocalizations& l = AppLocalizations::of(this);
    save_->setLabel(saving ? l.actionSaving() : l.actionSave());
    // The two labels can differ in width and the button has a fixed size, so it is measured again.
    fitFooterButton(save_);
    save_->setEnabled(!saving);
}

QMap<QString, QString> PluginSettingsState::valuesToSave() const
{
    QMap<QString, QString> values = values_;
    // Only text fields need collecting, as switches and choices are in values_ already. The text
    // is trimmed, so a stored " abc" comes back as "abc" and counts as a change even if nobody
    // typed.
    for (const Setting& item : items_)
        if (QLineEdit* editor = text_.value(item.key)) values.insert(item.key, editor->text().trimmed());
    return values;
}

void PluginSettingsState::_save()
{
    if (saving_) return;
    setSaving(true);
    QStringList order;
    // Keeps the manifest's order of the keys, which the map of values does not, since a QMap sorts
    // by key.
    for (const Setting& item : items_) order << item.key;
    async::start(saveTask(QPointer<PluginSettingsState>(this), QPointer<AppState>(&app_), widget_, _dataFile(), saved_,
                          valuesToSave(), order, programs_),
                 QStringLiteral("[plugin settings]"));
}

// Static and with all parameters by value: they live in the coroutine's frame and stay valid
// across each co_await even if the dialog is destroyed. The copied PluginSettings also keeps the
// running plug-in alive until the task ends. `self` and `app` are tested before use.
QCoro::Task<void> PluginSettingsState::saveTask(QPointer<PluginSettingsState> self, QPointer<AppState> app,
                                                PluginSettings widget, QString dataFile, SavedValues saved,
                                                QMap<QString, QString> values, QStringList order, bool programs)
{
    const QString id = widget.manifest.info.id;
    try {
        if (!widget.running) {
            bool differs = false;
            for (const QString& key : order) {
                bool found = false;
                const QString old = lookup(saved, key, &found);
                // A key that was never stored counts as changed even when its value is the
                // default, so the first save writes the defaults out. Without declared settings
                // nothing differs and the file is left alone.
                if (!found || old != values.value(key)) differs = true;
            }
            if (differs) {
                Json file = Json::object();
                // Starts from all the members that were read, so those the manifest does not
                // declare survive; the next loop adds declared keys that were not there yet.
                // Values go out as strings, so a number 5 in the old file becomes "5".
                for (const auto& [key, value] : saved)
                    file[json::toStd(key)] = json::toStd(values.contains(key) ? values.value(key) : value);
                for (const QString& key : order) file[json::toStd(key)] = json::toStd(values.value(key));
                // The file can hold password settings, hence the owner-only access.
                files::writeWhole(dataFile, QByteArray::fromStdString(json::dump(file)), {.ownerOnly = true});
            }
        } else if (app) {
            QCoro::Task<void> applying = app->setPluginSettings(widget.running, values);
            co_await std::move(applying);
        }
        // Compared with what is allowed now, not with what the dialog opened with. It comes after
        // the settings, so if storing those throws, the permission stays unchanged.
        if (app && programs != AppState::allowPrograms().contains(id)) {
            QCoro::Task<void> allowing = app->setAllowPrograms(id, programs);
            co_await std::move(allowing);
        }
        misc::showToast(l10n::L().stateSaved());
        // Closing is the last step and happens only on success; after an exception the dialog
        // stays open with its entries.
        if (widget.close) widget.close();
    } catch (const std::exception& error) {
        misc::showToast(l10n::L().stateSaveFailed(errorText(error)));
        // Makes Save usable again for another try, unless the dialog has been closed in the
        // meantime.
        if (self) self->setSaving(false);
    }
}

void PluginSettingsState::_uninstall()
{
    // The dialog's own context ends with it: the question goes to the window.
    QPointer<QWidget> context(window());
    const QString name = plugin_ui::pluginTr(widget_.folder, widget_.manifest.info.name);
    const QString id = widget_.manifest.info.id;
    const QString folder = widget_.folder;
    QPointer<AppState> app(&app_);
    // Everything the task needs is copied before this call, and no member is read after it,
    // because closing can destroy this object.
    if (widget_.close) widget_.close();
    async::start(uninstallTask(context, app, id, folder, name), QStringLiteral("[plugin settings]"));
}

QCoro::Task<void> PluginSettingsState::uninstallTask(QPointer<QWidget> context, QPointer<AppState> app, QString id,
                                                     QString folder, QString name)
{
    // The window that would carry the question may be gone by now; without it nothing is asked and
    // nothing is removed.
    if (!context) co_return;
    const AppLocalizations& l = l10n::L();
    QCoro::Task<bool> asking = common::confirmAction(context, l.actionUninstall(), QStringLiteral("trash"),
                                                     l.pluginUninstallMessage(), l.pluginUninstallTitle(name));
    const bool confirmed = co_await std::move(asking);
    // The state is tested only after the answer, since it may disappear while the question is
    // open. Declining ends the task here, with the settings dialog already closed.
    if (!confirmed || !app) co_return;
    QCoro::Task<void> removing = app->uninstallPlugin(id, folder);
    co_await std::move(removing);
    // Reached only when the removal did not throw. The texts are fetched afresh instead of using
    // the reference taken before the waits.
    misc::showToast(l10n::L().pluginUninstalled(name));
}

}  // namespace plugin_settings
