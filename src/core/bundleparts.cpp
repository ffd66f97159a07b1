#include "core/bundleparts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace velotta::BundleParts {

QString find(const QString& fileName, const char* buildDir, const char* builtAt) {
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString beside = QDir::cleanPath(programDir + QStringLiteral("/../lib/") + fileName);
    if (buildDir && builtAt && !QFileInfo::exists(beside)) {
        const QString tree = QDir::cleanPath(QString::fromUtf8(buildDir));
        if (QDir::cleanPath(programDir).startsWith(tree + u'/')) {
            return QString::fromUtf8(builtAt);
        }
    }
    return beside;
}

} // namespace velotta::BundleParts
