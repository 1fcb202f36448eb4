#include "music/local/covers.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <filesystem>

#include "cache/cache_files.h"
#include "core/files.h"
#include "music/local/text_forms.h"

namespace local {

namespace {

bool isCoverName(const QString& fileName)
{
    static const QStringList names{QStringLiteral("cover"), QStringLiteral("folder"), QStringLiteral("front"),
                                   QStringLiteral("album"), QStringLiteral("albumart")};
    static const QStringList extensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                        QStringLiteral("webp")};
    const QString lower = fileName.toLower();
    const qsizetype dot = lower.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) return false;
    return extensions.contains(lower.mid(dot + 1)) && names.contains(lower.left(dot));
}

QString extensionOf(const QString& mimeType)
{
    const QString lower = mimeType.toLower();
    if (lower == QLatin1String("image/png")) return QStringLiteral(".png");
    if (lower == QLatin1String("image/webp")) return QStringLiteral(".webp");
    return QStringLiteral(".jpg");
}

}  // namespace

QString folderCover(const QString& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(fs::path(QFile::encodeName(folder).toStdString()), error);
    if (error) return {};
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) return {};
        if (!it->is_regular_file(error) || error) continue;
        const QString name = QFile::decodeName(QByteArray::fromStdString(it->path().filename().native()));
        if (isCoverName(name)) return QFile::decodeName(QByteArray::fromStdString(it->path().native()));
    }
    return {};
}

QString saveCover(const QList<EmbeddedPicture>& pictures, const QString& key, const QString& cacheDir)
{
    if (pictures.isEmpty()) return {};
    const EmbeddedPicture* chosen = &pictures.front();
    for (const EmbeddedPicture& picture : pictures) {
        if (picture.frontCover) {
            chosen = &picture;
            break;
        }
    }
    const QString folder = cacheDir + QStringLiteral("/covers");
    const QString path = folder + QLatin1Char('/') + fnv1a(key) + extensionOf(chosen->mimeType);
    const QFileInfo existing(path);
    if (existing.isFile() && existing.size() == chosen->data.size()) return path;
    if (!files::makeOwnerOnlyPath(folder)) return {};
    // A lost or torn cover is written again by the next scan (its size no
    // longer matches), so covers skip the sync to disk of files::writeWhole,
    // which costs a first scan more than reading all the tags. The temporary
    // name is this writer's own: scans may run at once.
    const QString temp =
        path + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    try {
        cache::writeReplacing(path, temp, chosen->data);
    } catch (const cache::FileError&) {
        return {};
    }
    return path;
}

}  // namespace local
