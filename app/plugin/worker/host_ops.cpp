/*
 * Checks and encodes values for host operations: it reads members out of a script's arguments and
 * computes the MD5 and AES results in hexadecimal. The functions keep no state, and bad input is
 * reported by throwing a HostError.
 */
#include "plugin/worker/host_ops.h"

#include <QCryptographicHash>

#include <memory>
#include <openssl/evp.h>

#include "core/lenient.h"
#include "plugin/host_error.h"

namespace plugin {

QString stringMember(const Json& args, const char* key)
{
    // An absent member fails like a wrong type: a missing key gives "TypeError: key must be a
    // string, not null".
    const Json& value = models::field(args, key);
    if (!value.is_string())
        throw HostError(QStringLiteral("TypeError: %1 must be a string, not %2")
                            .arg(QLatin1String(key), QLatin1String(value.type_name())));
    return json::toQString(value.get<std::string>());
}

QString textMember(const Json& args, const char* key) { return models::textForm(models::field(args, key)); }

QString md5Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString aesEcbHex(const QString& key, const QString& text)
{
    // The length counts in UTF-8 bytes, not characters: sixteen characters with one "é" among them
    // make 17 bytes and are refused.
    const QByteArray keyBytes = key.toUtf8();
    const EVP_CIPHER* cipher = keyBytes.size() == 16   ? EVP_aes_128_ecb()
                               : keyBytes.size() == 24 ? EVP_aes_192_ecb()
                               : keyBytes.size() == 32 ? EVP_aes_256_ecb()
                                                       : nullptr;
    if (!cipher) throw HostError(QStringLiteral("aesEcbEncrypt: key must be 16, 24 or 32 bytes"));
    const QByteArray plain = text.toUtf8();
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // Padding adds 1 to 16 bytes, so 16 more than the text is always enough.
    QByteArray out(plain.size() + 16, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    // The steps must run in this order, and the first failure skips the rest. ECB takes no
    // initialization vector, hence the null pointer. The context is freed also when this throws.
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, reinterpret_cast<const unsigned char*>(keyBytes.constData()),
                           nullptr) != 1 ||
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                          reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &last) != 1)
        throw HostError(QStringLiteral("aesEcbEncrypt: the cipher failed"));
    // For 20 bytes of text the update writes 16 and the final step 16 more, so 32 of the 36 bytes
    // are kept, which gives 64 digits.
    out.truncate(written + last);
    return QString::fromLatin1(out.toHex());
}

}  // namespace plugin
