/*
 * Writes UTF-8 lines to a C stream, flushing after each call, decides once at construction whether
 * colour codes suit it, and formats the two fixed line shapes that jobs print.
 */
#include "headless/terminal.h"

#include <unistd.h>

namespace velotta {

namespace {

bool colourTerminal(std::FILE* stream) {
    if (!::isatty(::fileno(stream))) {
        return false;
    }
    if (qEnvironmentVariableIsSet("NO_COLOR")) {
        return false;
    }
    // An unset TERM reads as an empty string and counts as no colours, as "dumb" does.
    const QString term = qEnvironmentVariable("TERM");
    return !term.isEmpty() && term != QLatin1String("dumb");
}

} // namespace

Terminal::Terminal(std::FILE* stream)
    : m_stream(stream)
    , m_colours(colourTerminal(stream)) {}

bool Terminal::isTerminal() const {
    return ::isatty(::fileno(m_stream)) != 0;
}

void Terminal::line(const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), m_stream);
    std::fflush(m_stream);
}

// Gathers the texts into one buffer, so a multi-line block such as a drawn code goes out with a
// single write and flush.
void Terminal::lines(const QStringList& texts) {
    QByteArray bytes;
    for (const QString& text : texts) {
        bytes += text.toUtf8() + '\n';
    }
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), m_stream);
    std::fflush(m_stream);
}

QString refusal(const QString& text) {
    return QStringLiteral("velotta-sync: %1").arg(text);
}

// Not passed through translation, so scripts can match the same words in every language.
QString passCounts(const PassResult& result) {
    return QStringLiteral("sent %1 skipped %2 failed %3 waiting %4")
        .arg(result.sent)
        .arg(result.skipped)
        .arg(result.failed)
        .arg(result.waiting);
}

} // namespace velotta
