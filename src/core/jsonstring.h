#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace velotta {

// The one writer of JSON strings for every format the app writes: the ledger and its journal, the
// stored session and the upload body. The output is valid JSON in valid UTF-8 for any text, and
// reads back with Qt's reader as the same text:
// - '"' and '\\' are escaped; \b \f \n \r \t take their short escapes, the other characters below
//   U+0020 \u00XX (lower-case hex). The journal keeps one record per line, so no line break may be
//   written raw.
// - U+FEFF is written \ufeff: Qt's reader drops it raw at the start of a string, and a ride whose
//   name starts with one would never be found in the ledger again.
// - A lone surrogate has no UTF-8 form and becomes U+FFFD.
// - Everything else, U+2028 and U+2029 included, is written as its UTF-8 bytes.
// Written by hand rather than through QJsonDocument for those rules, and straight into room for the
// longest form, about four times faster over a ledger's keys (`ledger_save_10k_ms`; docs/benchmarks.md,
// "Performance exceptions").
void appendJsonString(QByteArray& out, QStringView text);
QByteArray jsonString(QStringView text);

// text with each lone surrogate replaced by U+FFFD, as appendJsonString() writes it. Texts read
// from JSON go through this, so what is kept in memory is what is written back: Qt's reader takes
// an escaped lone surrogate as it is.
QString wellFormedText(QString text);

} // namespace velotta
