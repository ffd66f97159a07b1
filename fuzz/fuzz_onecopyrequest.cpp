// The request line a later copy sends to the running one over the single-copy socket.
#include "fuzzing.h"
#include "platform/onecopyrequest.h"

#include <QDir>
#include <QFile>
#include <algorithm>

using namespace velotta;

namespace {

// Other_Control is Unicode category Cc, so newline, tab, DEL and U+0080 to U+009F all count, while
// invisible format characters such as U+200E do not.
bool hasControlCharacter(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

// Parses the input once, then holds the result to the rules of the kind it came out as; each case
// returns by itself.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray line = fuzz::bytes(data, size);
    const OneCopyRequest request = OneCopyRequest::parse(line);
    switch (request.kind) {
    case OneCopyRequest::Kind::activate:
        // The whole line is compared, so "activate" without its newline, or with anything after
        // it, must not come out as this kind.
        fuzz::require(line == "activate\n" && request.acceptable, "activate is that line only");
        return 0;
    case OneCopyRequest::Kind::status:
        fuzz::require(line == "status\n" && request.acceptable, "status is that line only");
        return 0;
    case OneCopyRequest::Kind::unknown:
        fuzz::require(!request.acceptable && request.value.isEmpty(), "an unknown request carries nothing");
        return 0;
    case OneCopyRequest::Kind::folder:
        // Checked ahead of acceptable because a refused request still keeps its kind.
        fuzz::require(line.startsWith("folder "), "a folder request starts so");
        if (!request.acceptable) {
            fuzz::require(request.value.isEmpty(), "a refused folder carries nothing");
            return 0;
        }
        fuzz::require(line.endsWith('\n'), "an accepted request is a whole line");
        fuzz::require(request.value.startsWith(u'/'), "an accepted folder is absolute");
        // Fails for a value such as "/a/../b", which cleanPath turns into "/b", or "/rides/",
        // which loses its last slash.
        fuzz::require(QDir::cleanPath(request.value) == request.value, "an accepted folder is clean");
        fuzz::require(!hasControlCharacter(request.value), "an accepted folder has no control character");
        fuzz::require(!OneCopyRequest::isSystemFolder(request.value), "an accepted folder is no kernel tree");
        {
            // Rebuilds the line from the parsed value: "/a" becomes "folder L2E=" and a newline.
            // Base64 keeps spaces in a path from splitting the line.
            const OneCopyRequest again =
                OneCopyRequest::parse("folder " + QFile::encodeName(request.value).toBase64() + '\n');
            fuzz::require(again.acceptable && again.value == request.value, "an accepted folder reads back");
        }
        return 0;
    case OneCopyRequest::Kind::retry:
        fuzz::require(line.startsWith("retry "), "a retry request starts so");
        if (!request.acceptable) {
            fuzz::require(request.value.isEmpty(), "a refused retry carries nothing");
            return 0;
        }
        fuzz::require(line.endsWith('\n'), "an accepted request is a whole line");
        fuzz::require(OneCopyRequest::isRideName(request.value), "an accepted retry names a ride");
        // Without a slash a name is a single path component, and "." and ".." are the two that
        // still lead to a directory.
        fuzz::require(!request.value.contains(u'/') && request.value != u".." && request.value != u".",
                      "an accepted ride is no path");
        {
            // Ride names travel as UTF-8, whereas folders go through QFile::encodeName.
            const OneCopyRequest again =
                OneCopyRequest::parse("retry " + request.value.toUtf8().toBase64() + '\n');
            fuzz::require(again.acceptable && again.value == request.value, "an accepted ride reads back");
        }
        return 0;
    }
    // Reached only if kind holds a value outside the cases above. With no default label, compilers
    // can warn when a new enumerator lacks a case.
    fuzz::require(false, "a request of no known kind");
    return 0;
}
