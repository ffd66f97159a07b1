#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velotta::test {

// Runs a program to its end (bounded); its exit code, or -1 when it did not end normally. output
// receives its standard output on success, its standard error otherwise.
int runToEnd(const QString& program, const QStringList& arguments, QByteArray* output, int timeoutMs);

// Node.js with the pinned packages of source (a folder with package.json, package-lock.json and .mjs
// scripts) installed into dest by `npm ci`. When that cannot be had, node is empty and problem says why.
struct NodePackages {
    QString node;
    QString problem;
};
NodePackages installNodePackages(const QString& source, const QString& dest);

} // namespace velotta::test

// In a test's initTestCase: Node.js with the packages, or a skip that CI turns into a failure (the test
// command installs Node.js and reaches the npm registry).
#define VELOTTA_REQUIRE_NODE_PACKAGES(packages)                                                              \
    do {                                                                                                     \
        if ((packages).node.isEmpty()) {                                                                     \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                                         \
                QFAIL(qPrintable((packages).problem));                                                       \
            QSKIP(qPrintable((packages).problem));                                                           \
        }                                                                                                    \
    } while (false)
