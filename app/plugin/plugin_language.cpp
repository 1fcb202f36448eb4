/*
 * Holds one language tag for the whole program; until one is set, each call follows the current
 * locale.
 */
#include "plugin/plugin_language.h"

#include <optional>

#include "l10n/l10n.h"

namespace plugin {

namespace {
std::optional<QString> chosenTag;
}

QString pluginLanguage() { return chosenTag ? *chosenTag : l10n::bcp47Of(l10n::currentLocale()); }

void setPluginLanguage(const QString& tag) { chosenTag = tag; }

}  // namespace plugin
