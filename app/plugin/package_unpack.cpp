#include "plugin/package_unpack.h"

#include <zip.h>

#include <QFile>
#include <QFileInfo>
#include <memory>

#include "core/files.h"
#include "l10n/app_localizations.h"
#include "plugin/install_error.h"
#include "plugin/package_paths.h"

namespace plugin {

namespace {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

Archive openArchive(const QByteArray& bytes, const AppLocalizations& L)
{
    // libzip takes no bytes at all for an empty archive; a download is never one.
    if (bytes.isEmpty()) throw InstallError(L.pluginErrInvalidZip());
    zip_error_t error;
    zip_error_init(&error);
    // The source reads the caller's bytes in place; they outlive the archive.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        throw InstallError(L.pluginErrInvalidZip());
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        throw InstallError(L.pluginErrInvalidZip());
    }
    return Archive(archive);
}

}  // namespace

void unzipInto(const QByteArray& bytes, const QString& staging, const UnpackLimits& limits, const AppLocalizations& L)
{
    const Archive archive = openArchive(bytes, L);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0) throw InstallError(L.pluginErrInvalidZip());
    if (count > limits.maxEntries) throw InstallError(L.pluginErrTooLarge());

    qint64 total = 0;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* rawName = zip_get_name(archive.get(), zip_uint64_t(index), ZIP_FL_ENC_GUESS);
        if (!rawName) throw InstallError(L.pluginErrInvalidZip());
        const QString original = QString::fromUtf8(rawName);
        const bool isFolder = original.endsWith(QLatin1Char('/')) || original.endsWith(QLatin1Char('\\'));
        const QString name = normalizedSlashed(original);
        if (name.isEmpty() || name.startsWith(QLatin1Char('/'))) continue;
        if (name.split(QLatin1Char('/')).contains(QStringLiteral(".."))) continue;
        const std::optional<QString> target = _inside(staging, name);
        if (!target) continue;

        if (isFolder) {
            files::makeFolder(*target);
            continue;
        }
        files::makeFolder(QFileInfo(*target).path());
        const Entry entry(zip_fopen_index(archive.get(), zip_uint64_t(index), 0));
        if (!entry) throw InstallError(L.pluginErrInvalidZip());
        QFile out(*target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw files::FileError(QStringLiteral("Opening"), *target, out.errorString());
        for (;;) {
            const zip_int64_t read = zip_fread(entry.get(), buffer.data(), zip_uint64_t(buffer.size()));
            if (read < 0) throw InstallError(L.pluginErrInvalidZip());
            if (read == 0) break;
            total += read;
            if (total > limits.maxTotalBytes) throw InstallError(L.pluginErrTooLarge());
            if (out.write(buffer.constData(), read) != read)
                throw files::FileError(QStringLiteral("Writing"), *target, out.errorString());
        }
        if (!out.flush()) throw files::FileError(QStringLiteral("Writing"), *target, out.errorString());
    }
}

}  // namespace plugin
