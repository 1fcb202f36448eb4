/*
 * Unpacks a zip archive held in memory into a staging folder through a table of libzip functions.
 * unzipInto opens the archive, checks the entry count, then handles the entries in order: it
 * settles the target path, skips names that do not lead inside staging, and copies the contents in
 * blocks. Damage and exceeded limits end in InstallError, file trouble in FileError. What was
 * written before a failure stays in staging.
 */
#include "plugin/package_unpack.h"

#include <QFile>
#include <QFileInfo>
#include <memory>

#include "core/files.h"
#include "l10n/app_localizations.h"
#include "plugin/install_error.h"
#include "plugin/package_paths.h"
#include "plugin/zip_api.h"

namespace plugin {

namespace {

// Discards rather than closes, as the archive is only read and has no changes to write back.
struct ArchiveCloser {
    const ZipApi* zip;
    void operator()(zip_t* archive) const { zip->discard(archive); }
};
struct EntryCloser {
    const ZipApi* zip;
    void operator()(zip_file_t* file) const { zip->close(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

Archive openArchive(const ZipApi& zip, const QByteArray& bytes, const AppLocalizations& L)
{
    // libzip takes no bytes at all for an empty archive; a download is never one.
    if (bytes.isEmpty()) throw InstallError(L.pluginErrInvalidZip());
    zip_error_t error;
    zip.errorInit(&error);
    // The source reads the caller's bytes in place; they outlive the archive.
    zip_source_t* source = zip.sourceBufferCreate(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        zip.errorFini(&error);
        throw InstallError(L.pluginErrInvalidZip());
    }
    zip_t* archive = zip.openFromSource(source, ZIP_RDONLY, &error);
    zip.errorFini(&error);
    if (!archive) {
        // libzip takes over the source only when the open succeeds; after a failure it must be
        // freed here.
        zip.sourceFree(source);
        throw InstallError(L.pluginErrInvalidZip());
    }
    return Archive(archive, ArchiveCloser{&zip});
}

}  // namespace

void unzipInto(const QByteArray& bytes, const QString& staging, const UnpackLimits& limits, const AppLocalizations& L)
{
    const ZipApi* zip = zipApi();
    if (!zip) throw InstallError(L.pluginErrInvalidZip());
    const Archive archive = openArchive(*zip, bytes, L);
    const zip_int64_t count = zip->numEntries(archive.get(), 0);
    if (count < 0) throw InstallError(L.pluginErrInvalidZip());
    if (count > limits.maxEntries) throw InstallError(L.pluginErrTooLarge());

    // Counts the unpacked bytes really read, over all entries together, so the limit does not
    // depend on sizes the archive declares.
    qint64 total = 0;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* rawName = zip->name(archive.get(), zip_uint64_t(index), ZIP_FL_ENC_GUESS);
        if (!rawName) throw InstallError(L.pluginErrInvalidZip());
        const QString original = QString::fromUtf8(rawName);
        // Taken from the original name, because normalizing removes the trailing slash that marks
        // a folder.
        const bool isFolder = original.endsWith(QLatin1Char('/')) || original.endsWith(QLatin1Char('\\'));
        const QString name = normalizedSlashed(original);
        if (name.isEmpty() || name.startsWith(QLatin1Char('/'))) continue;
        // Only names that still climb after normalizing are skipped: "a/../b" is already "b",
        // while "../b" keeps its "..".
        if (name.split(QLatin1Char('/')).contains(QStringLiteral(".."))) continue;
        const std::optional<QString> target = _inside(staging, name);
        if (!target) continue;

        if (isFolder) {
            files::makeFolder(*target);
            continue;
        }
        // An archive need not list its folders, so the parent is made for each file.
        files::makeFolder(QFileInfo(*target).path());
        const Entry entry(zip->openIndex(archive.get(), zip_uint64_t(index), 0), EntryCloser{zip});
        if (!entry) throw InstallError(L.pluginErrInvalidZip());
        QFile out(*target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw files::FileError(QStringLiteral("Opening"), *target, out.errorString());
        for (;;) {
            const zip_int64_t read = zip->read(entry.get(), buffer.data(), zip_uint64_t(buffer.size()));
            if (read < 0) throw InstallError(L.pluginErrInvalidZip());
            if (read == 0) break;
            total += read;
            // Tested before the write, so the block that passes the limit never reaches the disk.
            if (total > limits.maxTotalBytes) throw InstallError(L.pluginErrTooLarge());
            if (out.write(buffer.constData(), read) != read)
                throw files::FileError(QStringLiteral("Writing"), *target, out.errorString());
        }
        // Buffered data may fail to be written only now, and the destructor would not report it.
        if (!out.flush()) throw files::FileError(QStringLiteral("Writing"), *target, out.errorString());
    }
}

}  // namespace plugin
