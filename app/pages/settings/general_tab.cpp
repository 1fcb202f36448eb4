/*
 * Builds the controls of the General tab and ties them to the application state in a one-way loop.
 * A tap or switch only writes a field of the state; the settings area then notifies the binding,
 * and refresh reads the state back into every control made here. The constructor ends with one
 * forced refresh, which supplies the first texts and selection. The language menu is made anew at
 * each opening, so its labels and tick are current.
 */
#include "pages/settings/general_tab.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/settings/settings_blocks.h"
#include "pages/settings/settings_controls.h"
#include "pages/settings/storage_section.h"
#include "pages/settings/theme_settings_tokens.h"
#include "state/app_state.h"
#include "ui/icons.h"
#include "ui/menu_below.h"
#include "ui/state_binding.h"
#include "ui/tap.h"
#include "ui/theme.h"
#include "ui/toggle.h"

namespace settings {

namespace {}  // namespace

GeneralTab::GeneralTab(AppState& app, QWidget* parent) : QWidget(parent), app_(app)
{
    auto* swatchRow = new QWidget;
    auto* swatchLayout = new QHBoxLayout(swatchRow);
    swatchLayout->setContentsMargins(0, 0, 0, 0);
    swatchLayout->setSpacing(6);
    for (int i = 0; i < int(theme::kSwatches.size()); ++i) {
        auto* swatch = new Swatch(QColor::fromRgba(theme::kSwatches[size_t(i)]), swatchRow);
        // The index is captured by value because the handler runs long after the loop. It only
        // stores the choice; the selected mark moves in refresh, which compares each position with
        // accentIndex.
        swatch->setOnTap([this, i] { app_.update([i](SessionFields& f) { f.accentIndex = i; }); });
        swatches_ << swatch;
        swatchLayout->addWidget(swatch);
    }

    // The drop-down has no text until refresh, since the shown name depends on the current
    // language.
    language_ = new DropDown;
    language_->setOnTap([this] { openLanguageMenu(); });

    auto* appearance = new QWidget;
    auto* appearanceLayout = new QVBoxLayout(appearance);
    appearanceLayout->setContentsMargins(0, 10, 0, 0);
    appearanceLayout->setSpacing(0);
    appearanceLayout->addWidget(row(&AppLocalizations::settingsAccentColor, swatchRow, 52));
    appearanceLayout->addSpacing(10);
    appearanceLayout->addWidget(rule());
    appearanceLayout->addWidget(row(&AppLocalizations::settingsLanguage, language_, 64));

    miniLyric_ =
        new Toggle(app_.miniLyric(), [this](bool on) { app_.update([on](SessionFields& f) { f.miniLyric = on; }); });
    tray_ = new Toggle(app_.minimizeToTray(),
                       [this](bool on) { app_.update([on](SessionFields& f) { f.minimizeToTray = on; }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    storage_ = new Storage(app_);
    layout->addWidget(twoColumns(
        {new Section(&AppLocalizations::settingsAppearance, appearance),
         new Section(&AppLocalizations::settingsLyrics, row(&AppLocalizations::settingsMiniLyric, miniLyric_, 56))},
        {new Section(&AppLocalizations::settingsPlayback, row(&AppLocalizations::settingsMinimizeToTray, tray_, 66)),
         new Section(&AppLocalizations::settingsStorage, storage_)}));

    binding_ = new StateBinding(this, app_, StateArea::settings, [this] { refresh(); });
    // This comes last because refresh uses the swatches, the drop-down and both switches without
    // null checks.
    binding_->refreshNow();
}

void GeneralTab::refresh()
{
    // The settings area also brings a new language: the texts set here follow it.
    const QStringList names = theme::swatchNamesOf(l10n::L());
    // value(i) gives an empty string when there are fewer names than swatches, where indexing
    // would go out of range.
    for (int i = 0; i < swatches_.size(); ++i) swatches_[i]->setTooltip(names.value(i));
    // built_ is false only during the first refresh, so setSelected can tell the initial selection
    // from a later change. It must be set after this loop, or the first pass would look like a
    // change.
    for (int i = 0; i < swatches_.size(); ++i) swatches_[i]->setSelected(app_.accentIndex() == i, built_);
    built_ = true;
    language_->setText(AppLanguage::byCode(app_.lang()).displayName(l10n::L()));
    miniLyric_->setValue(app_.miniLyric());
    tray_->setValue(app_.minimizeToTray());
}

void GeneralTab::openLanguageMenu()
{
    const AppLocalizations& l = l10n::L();
    // The stored code goes through the same lookup as the button's text in refresh, so the ticked
    // entry and the name on the button agree even if byCode answers with another language's entry.
    const QString shown = AppLanguage::byCode(app_.lang()).code;
    QList<MenuItem> entries;
    for (const AppLanguage& language : AppLanguage::all()) {
        MenuItem item;
        item.label = language.displayName(l);
        item.ticked = language.code == shown;
        // The code is copied into the handler, which runs after the loop's reference is gone.
        item.onTap = [this, code = language.code] { app_.setLang(code); };
        entries << item;
    }
    MenuSpec spec;
    // All languages form a single group, in the order AppLanguage::all gives.
    spec.groups = {entries};
    common::menuBelow(language_, spec);
}

}  // namespace settings
