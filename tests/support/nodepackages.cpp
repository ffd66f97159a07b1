#include "support/nodepackages.h"

#include <QProcess>
#include <QStandardPaths>

namespace velotta::test {

int runToEnd(const QString& program, const QStringList& arguments, QByteArray* output, int timeoutMs) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        *output = process.readAllStandardError();
        return -1;
    }
    *output = process.exitCode() == 0 ? process.readAllStandardOutput() : process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

NodePackages installNodePackages(const QString& source, const QString& dest) {
    NodePackages result;
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("npm")).isEmpty()) {
        result.problem = QStringLiteral("Node.js and npm are needed (scripts/install-deps installs them)");
        return result;
    }
    QByteArray output;
    if (runToEnd(QStringLiteral(VELOTTA_NPM_CI), {source, dest}, &output, 300'000) != 0) {
        result.problem = QStringLiteral("npm ci failed (offline?): ") + QString::fromUtf8(output);
        return result;
    }
    result.node = node;
    return result;
}

} // namespace velotta::test
