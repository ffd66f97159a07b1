#include "core/readyfiles.h"

#include "core/directorylisting.h"
#include "core/ledger.h"

#include <algorithm>
#include <array>
#include <span>

namespace velotta::ReadyFiles {

namespace {

// Whether the lower-cased name begins with prefix (ASCII, lower case). Plain ASCII names, the usual
// case, are compared in place; others go through full Unicode lower-casing.
bool lowerStartsWith(QStringView name, QLatin1String prefix) {
    if (name.size() < prefix.size()) {
        return false;
    }
    // Most names part at their first character; an ASCII one lower-cases on its own.
    const char16_t first = name.front().unicode();
    if (first < 0x80 && (first >= u'A' && first <= u'Z' ? first + (u'a' - u'A') : first) != prefix.front()) {
        return false;
    }
    const QStringView head = name.first(prefix.size());
    const bool ascii = std::all_of(head.begin(), head.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        return name.toString().toLower().startsWith(prefix);
    }
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        const char16_t c = head[i].unicode();
        if ((c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c) != char16_t(prefix[i].unicode())) {
            return false;
        }
    }
    return true;
}

// The text after the last "." of the name, lower-cased, is "fit". No character lower-cases to
// "f", "i" or "t" but those letters themselves, so comparing the last four characters suffices.
bool hasFitExtension(QStringView name) {
    return name.size() >= 4 && lowerStartsWith(name.last(4), QLatin1String(".fit"));
}

// Names order by Unicode scalar value after canonical composition; UTF-16 order differs from that
// for characters beyond the surrogate range, so compare as UCS-4.
bool nameBefore(const QString& a, const QString& b) {
    const auto ua = a.normalized(QString::NormalizationForm_C).toUcs4();
    const auto ub = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

} // namespace

bool isFinishedRide(const FitFile& file, Instant now) {
    if (!hasFitExtension(file.name)) {
        return false;
    }
    if (lowerStartsWith(file.name, QLatin1String(inProgressPrefix))) {
        return false; // still being recorded
    }
    if (!file.name.isEmpty() && file.name.front() == u'.') {
        return false;
    }
    if (file.size < minBytes) {
        return false;
    }
    return now - file.modified >= settle; // a future time gives a negative age
}

std::optional<QList<FitFile>> list(const QString& folder) {
    if (folder.isEmpty()) {
        return std::nullopt; // no folder chosen or found
    }
    auto entries = DirectoryListing::entries(folder, [](QStringView name) { return hasFitExtension(name); });
    if (!entries) {
        return std::nullopt;
    }
    QList<FitFile> files;
    files.reserve(entries->size());
    for (auto& entry : *entries) {
        if (!entry.regularFile) {
            continue;
        }
        files.append(FitFile{std::move(entry.name), entry.size.value_or(0),
                             entry.modified.value_or(Instant::distantPast()), std::move(entry.rawName)});
    }
    return files;
}

QList<FitFile> toSend(const QList<FitFile>& files, Instant now, const Ledger& ledger) {
    QList<FitFile> due;
    due.reserve(files.size());
    // The ledger is asked about a batch of finished files at a time: a folder of 10,000 rides asks
    // 10,000 times, and one by one each question waits on the memory. The key buffers are reused.
    constexpr qsizetype batch = KeyIndex::maxBatch;
    std::array<QString, batch> keys;
    std::array<const FitFile*, batch> candidates{};
    std::array<bool, batch> answers{};
    qsizetype waiting = 0;
    const auto ask = [&] {
        ledger.shouldTry(std::span(keys).first(waiting), now, answers);
        for (qsizetype i = 0; i < waiting; ++i) {
            if (answers[i]) {
                due.append(*candidates[i]);
            }
        }
        waiting = 0;
    };
    for (const auto& file : files) {
        if (!isFinishedRide(file, now)) {
            continue;
        }
        file.writeKey(keys[waiting]);
        candidates[waiting++] = &file;
        if (waiting == batch) {
            ask();
        }
    }
    ask();
    std::stable_sort(due.begin(), due.end(), [](const FitFile& a, const FitFile& b) {
        if (a.modified != b.modified) {
            return a.modified < b.modified;
        }
        return nameBefore(a.name, b.name);
    });
    return due;
}

} // namespace velotta::ReadyFiles
