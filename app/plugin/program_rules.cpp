/*
 * Decides whether a command matches a list of patterns, whether it leaves a folder, which file it
 * names and what environment it gets. The checks and the lookup split on _isPath and resolve paths
 * through fromFolder, so a path is judged and located by the same rules. Matching in
 * processAllowed is purely textual, while leavesFolder and findProgram also look at the disk. No
 * state is kept and no check calls another, so a pattern match says nothing about links or whether
 * the file exists.
 */
#include "plugin/program_rules.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

#include "platform/program_lookup.h"

namespace plugin::process {

namespace {

// The whole text matches the pattern, "*" standing for any run of characters
// other than "/". Table-driven, so a pattern full of stars stays cheap.
bool wholeMatch(QStringView text, QStringView pattern)
{
    // row[j] tells whether the text read so far matches the first j pattern characters. For "a*"
    // it starts as 1,0,0; "a" gives 0,1,1 and "b" then 0,0,1, a match, while "/" instead of "b"
    // gives 0,0,0.
    const qsizetype n = pattern.size();
    std::vector<char> row(size_t(n + 1), 0);
    row[0] = 1;
    for (qsizetype j = 1; j <= n; ++j) row[size_t(j)] = row[size_t(j - 1)] && pattern[j - 1] == u'*';
    for (const QChar c : text) {
        std::vector<char> next(size_t(n + 1), 0);
        for (qsizetype j = 1; j <= n; ++j) {
            const size_t at = size_t(j);
            // A star either stands for nothing (next[at - 1]) or takes in this character too
            // (row[at]).
            if (pattern[j - 1] == u'*')
                next[at] = next[at - 1] || (row[at] && c != u'/');
            else
                next[at] = row[at - 1] && pattern[j - 1] == c;
        }
        row.swap(next);
    }
    return row[size_t(n)];
}

// A path command or pattern as a normalised path from the plug-in folder.
QString fromFolder(const QString& path, const QString& folder)
{
    const QString unified = _unify(path);
    // cleanPath folds ".." by text alone, so links are not followed here.
    return QDir::cleanPath(QDir::isAbsolutePath(unified) ? unified : folder + u'/' + unified);
}

// The added "/" keeps "/p/ab" from counting as inside "/p/a"; the root itself is not inside
// either.
bool inside(const QString& path, const QString& root) { return !root.isEmpty() && path.startsWith(root + u'/'); }

}  // namespace

bool _isPath(const QString& command) { return command.contains(u'/') || command.contains(u'\\'); }

QString _unify(const QString& path)
{
    QString unified = path;
    return unified.replace(u'\\', u'/');
}

bool processAllowed(const QString& command, const QStringList& patterns, const QString& folder)
{
    const bool pathCommand = _isPath(command);
    const QString subject = pathCommand ? fromFolder(command, folder) : command;
    for (const QString& pattern : patterns) {
        if (pattern == QLatin1String("*")) return true;
        if (_isPath(pattern) != pathCommand) continue;
        if (wholeMatch(subject, pathCommand ? fromFolder(pattern, folder) : pattern)) return true;
    }
    return false;
}

bool leavesFolder(const QString& command, const QString& folder)
{
    if (!_isPath(command) || QDir::isAbsolutePath(_unify(command))) return false;
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString joined = fromFolder(command, root);
    if (!inside(joined, root)) return true;
    // A link inside the folder may still lead out of it.
    const QString real = QFileInfo(joined).canonicalFilePath();
    // The canonical path is empty when nothing exists there, so a missing file does not count as
    // leaving. Both sides are resolved, as the folder may itself be reached through a link.
    return !real.isEmpty() && !inside(real, QFileInfo(root).canonicalFilePath());
}

std::optional<QString> findProgram(const QString& command, const QString& folder)
{
    if (!_isPath(command)) return platform::findOnPath(command);
    const QString path = fromFolder(command, folder);
    if (platform::isProgramFile(path)) return path;
    return std::nullopt;
}

QProcessEnvironment childEnvironment(const std::optional<net::HttpProxy>& proxy, const QProcessEnvironment& base)
{
    QProcessEnvironment env = base;
    if (!proxy) return env;
    const QString address = proxy->url();
    for (const char* upper : {"HTTPS_PROXY", "HTTP_PROXY", "ALL_PROXY"}) {
        const QString name = QLatin1String(upper);
        const QString lower = name.toLower();
        // One form already set keeps both from being written, so the two never disagree because of
        // this loop.
        if (env.contains(name) || env.contains(lower)) continue;
        env.insert(name, address);
        env.insert(lower, address);
    }
    if (env.contains(QStringLiteral("NO_PROXY")) || env.contains(QStringLiteral("no_proxy"))) return env;
    QStringList direct{QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), QStringLiteral("::1")};
    for (const QString& entry : proxy->exceptions) {
        if (entry.contains(u'/')) continue;  // address ranges mean nothing to most programs
        // "*.example.org" becomes ".example.org".
        direct.append(entry.startsWith(QLatin1String("*.")) ? entry.mid(1) : entry);
    }
    const QString list = direct.join(u',');
    env.insert(QStringLiteral("no_proxy"), list);
    env.insert(QStringLiteral("NO_PROXY"), list);
    return env;
}

}  // namespace plugin::process
