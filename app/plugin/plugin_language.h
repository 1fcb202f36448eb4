#pragma once

#include <QString>

// The language tag plug-ins are given ("en", "zh-CN", "zh-TW", ...). New
// workers start with it, and every cached plug-in result's key holds it, so a
// change of language never shows results of the old one. Main thread only.
namespace plugin {

// The tag last set; until the plug-in loader sets one, the tag of the main
// thread's current interface locale.
QString pluginLanguage();
void setPluginLanguage(const QString& tag);

}  // namespace plugin
