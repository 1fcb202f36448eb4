/*
 * Builds a self-signed certificate with OpenSSL, entirely in memory, and passes it and its key to
 * Qt as PEM text. Each OpenSSL object sits in an owner that frees it on return. A failed check
 * ends the process through qFatal, so a caller gets a usable pair or none at all.
 */
#include "support/test_certificate.h"

#include <QSslConfiguration>
#include <functional>
#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

// The free function is part of the type, so the deleter holds no state and one template serves
// each OpenSSL type here.
template <auto Free>
struct Freer {
    template <typename T>
    void operator()(T* object) const
    {
        Free(object);
    }
};
template <typename T, auto Free>
using Owned = std::unique_ptr<T, Freer<Free>>;

// Returns an empty array when the write fails; Qt then parses a null certificate or key, which
// make() catches at its end. The bytes are copied because the BIO frees its memory on return.
QByteArray pemOf(const std::function<int(BIO*)>& write)
{
    Owned<BIO, BIO_free_all> bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1) return {};
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, qsizetype(size));
}

}  // namespace

TestCertificate TestCertificate::make(const QStringList& names, const QList<QHostAddress>& addresses)
{
    Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    Owned<X509, X509_free> x509(X509_new());
    if (!key || !x509) qFatal("test certificate: no key");
    // The field counts from zero: 2 means X.509 version 3, which extensions require.
    X509_set_version(x509.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x509.get()), 1);
    // Starts an hour in the past, so a slightly slow clock still finds the certificate valid.
    X509_gmtime_adj(X509_getm_notBefore(x509.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x509.get()), 24 * 3600);
    X509_set_pubkey(x509.get(), key.get());
    X509_NAME* subject = X509_get_subject_name(x509.get());
    const QByteArray common = names.value(0, QStringLiteral("test")).toUtf8();
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(common.data()), -1,
                               -1, 0);
    X509_set_issuer_name(x509.get(), subject);
    QStringList alternatives;
    for (const QString& name : names) alternatives << QStringLiteral("DNS:") + name;
    for (const QHostAddress& address : addresses) alternatives << QStringLiteral("IP:") + address.toString();
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, x509.get(), x509.get(), nullptr, nullptr, 0);
    const QByteArray alternativeText = alternatives.join(u',').toUtf8();
    // Its own authority: trusted, it vouches for itself.
    const std::pair<int, const char*> extensions[] = {{NID_basic_constraints, "critical,CA:TRUE"},
                                                      {NID_subject_alt_name, alternativeText.constData()}};
    for (const auto& [nid, value] : extensions) {
        Owned<X509_EXTENSION, X509_EXTENSION_free> extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
        if (!extension || X509_add_ext(x509.get(), extension.get(), -1) != 1) qFatal("test certificate: no extension");
    }
    // Signing comes last because the signature covers every field and extension set above.
    if (X509_sign(x509.get(), key.get(), EVP_sha256()) == 0) qFatal("test certificate: not signed");

    TestCertificate out;
    out.certificate = QSslCertificate(pemOf([&](BIO* bio) { return PEM_write_bio_X509(bio, x509.get()); }));
    out.key = QSslKey(pemOf([&](BIO* bio) {
                          return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
                      }),
                      QSsl::Ec);
    if (out.certificate.isNull() || out.key.isNull()) qFatal("test certificate: not readable");
    return out;
}

void TestCertificate::trustInThisProcess() const
{
    // Works on a copy, so the change counts only once it is set as the default again.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}
