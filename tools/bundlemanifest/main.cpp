// velotta-bundle-manifest: lists a release bundle for signing, or checks a signed one.
//
//   velotta-bundle-manifest write <bundle>   writes <bundle>/_CodeSignature/manifest.json
//   velotta-bundle-manifest check <bundle>   exit 0 when the bundle passes the app's own trust check
//   velotta-bundle-manifest check-archive <zip> <minisig>
//                                            exit 0 when the archive matches the signature as the app
//                                            checks it before unpacking
//
// The bundle and team identifiers, and the key `check` trusts, are the build's settings.

#include "updates/bundlemanifest.h"
#include "updates/minisign.h"
#include "updates/regularfile.h"
#include "updates/updates.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <cstdio>

using namespace velotta;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments[1] == u"check-archive") {
        // The app's own limit on a downloaded archive.
        constexpr qint64 maxArchive = 512LL * 1024 * 1024;
        const auto signature = RegularFile::read(arguments[3], 64 * 1024);
        const bool matches = signature && Minisign::verifyFile(Updates::builtInAnchor().publicKey,
                                                               arguments[2], *signature, maxArchive);
        std::fputs(matches ? "signed\n" : "not signed with the pinned key\n", matches ? stdout : stderr);
        return matches ? 0 : 1;
    }
    if (arguments.size() != 3 || (arguments[1] != u"write" && arguments[1] != u"check")) {
        std::fputs("usage: velotta-bundle-manifest write|check <bundle>\n"
                   "       velotta-bundle-manifest check-archive <zip> <minisig>\n",
                   stderr);
        return 2;
    }
    const QString bundle = QDir(arguments[2]).absolutePath();
    if (arguments[1] == u"check") {
        const bool trusted = Updates::isTrusted(bundle);
        std::fputs(trusted ? "trusted\n" : "not trusted\n", trusted ? stdout : stderr);
        return trusted ? 0 : 1;
    }
    // The folder of the manifest is itself listed, so it exists before the listing is made.
    if (!QDir().mkpath(bundle + QStringLiteral("/_CodeSignature"))) {
        std::fputs("cannot create _CodeSignature\n", stderr);
        return 1;
    }
    QFile::remove(bundle + u'/' + QLatin1String(Updates::signatureFile));
    auto manifest = BundleManifest::scan(bundle);
    if (!manifest) {
        std::fputs("the bundle holds something that is not a file, folder or link, or cannot be read\n",
                   stderr);
        return 1;
    }
    if (!manifest->linksStayInside()) {
        std::fputs("a link in the bundle points outside it\n", stderr);
        return 1;
    }
    manifest->bundleID = Updates::bundleID();
    manifest->teamID = Updates::teamID();
    QSaveFile file(bundle + u'/' + QLatin1String(Updates::manifestFile));
    const QByteArray json = manifest->toJson();
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit()) {
        std::fputs("cannot write the manifest\n", stderr);
        return 1;
    }
    QFile::setPermissions(file.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return 0;
}
