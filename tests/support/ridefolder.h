#pragma once

#include "core/instant.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace velotta::test {

// A throwaway activities folder in which tests place ride files with chosen sizes and times.
class RideFolder {
public:
    RideFolder();

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // A file of exactly size bytes (a valid-looking FIT header first) last modified at modified.
    void write(const QString& name, qint64 size, Instant modified) const;
    void writeBytes(const QString& name, const QByteArray& bytes, Instant modified) const;
    void touch(const QString& name, Instant modified) const;

    // size bytes that start like a FIT file and end with a correct CRC.
    static QByteArray fitBytes(qint64 size, char fill = 'r');

private:
    QTemporaryDir m_dir;
};

} // namespace velotta::test
