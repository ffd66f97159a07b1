// A bundle's signed manifest, read from a downloaded archive: any bytes read as a manifest or as
// "unreadable", a manifest written out reads back as the same manifest (else a signed bundle would
// fail its own check), and the link rule answers without crashing.
#include "fuzzing.h"
#include "updates/bundlemanifest.h"

using namespace velotta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<BundleManifest> manifest = BundleManifest::parse(fuzz::bytes(data, size));
    if (!manifest)
        return 0;
    for (const auto& [path, entry] : manifest->entries) {
        fuzz::require(!path.isEmpty() && !path.startsWith(u'/'), "a listed path is relative");
        fuzz::require(path != u".." && !path.startsWith(u"../"), "a listed path stays inside");
        fuzz::require(entry.size >= 0, "a size is never negative");
    }
    const std::optional<BundleManifest> again = BundleManifest::parse(manifest->toJson());
    fuzz::require(again.has_value(), "a written manifest reads back");
    fuzz::require(again->bundleID == manifest->bundleID && again->teamID == manifest->teamID &&
                      again->entries == manifest->entries,
                  "a manifest survives writing and reading");
    (void)manifest->linksStayInside();
    return 0;
}
