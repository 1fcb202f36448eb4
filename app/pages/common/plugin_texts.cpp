/*
 * Puts a plug-in's manifest data into words for the interface. Fixed phrases come from the
 * localizations the caller passes, while list joiners and the plug-in's own translations follow
 * the current locale, so both should be of the same language or a text mixes two.
 */
#include "pages/common/plugin_texts.h"

#include <QRegularExpression>

#include "l10n/capability_labels.h"
#include "l10n/l10n.h"
#include "plugin/plugin_locale.h"
#include "plugin/plugin_manifest.h"

namespace plugin_ui {

QString pluginTr(const QString& folder, const QString& text)
{
    return plugin::pluginTranslate(folder, l10n::bcp47Of(l10n::currentLocale()), text);
}

QString versionLabel(const QString& version)
{
    if (version.isEmpty() || version.startsWith(QLatin1Char('v'))) return version;
    return QLatin1Char('v') + version;
}

QString serverReferenceKey(const QString& pattern)
{
    static const QRegularExpression reference(QStringLiteral("^\\{setting:([^{}]+)\\}$"));
    const QRegularExpressionMatch match = reference.match(pattern);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString hostsText(const plugin::PluginManifest& manifest, const AppLocalizations& l, bool shortForm)
{
    const QStringList& patterns = manifest.network;
    if (patterns.isEmpty()) return l.pluginPermNoNetwork();
    // One "*" outweighs all other patterns, so it is tested before they are sorted.
    if (patterns.contains(QStringLiteral("*"))) return l.pluginPermAnyWebsiteFull();
    QStringList listed;
    bool ownServer = false;
    for (const QString& pattern : patterns) {
        // Trimmed here because the match is anchored and outer spaces would defeat it. Several
        // references still count as one own server.
        if (!serverReferenceKey(pattern.trimmed()).isEmpty())
            ownServer = true;
        else
            listed << pattern;
    }
    const QString joiner = l10n::listJoiner(l10n::currentLocale());
    if (shortForm) {
        QStringList items = listed;
        if (ownServer) items << l.pluginYourServer();
        // With two hosts and an own server, the two hosts are named and the count passed on is 3,
        // the size of the whole list. The own server comes last, so it is named only when fewer
        // than two hosts are listed.
        const QString joined = items.mid(0, 2).join(joiner);
        if (items.size() <= 2) return l.pluginCanAccessHosts(joined);
        return l.pluginCanAccessHostsMore(joined, items.size());
    }
    // An empty pattern list has already returned, so nothing listed here means that the patterns
    // were all server references.
    if (listed.isEmpty()) return l.pluginOnlyYourServer();
    const QString joined = listed.join(joiner);
    return ownServer ? l.pluginAndYourServer(joined) : joined;
}

QString programsText(const QStringList& patterns, const AppLocalizations& l)
{
    if (patterns.contains(QStringLiteral("*"))) return l.pluginAnyProgram();
    QStringList names;
    for (const QString& pattern : patterns) {
        // "/usr/bin/ffmpeg" and "ffmpeg" both give "ffmpeg", which is kept once, at its first
        // place.
        const QString name = pattern.section(QLatin1Char('/'), -1);
        if (!names.contains(name)) names << name;
    }
    return names.join(l10n::listJoiner(l10n::currentLocale()));
}

QStringList capabilityLabels(const QSet<QString>& operations, const AppLocalizations& l)
{
    return l10n::capabilityLabels(operations, l);
}

QStringList navTitles(const plugin::PluginManifest& manifest, const QString& folder)
{
    QStringList titles;
    for (const NavItem& item : manifest.info.navigation)
        if (item.builtin.isEmpty() && !item.title.isEmpty()) titles << pluginTr(folder, item.title);
    return titles;
}

}  // namespace plugin_ui
