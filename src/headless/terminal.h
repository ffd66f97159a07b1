#pragma once

#include "core/passresult.h"

#include <QString>
#include <QStringList>
#include <cstdio>

namespace velotta {

// One output stream of the windowless front end: whole lines in UTF-8, each flushed at once so that
// scripts and people reading a pipe see it as it happens.
class Terminal {
public:
    explicit Terminal(std::FILE* stream);

    void line(const QString& text);
    void lines(const QStringList& texts);

    // A terminal (not a pipe or a file) that takes colour codes; NO_COLOR and TERM=dumb say no.
    bool takesColours() const { return m_colours; }
    // Someone may be reading: the stream is a terminal.
    bool isTerminal() const;

private:
    std::FILE* m_stream;
    bool m_colours;
};

// A line for standard error: the program's name first, as other commands' refusals are.
QString refusal(const QString& text);

// "sent 2 skipped 0 failed 0 waiting 0": the counts of one pass.
QString passCounts(const PassResult& result);

} // namespace velotta
