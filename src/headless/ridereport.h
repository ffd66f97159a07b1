#pragma once

#include "core/rideevent.h"

#include <QLocale>
#include <QString>

namespace velotta {

// How one ride a pass finished reads in the terminal: the file, the ride's date and what happened,
// "2024-05-01-18-03-12.fit (Wed 1 May 2024, 18:03): sent".
QString rideLine(const RideEvent& event, const QLocale& locale = QLocale());

} // namespace velotta
