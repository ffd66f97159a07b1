#pragma once

#include "core/ridesummary.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace velotta::test {

// Small FIT files made field by field, each with the summary it must give: the table the reader's
// test checks, and the files another project's decoder is asked to agree on.
struct RideFixture {
    QString name;
    QByteArray bytes;
    RideSummary expected;
    // Whether another decoder is asked too: fit-file-parser refuses a damaged file outright (cut inside a
    // record, a size beyond the file, an unknown byte order, not FIT at all), where the reader keeps what
    // came before the damage.
    bool crossCheck = true;
};

QList<RideFixture> rideFixtures();
// The summary read through RideSummaryReader, chunk bytes at a time.
RideSummary readInChunks(const QByteArray& bytes, qsizetype chunk);
// Every field of a summary, for comparing with readable differences.
QString describe(const RideSummary& summary);

} // namespace velotta::test
