#include <QSet>

#include "core/settings_file.h"
#include "core/toast.h"
#include "l10n/l10n.h"
#include "state/app_state.h"

// The settings file <support>/prefs.json, through SettingsFile.

namespace {

SettingsFile& prefsFile()
{
    SettingsFile& file = SettingsFile::at(AppState::_prefsPath());
    // Each file tells of its first failed save once; the person learns that
    // their changes will not outlive this run.
    static QSet<const SettingsFile*> watched;
    if (!watched.contains(&file)) {
        watched.insert(&file);
        QObject::connect(&file, &SettingsFile::failed, &file,
                         [](const QString& path) { misc::showToast(l10n::L().toastSettingsNotSaved(path)); });
    }
    return file;
}

}  // namespace

QString AppState::_prefsPath() { return supportDir() + QStringLiteral("/prefs.json"); }

const Json& AppState::_prefs() { return prefsFile().values(); }

void AppState::_savePrefs(const Json& changes) { prefsFile().save(changes); }
