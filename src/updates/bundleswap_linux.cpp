/*
 * Implements both steps with one renameat2 call each, so the kernel does the whole step or
 * nothing.
 */
#include "updates/bundleswap.h"

#include <QFile>
#include <cstdio> // renameat2 (glibc 2.28 and later, with _GNU_SOURCE)
#include <fcntl.h>

namespace velotta::BundleSwap {

bool exchange(const QString& first, const QString& second) {
    return ::renameat2(AT_FDCWD, QFile::encodeName(first).constData(), AT_FDCWD,
                       QFile::encodeName(second).constData(), RENAME_EXCHANGE) == 0;
}

bool moveNoReplace(const QString& from, const QString& to) {
    // The kernel itself checks for an existing target; a separate test beforehand would leave a
    // gap.
    return ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                       QFile::encodeName(to).constData(), RENAME_NOREPLACE) == 0;
}

} // namespace velotta::BundleSwap
