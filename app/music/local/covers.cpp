/*
 * Finds cover images in two ways: by matching names in a folder's listing, or by writing a picture
 * from a file's tags into the cache. Both give back a path, with an empty string for no cover, so
 * a folder that cannot be listed or a FileError while saving looks the same to the caller as no
 * picture.
 */
#include "music/local/covers.h"

#include <QFileInfo>
#include <filesystem>

#include "core/file_names.h"
#include "core/files.h"
#include "music/local/text_forms.h"

namespace local {

namespace {

QString extensionOf(const QString& mimeType)
{
    // Any other type, an empty one included, is saved as .jpg.
    const QString lower = mimeType.toLower();
    if (lower == QLatin1String("image/png")) return QStringLiteral(".png");
    if (lower == QLatin1String("image/webp")) return QStringLiteral(".webp");
    return QStringLiteral(".jpg");
}

}  // namespace

bool isCoverName(const QString& fileName)
{
    static const QStringList names{QStringLiteral("cover"), QStringLiteral("folder"), QStringLiteral("front"),
                                   QStringLiteral("album"), QStringLiteral("albumart")};
    static const QStringList extensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                        QStringLiteral("webp")};
    // "albumart.jpeg" is the longest such name.
    if (fileName.size() > 13) return false;
    const QString lower = fileName.toLower();
    const qsizetype dot = lower.lastIndexOf(QLatin1Char('.'));
    // Turns away names without a dot (-1) and those with nothing before it (0), such as ".jpg".
    // "Cover.JPG" splits into "cover" and "jpg" and matches; "cover.front.jpg" leaves
    // "cover.front" and does not.
    if (dot <= 0) return false;
    return extensions.contains(lower.mid(dot + 1)) && names.contains(lower.left(dot));
}

QString folderCover(const QString& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(fs::path(file_names::toNative(folder).toStdString()), error);
    if (error) return {};
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) return {};
        // An entry that cannot be checked is passed over without ending the search. Links are
        // followed, so a link to an image counts.
        if (!it->is_regular_file(error) || error) continue;
        const std::optional<QString> name = file_names::fromNative(it->path().filename().native());
        if (name && isCoverName(*name)) return file_names::fromNative(it->path().native()).value_or(QString());
    }
    return {};
}

QString saveCover(const QList<EmbeddedPicture>& pictures, const QString& key, const QString& cacheDir)
{
    if (pictures.isEmpty()) return {};
    // The first picture stands unless a later one is marked as the front cover.
    const EmbeddedPicture* chosen = &pictures.front();
    for (const EmbeddedPicture& picture : pictures) {
        if (picture.frontCover) {
            chosen = &picture;
            break;
        }
    }
    const QString folder = cacheDir + QStringLiteral("/covers");
    // The name comes from the key, not the picture, so one key leads to the same path in every
    // scan as long as the extension stays the same.
    const QString path = folder + QLatin1Char('/') + fnv1a(key) + extensionOf(chosen->mimeType);
    const QFileInfo existing(path);
    if (existing.isFile() && existing.size() == chosen->data.size()) return path;
    // A lost or torn cover is written again by the next scan (its size no
    // longer matches), so covers skip the sync to disk, which costs a first
    // scan more than reading all the tags.
    try {
        files::makeFolder(folder, /*ownerOnly=*/true);
        files::writeWhole(path, chosen->data, {.flush = files::Flush::ToSystem});
    } catch (const files::FileError&) {
        return {};
    }
    return path;
}

}  // namespace local
