/*
 * Finds out which plug-in operations a main module exports by matching patterns in its source
 * text, without running it. One Scan serves a whole search: file() reads a module, strips its
 * comments, gathers the exported names and calls itself for each wholesale re-export, and
 * operations() then keeps the names found in pluginOps(). The set of visited paths is shared by
 * all these calls, which ends circular re-exports and limits the number of files.
 */
#include "plugin/export_scan.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/files.h"
#include "plugin/package_paths.h"
#include "plugin/plugin_files.h"
#include "plugin/worker_protocol.h"

namespace plugin {

namespace {

constexpr int kMaxScannedFiles = 50;

QString withoutComments(QString text)
{
    static const QRegularExpression block(QStringLiteral("/\\*[\\s\\S]*?\\*/"));
    // "://" in addresses is not a comment.
    static const QRegularExpression line(QStringLiteral("(^|[^:])//.*"), QRegularExpression::MultilineOption);
    text.remove(block);
    // The pattern also consumes the character before the slashes, so it is put back: "a;// b"
    // becomes "a;".
    text.replace(line, QStringLiteral("\\1"));
    return text;
}

class Scan {
public:
    explicit Scan(QString root) : root_(QDir::cleanPath(std::move(root))) {}

    void file(const QString& relative)
    {
        const QString path = QDir::cleanPath(root_ + QLatin1Char('/') + relative);
        // The check needs the cleaned path, in which "../" steps are already resolved. A path is
        // recorded before its file is read, so unreadable files count towards the limit too.
        if (!strictlyInside(root_, path) || seen_.contains(path) || seen_.size() >= kMaxScannedFiles) return;
        seen_.insert(path);
        QString text;
        try {
            text = QString::fromUtf8(readPluginFile(root_, path.mid(root_.size() + 1), files::kReadLimit));
        } catch (const files::FileError&) {
            return;
        }
        text = withoutComments(text);

        static const QRegularExpression function(
            QStringLiteral("export\\s+(?:async\\s+)?function\\s*\\*?\\s*([A-Za-z_$][\\w$]*)"));
        static const QRegularExpression variable(QStringLiteral("export\\s+(?:const|let|var)\\s+([A-Za-z_$][\\w$]*)"));
        for (const QRegularExpression* re : {&function, &variable}) {
            for (const auto& match : re->globalMatch(text)) names_.insert(match.captured(1));
        }
        static const QRegularExpression braced(
            QStringLiteral("export\\s*\\{([^}]*)\\}(?:\\s*from\\s*['\"]([^'\"]+)['\"])?"));
        static const QRegularExpression as(QStringLiteral("\\s+as\\s+"));
        for (const auto& match : braced.globalMatch(text)) {
            for (const QString& item : match.captured(1).split(QLatin1Char(','))) {
                // The name after "as" is the one seen from outside: "run as start, stop" yields
                // start and stop. A trailing comma leaves an empty item, which is skipped.
                const QString name = item.trimmed().split(as).last().trimmed();
                if (!name.isEmpty()) names_.insert(name);
            }
        }
        static const QRegularExpression wholesale(
            QStringLiteral("export\\s*\\*\\s*from\\s*['\"](\\.{1,2}/[^'\"]+)['\"]"));
        const QString folder = QFileInfo(relative).path();
        // Targets are relative to the module that names them: "../b.js" in "lib/a.js" becomes
        // "lib/../b.js", which the next call cleans to "b.js" under the root.
        for (const auto& match : wholesale.globalMatch(text)) file(folder + QLatin1Char('/') + match.captured(1));
    }

    QSet<QString> operations() const
    {
        QSet<QString> ops;
        for (const QString& name : names_) {
            if (pluginOps().contains(name)) ops.insert(name);
        }
        return ops;
    }

private:
    QString root_;
    QSet<QString> seen_;
    QSet<QString> names_;
};

}  // namespace

QSet<QString> exportsOf(const QString& root, const QString& main)
{
    Scan scan(root);
    scan.file(main);
    return scan.operations();
}

}  // namespace plugin
