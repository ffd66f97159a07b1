// velotta-sync-keyring: runs one job of the rider's secret store (the Secret Service, through
// QtKeychain and libsecret) for velotta-sync, answers and exits. The tray app itself then never
// loads libsecret, GIO and GLib's threads: about 4 MiB that an idle app would otherwise keep for
// weeks, and a few hundred bytes that libsecret keeps at every read.
//
// The request comes on standard input and the answer goes to standard output (KeyringRequest,
// KeyringAnswer); the secret never appears on the command line or in the log.
#include "keyring/keyringrequest.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>
#include <cstdio>
#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcKeyring, "velotta.keyring", QtWarningMsg)

using velotta::KeyringAnswer;
using velotta::KeyringRequest;

namespace {

std::optional<KeyringRequest> readRequest() {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return std::nullopt;
    }
    QByteArray bytes;
    while (bytes.size() <= KeyringRequest::maxBytes) {
        const QByteArray chunk = in.read(KeyringRequest::maxBytes + 1 - bytes.size());
        if (chunk.isEmpty()) {
            break; // the program closed its end: the request is whole
        }
        bytes += chunk;
    }
    return KeyringRequest::decode(bytes);
}

void answer(const KeyringAnswer& what) {
    QFile out;
    if (out.open(stdout, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        out.write(what.encode());
        out.flush();
    }
}

KeyringAnswer::Kind kindOf(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError:
        return KeyringAnswer::Kind::done;
    case QKeychain::EntryNotFound:
        return KeyringAnswer::Kind::notFound;
    default:
        return KeyringAnswer::Kind::unavailable;
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::optional<KeyringRequest> request = readRequest();
    if (!request) {
        std::fputs("velotta-sync-keyring: runs one secret-store job for velotta-sync, which starts it;"
                   " the request on standard input was not one\n",
                   stderr);
        return 2;
    }

    QKeychain::Job* job = nullptr;
    switch (request->operation) {
    case KeyringRequest::Operation::read:
        job = new QKeychain::ReadPasswordJob(request->service, &app);
        break;
    case KeyringRequest::Operation::write: {
        auto* write = new QKeychain::WritePasswordJob(request->service, &app);
        write->setTextData(QString::fromUtf8(request->secret));
        job = write;
        break;
    }
    case KeyringRequest::Operation::remove:
        job = new QKeychain::DeletePasswordJob(request->service, &app);
        break;
    }
    job->setKey(request->key);
    job->setInsecureFallback(false);
    job->setAutoDelete(false);
    QObject::connect(job, &QKeychain::Job::finished, &app, [&app, &request](QKeychain::Job* done) {
        KeyringAnswer result{kindOf(done->error()), {}};
        if (result.kind == KeyringAnswer::Kind::done &&
            request->operation == KeyringRequest::Operation::read) {
            result.secret = static_cast<QKeychain::ReadPasswordJob*>(done)->binaryData();
        }
        if (result.kind == KeyringAnswer::Kind::unavailable) {
            // The library's own words on the failure; they carry no secret.
            qCDebug(lcKeyring) << "secret store job failed:" << done->error() << done->errorString();
        }
        answer(result);
        app.exit(0);
    });
    // A store that never answers: the program has stopped waiting by now, and reads an end without
    // an answer as "unavailable".
    QTimer::singleShot(request->timeout, &app, [&app] { app.exit(1); });
    job->start();
    return app.exec();
}
