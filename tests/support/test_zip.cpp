/*
 * Builds zip archives in memory with libzip and can then falsify the sizes they declare. The first
 * step writes real entries into a growable buffer and reads the finished bytes back; the second
 * patches header fields in those bytes directly, leaving the compressed data as it was. Failed
 * checks throw.
 */
#include "support/test_zip.h"

#include <sys/stat.h>
#include <zip.h>

#include <stdexcept>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) throw std::runtime_error(std::string("zipArchive: ") + what);
}

// Byte by byte: the endian helpers on QByteArray data trip a false
// array-bounds warning of the sanitizer build.
quint32 readLittle(const QByteArray& bytes, qsizetype at, int width)
{
    // Zip fields store the lowest byte first, so the loop starts at the highest: bytes 50 4b 01 02
    // become 0x02014b50.
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}
quint32 read32(const QByteArray& bytes, qsizetype at) { return readLittle(bytes, at, 4); }
quint16 read16(const QByteArray& bytes, qsizetype at) { return quint16(readLittle(bytes, at, 2)); }
void write32(QByteArray& bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

}  // namespace

QByteArray zipArchive(const QList<ZipEntry>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    check(buffer, "buffer");
    // The archive takes over one reference and drops it in zip_close. This extra one keeps the
    // buffer alive for reading the result, and zip_source_free gives it back.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    check(archive, "open");
    for (const ZipEntry& entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        if (entry.kind == ZipEntry::Folder) {
            check(zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8) >= 0, "folder");
            continue;
        }
        // libzip reads the data at zip_close: copy it into memory it frees
        // itself. It never takes (nor frees) an empty buffer, so an empty
        // entry gets none.
        void* copy = nullptr;
        if (!entry.data.isEmpty()) {
            copy = malloc(size_t(entry.data.size()));
            memcpy(copy, entry.data.constData(), size_t(entry.data.size()));
        }
        zip_source_t* data = zip_source_buffer(archive, copy, zip_uint64_t(entry.data.size()), 1);
        check(data, "data");
        const zip_int64_t index = zip_file_add(archive, name.constData(), data, ZIP_FL_ENC_UTF_8);
        check(index >= 0, "add");
        check(zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) == 0, "compression");
        // The Unix file mode lives in the upper 16 bits of the attributes: S_IFLNK | 0777 is
        // 0xA1FF, stored as 0xA1FF0000. The entry's data then counts as the link target.
        if (entry.kind == ZipEntry::SymLink)
            check(zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                   zip_uint32_t(S_IFLNK | 0777) << 16) == 0,
                  "link");
    }
    // Only now is the archive written into the buffer; the handle is gone afterwards.
    check(zip_close(archive) == 0, "close");

    check(zip_source_open(buffer) == 0, "reopen");
    // Seeking to the end and asking the position gives the size; reading then starts from the
    // front again.
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    check(zip_source_read(buffer, bytes.data(), zip_uint64_t(size)) == size, "read");
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

QByteArray withDeclaredSizes(QByteArray archive, quint32 declared)
{
    // End of central directory: entry count at 10, directory offset at 16.
    const qsizetype end = archive.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    check(end >= 0, "no end record");
    const quint16 count = read16(archive, end + 10);
    qsizetype central = read32(archive, end + 16);
    // Walks the central directory, whose entries each point to their local header at offset 42.
    // The signature checks stop a wrong offset from patching unrelated bytes. With no entries the
    // archive comes back unchanged.
    for (quint16 i = 0; i < count; ++i) {
        check(read32(archive, central) == 0x02014b50, "central header");
        const qsizetype local = read32(archive, central + 42);
        check(read32(archive, local) == 0x04034b50, "local header");
        write32(archive, central + 24, declared);
        write32(archive, local + 22, declared);
        // A central header is 46 fixed bytes plus name, extra field and comment: a five-letter
        // name with neither of the others moves on by 51.
        central += 46 + read16(archive, central + 28) + read16(archive, central + 30) + read16(archive, central + 32);
    }
    return archive;
}
