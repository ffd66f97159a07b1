#include "readyfiles.h"

#include "directorylisting.h"
#include "ledger.h"

#include <algorithm>

namespace velotta::ReadyFiles {

namespace {

QString extensionOf(QStringView name) {
    const auto dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toString().toLower();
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
    const QString n = file.name.toLower();
    if (!n.endsWith(QLatin1String(".fit"))) {
        return false;
    }
    if (n.startsWith(QLatin1String(inProgressPrefix))) {
        return false; // still being recorded
    }
    if (n.startsWith(QLatin1Char('.'))) {
        return false;
    }
    if (file.size < minBytes) {
        return false;
    }
    return now - file.modified >= settle; // a future time gives a negative age
}

std::optional<QList<FitFile>> list(const QString& folder) {
    const auto entries = DirectoryListing::entries(
        folder, [](QStringView name) { return extensionOf(name) == QLatin1String("fit"); });
    if (!entries) {
        return std::nullopt;
    }
    QList<FitFile> files;
    files.reserve(entries->size());
    for (const auto& entry : *entries) {
        if (!entry.regularFile) {
            continue;
        }
        files.append(
            FitFile{entry.name, entry.size.value_or(0), entry.modified.value_or(Instant::distantPast())});
    }
    return files;
}

QList<FitFile> toSend(const QList<FitFile>& files, Instant now, const Ledger& ledger) {
    QList<FitFile> due;
    for (const auto& file : files) {
        if (isFinishedRide(file, now) && ledger.shouldTry(file.key(), now)) {
            due.append(file);
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const FitFile& a, const FitFile& b) {
        if (a.modified != b.modified) {
            return a.modified < b.modified;
        }
        return nameBefore(a.name, b.name);
    });
    return due;
}

} // namespace velotta::ReadyFiles
