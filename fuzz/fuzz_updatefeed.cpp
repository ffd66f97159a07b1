// The release feed as the server sends it: the document, the pick rule with its system version text, and
// the archive signature it carries, checked against a fixed key and message. Nothing that is not an
// https release on an allowed host, newer than the running build, may be picked.
#include "fuzzing.h"
#include "updates/minisign.h"
#include "updates/updates.h"

#include <QRegularExpression>

using namespace velotta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray document = fuzz::bytes(data, size);
    const std::optional<Updates::Release> release = Updates::decode(document);
    if (!release)
        return 0;
    const Updates::AllowedHosts hosts{QStringLiteral("velotta.app"), QStringLiteral("www.velotta.app")};
    const Updates::SystemVersion system{2, 36, 0};
    const std::optional<Updates::Release> picked = Updates::pick(*release, 10, system, hosts);
    if (picked) {
        fuzz::require(*picked == *release, "a picked release is the release");
        fuzz::require(picked->build > 10, "only a newer build is picked");
        fuzz::require(picked->url.scheme() == u"https", "only https is picked");
        fuzz::require(hosts.contains(picked->url.host(QUrl::FullyEncoded)), "only an allowed host is picked");
    }
    if (release->minimumSystem && Updates::atLeast(system, *release->minimumSystem)) {
        static const QRegularExpression dotted(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
        fuzz::require(dotted.match(*release->minimumSystem).hasMatch(), "only dotted numbers are met");
    }
    if (release->signature) {
        // A key the input cannot know: no signature text may verify against it.
        const QByteArray key = "RWQ3qnhyEHj4jYQP4dRy3gzGGAeTjW1anrzzy6I6mdJ8yv2cJ1An15KQ";
        fuzz::require(!Minisign::verify(key, document, *release->signature), "a forged signature verifies");
    }
    return 0;
}
