/*
 * Turns a link or a local folder into a staged package ready for review. Both fetch methods make a
 * fresh staging folder, fill it from an archive, single files or a copy, and end in makePackage,
 * which finds and reads the manifest and scans the exports. Unpacking, copying, searching and
 * scanning go through offMainLoop, and their outcome is taken after the co_await. On failure the
 * staging folder is removed before an InstallError is thrown; on success it goes along with the
 * package.
 */
#include "plugin/plugin_installer.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <chrono>

#include "core/files.h"
#include "l10n/l10n.h"
#include "plugin/export_scan.h"
#include "plugin/install_error.h"
#include "plugin/installer_http.h"
#include <QCoroFuture>

#include "plugin/off_loop.h"
#include "plugin/package_paths.h"

namespace plugin {

namespace {

// Bounds the distinct paths fetchLoose takes up, so a chain of imports without end still stops.
// Paths passed over as outside the destination count too.
constexpr int kMaxLooseModules = 200;

// Staging inside the plug-ins folder normally keeps the package on the file system it will be
// installed to, so that installPlugin can rename it instead of copying.
QString newStagingFolder(const QString& pluginsDir)
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    QString staging;
    // Counts up from the clock until a name is free, so fetches begun in the same microsecond get
    // separate folders. There is no co_await before makeFolder, so another fetch on the main loop
    // cannot take the name in between.
    do {
        staging = QDir::cleanPath(pluginsDir) + QStringLiteral("/.staging-") + QString::number(micros++);
    } while (QFileInfo::exists(staging));
    files::makeFolder(staging);
    return staging;
}

// Lambdas here capture locals and are named before the co_await (docs/coroutines.md).
QCoro::Task<void> removeQuietly(const QString& folder)
{
    const QString path = folder;
    const auto work = [path] {
        // A failed clean-up is dropped here, so that the caller goes on to report the failure that
        // led to it.
        try {
            files::removeTree(path);
        } catch (const files::FileError&) {}
    };
    QFuture<WorkOutcome<void>> done = offMainLoop(work);
    (co_await done).take();
}

// Any failure of a fetch as the InstallError the dialog shows.
InstallError asInstallError(const std::exception_ptr& failure)
{
    // Rethrowing is how the type behind an exception_ptr is reached. An InstallError passes
    // through with its text, and the others are reworded into one.
    try {
        std::rethrow_exception(failure);
    } catch (const InstallError& error) {
        return error;
    } catch (const ManifestError& error) {
        return InstallError(error.message());
    } catch (const LinkOutsideError& error) {
        return InstallError(l10n::L().pluginErrLinkOutside(error.path()));
    } catch (...) {
        return InstallError(errorText(std::current_exception()));
    }
}

// Builds the package from the first plugin.json found below `searchStart`.
QCoro::Task<PluginPackage> makePackage(const QString& staging, const QString& searchStart, const QString& origin,
                                       const QString& label, const QString& release,
                                       const std::optional<QDateTime>& published)
{
    const auto& L = l10n::L();
    const QString start = searchStart;
    const auto search = [start] { return _findManifest(start); };
    QFuture<WorkOutcome<std::optional<QString>>> found = offMainLoop(search);
    const std::optional<QString> root = (co_await found).take();
    if (!root) throw InstallError(L.pluginErrNoManifestInLink());
    PluginManifest manifest;
    try {
        manifest = PluginManifest::read(*root);
    } catch (const ManifestError& error) {
        throw InstallError(error.message());
    }
    // Checked before the export scan, so a manifest that names an absent main module gets its own
    // message.
    if (!QFileInfo(*root + QLatin1Char('/') + manifest.main).isFile())
        throw InstallError(L.pluginErrMissingEntry(manifest.main));
    const QString main = manifest.main;
    const QString rootPath = *root;
    const auto scan = [rootPath, main] { return exportsOf(rootPath, main); };
    QFuture<WorkOutcome<QSet<QString>>> scanned = offMainLoop(scan);
    QSet<QString> exports = (co_await scanned).take();
    // Filled field by field: an aggregate built from coroutine parameters in a
    // co_return loses them to the compiler we build with.
    PluginPackage package;
    package.root = *root;
    package.staging = staging;
    package.manifest = manifest;
    package.exports = exports;
    package.origin = origin;
    package.label = label;
    package.release = release;
    package.published = published;
    co_return package;
}

// The message table is the main loop's, chosen before the work leaves it.
QFuture<WorkOutcome<void>> unzip(const QByteArray& bytes, const QString& staging, const UnpackLimits& limits)
{
    const AppLocalizations* L = &l10n::L();
    // Capturing the QByteArray by value shares its buffer, so the worker keeps the archive alive
    // without a second copy of it.
    return offMainLoop([bytes, staging, limits, L] { unzipInto(bytes, staging, limits, *L); });
}

QString webAuthority(const QUrl& webBase)
{
    const QString host = webBase.host();
    return webBase.port() < 0 ? host : host + QLatin1Char(':') + QString::number(webBase.port());
}

// An absent key and a value of another type, such as a null tag_name, both give a null string, so
// callers need no check of their own.
QString stringOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? json::toQString(it->get<std::string>()) : QString();
}

// The first asset whose name ends in ".zip", else the release's source archive.
QUrl releaseDownload(const Json& release)
{
    const auto assets = release.find("assets");
    if (assets != release.end() && assets->is_array()) {
        for (const Json& asset : *assets) {
            // Compared in lower case, so "Plugin.ZIP" counts. A release with only other kinds of
            // asset falls through to zipball_url.
            if (asset.is_object() && stringOf(asset, "name").toLower().endsWith(QLatin1String(".zip")))
                return QUrl(stringOf(asset, "browser_download_url"));
        }
    }
    return QUrl(stringOf(release, "zipball_url"));
}

// A ref in the link downloads that ref's archive directly; otherwise the release is looked up, by
// tag when the link has one and as the latest when not. Only the release lookup fills `release`
// and `published`.
QCoro::Task<PluginPackage> fromGitHub(InstallerHttp& http, const InstallerSettings& settings, const GitHubRef& ref,
                                      const QString& staging)
{
    const auto& L = l10n::L();
    QByteArray archive;
    QString release;
    std::optional<QDateTime> published;
    if (ref.ref) {
        const QUrl zipball = http.apiUrl(ref.owner, ref.repo, {QStringLiteral("zipball"), *ref.ref});
        archive = co_await http.get(zipball);
    } else {
        const QUrl releaseUrl =
            ref.tag ? http.apiUrl(ref.owner, ref.repo, {QStringLiteral("releases"), QStringLiteral("tags"), *ref.tag})
                    : http.apiUrl(ref.owner, ref.repo, {QStringLiteral("releases"), QStringLiteral("latest")});
        const std::optional<Json> found = co_await http.json(releaseUrl, !ref.tag.has_value());
        // A repository may have no release yet, in which case its plain source archive is used.
        if (!found) {
            const QUrl repository = http.apiUrl(ref.owner, ref.repo);
            const QUrl zipball = http.apiUrl(ref.owner, ref.repo, {QStringLiteral("zipball")});
            // Asked before the download, so that a mistyped repository is reported by name instead
            // of as a failed archive request.
            if (!co_await http.json(repository, true)) throw InstallError(L.pluginErrRepoNotFound(ref.slug()));
            archive = co_await http.get(zipball);
        } else {
            release = stringOf(*found, "tag_name");
            const QDateTime when = QDateTime::fromString(stringOf(*found, "published_at"), Qt::ISODateWithMs);
            // A missing or unreadable date leaves `published` unset and does not stop the fetch.
            if (when.isValid()) published = when;
            const QUrl download = releaseDownload(*found);
            archive = co_await http.get(download);
        }
    }
    (co_await unzip(archive, staging, settings.unpack)).take();

    // Without a path in the link the whole staging tree is searched. With one, the search starts
    // at that folder, so a manifest elsewhere in the repository is not picked up.
    QString searchStart = staging;
    if (!ref.path.isEmpty()) {
        // The code host wraps a source archive in a single top folder, while the link's path
        // counts from the repository root. With one top folder `top`, the path a/b is therefore
        // looked up as top/a/b. Files beside that folder do not matter, and with several folders
        // the path counts from staging itself.
        const QStringList top = QDir(staging).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        const QString base = top.size() == 1 ? staging + QLatin1Char('/') + top.first() : staging;
        // The path comes from the link: it must not lead out of the archive.
        const std::optional<QString> folder = _inside(base, ref.path);
        if (!folder || !QFileInfo(*folder + QStringLiteral("/plugin.json")).isFile())
            throw InstallError(L.pluginErrNoManifestInPath(ref.path));
        searchStart = *folder;
    }
    const QString web = settings.webBase.scheme() + QStringLiteral("://") + webAuthority(settings.webBase);
    QString origin = web + QLatin1Char('/') + ref.slug();
    // For ref main and path a/b the repository address gains /tree/main/a/b. A link by tag or to
    // the latest release keeps the bare address, and the release name travels in its own field.
    if (ref.ref) {
        origin += QStringLiteral("/tree/") + *ref.ref;
        if (!ref.path.isEmpty()) origin += QLatin1Char('/') + ref.path;
    }
    co_return co_await makePackage(staging, searchStart, origin,
                                   webAuthority(settings.webBase) + QLatin1Char('/') + ref.slug(), release, published);
}

QUrl moduleUrl(const QUrl& manifestUrl, const QString& path)
{
    QUrl relative;
    relative.setPath(path);
    return manifestUrl.resolved(relative);
}

// A plugin.json on the web and the modules its main module imports, one by one.
QCoro::Task<void> fetchLoose(InstallerHttp& http, const QUrl& url, const QString& destination)
{
    const QByteArray text = co_await http.get(url);
    // Parsed before anything is written, so text that is not a manifest ends the fetch without a
    // module being requested.
    const PluginManifest manifest = PluginManifest::parse(text);
    files::writeWhole(destination + QStringLiteral("/plugin.json"), text, {.flush = files::Flush::ToSystem});

    // Matches import x from './a.js', import './a.js' and export * from '../b.js'. Capture 1 is
    // the quoted path, which must begin with ./ or ../, so bare package names and full addresses
    // are not followed.
    static const QRegularExpression importRe(
        QStringLiteral("(?:import|export)\\s*(?:[^'\"]*?\\sfrom\\s*)?['\"](\\.{1,2}/[^'\"]+)['\"]"));
    QStringList stack{manifest.main};
    QSet<QString> seen;
    while (!stack.isEmpty() && seen.size() < kMaxLooseModules) {
        const QString path = normalizedSlashed(stack.takeLast());
        // Modules that import each other end here. Repeats do not grow `seen`, so the cap alone
        // would not stop them.
        if (seen.contains(path)) continue;
        seen.insert(path);
        const std::optional<QString> target = _inside(destination, path);
        // An import that leads out of the destination is passed over, neither fetched nor written,
        // and the others go on.
        if (!target) continue;
        const QByteArray bytes = co_await http.get(moduleUrl(url, path));
        files::writeWhole(*target, bytes, {.flush = files::Flush::ToSystem});
        const QString source = QString::fromUtf8(bytes);
        // Imports count from the module that names them: ./b.js in lib/a.js is stacked as
        // lib/./b.js and normalized when it is taken off.
        const QString folder = QFileInfo(path).path();
        for (const auto& match : importRe.globalMatch(source))
            stack.append(folder + QLatin1Char('/') + match.captured(1));
    }

    if (manifest.icon.isEmpty()) co_return;
    const QString icon = normalizedSlashed(manifest.icon);
    const std::optional<QString> target = _inside(destination, icon);
    if (!target) co_return;
    // The icon is optional: when tryGet brings nothing back, the package simply goes without one.
    const std::optional<QByteArray> bytes = co_await http.tryGet(moduleUrl(url, icon));
    if (bytes) files::writeWhole(*target, *bytes, {.flush = files::Flush::ToSystem});
}

QCoro::Task<PluginPackage> fetchFromLink(InstallerHttp& http, const InstallerSettings& settings, const QString& link,
                                         const QString& staging)
{
    const auto& L = l10n::L();
    // Tried first, because a code-host link is also a valid web address and would otherwise be
    // fetched as a plugin.json.
    if (const std::optional<GitHubRef> ref = parseGitHub(link, settings.webBase))
        co_return co_await fromGitHub(http, settings, *ref, staging);

    // A link typed without a scheme gets https. StrictMode makes QUrl reject malformed input
    // instead of repairing it.
    const QUrl url(link.contains(QLatin1String("://")) ? link : QStringLiteral("https://") + link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        throw InstallError(L.pluginErrInvalidLink());
    // Plain http only from this computer: code from the network comes over https.
    if (!fetchAddressAllowed(url)) throw InstallError(L.pluginErrHttpLink());
    // The label drops the port and the query, which the origin keeps.
    const QString label = url.host() + url.path();
    // Only the path decides, so p.zip?x=1 still counts as an archive. Any other address is taken
    // to be that of a plugin.json.
    if (url.path().endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
        const QByteArray archive = co_await http.get(url);
        (co_await unzip(archive, staging, settings.unpack)).take();
        co_return co_await makePackage(staging, staging, url.toString(), label, QString(), std::nullopt);
    }
    const QString destination = staging + QStringLiteral("/plugin");
    co_await fetchLoose(http, url, destination);
    co_return co_await makePackage(staging, destination, url.toString(), label, QString(), std::nullopt);
}

}  // namespace

QString PluginInstaller::codeHost() const { return webAuthority(settings_.webBase); }

QCoro::Task<PluginPackage> PluginInstaller::fetchPlugin(QString link, QString pluginsDir) const
{
    // A copy in the coroutine's own frame, so that the fetch does not need this object while it is
    // suspended.
    const InstallerSettings settings = settings_;
    link = link.trimmed();
    // Thrown before a staging folder exists, so there is nothing to remove.
    if (link.isEmpty()) throw InstallError(l10n::L().pluginErrEmptyLink());
    QString staging;
    std::optional<PluginPackage> package;
    std::exception_ptr failure;
    try {
        staging = newStagingFolder(pluginsDir);
        InstallerHttp http(settings);
        package = co_await fetchFromLink(http, settings, link, staging);
    } catch (...) {
        // Only stored here, because C++ allows no co_await inside a catch handler and the clean-up
        // below needs one.
        failure = std::current_exception();
    }
    if (package) co_return std::move(*package);
    // Still empty when newStagingFolder itself threw.
    if (!staging.isEmpty()) co_await removeQuietly(staging);
    throw asInstallError(failure);
}

QCoro::Task<PluginPackage> PluginInstaller::fetchPluginFromFolder(QString folder, QString pluginsDir) const
{
    QString staging;
    std::optional<PluginPackage> package;
    std::exception_ptr failure;
    try {
        staging = newStagingFolder(pluginsDir);
        const QString source = folder;
        // Works on a copy because installPlugin moves the package's root away, which would
        // otherwise take the user's own folder.
        const QString destination = staging + QStringLiteral("/plugin");
        const auto copy = [source, destination] { _copyDir(source, destination); };
        QFuture<WorkOutcome<void>> copied = offMainLoop(copy);
        (co_await copied).take();
        package = co_await makePackage(staging, staging, QString(), source, QString(), std::nullopt);
    } catch (...) {
        failure = std::current_exception();
    }
    if (package) co_return std::move(*package);
    if (!staging.isEmpty()) co_await removeQuietly(staging);
    throw asInstallError(failure);
}

QCoro::Task<std::optional<QString>> PluginInstaller::latestGitHubVersion(GitHubRef ref) const
{
    const InstallerSettings settings = settings_;
    try {
        InstallerHttp http(settings);
        const QUrl latest = http.apiUrl(ref.owner, ref.repo, {QStringLiteral("releases"), QStringLiteral("latest")});
        const std::optional<Json> release = co_await http.json(latest, true);
        if (!release) co_return std::nullopt;
        QString tag = stringOf(*release, "tag_name");
        if (tag.isEmpty()) co_return std::nullopt;
        // The tag v1.2.0 becomes 1.2.0, and 1.2.0 stays as it is.
        if (tag.startsWith(QLatin1Char('v'))) tag.remove(0, 1);
        co_return tag;
    } catch (...) {
        // A failed lookup and a repository without releases look the same to the caller.
        co_return std::nullopt;
    }
}

}  // namespace plugin
