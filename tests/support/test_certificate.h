#pragma once

#include <QHostAddress>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>

// A self-signed certificate and its key for a test's https server, made
// fresh: valid for the names and addresses given.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;

    static TestCertificate make(const QStringList& names, const QList<QHostAddress>& addresses = {});
    // Makes the program's https clients in this process trust it. Trust
    // one certificate of a name per process: the trust store finds them by
    // name.
    void trustInThisProcess() const;
};
