#include "ui/setupview.h"

#include <QtGlobal>
#include <cmath>

namespace velotta {

QString SetupView::timeLeft(int ridesLeft) {
    const double minutes = std::ceil(ridesLeft * 15.0 / 60.0);
    if (minutes <= 1) {
        return QStringLiteral("About a minute left.");
    }
    return QStringLiteral("About %1 minutes left.").arg(static_cast<qint64>(minutes));
}

bool SetupView::closesAtFirstShowing(bool firstAppear, bool isSetUp, bool demo) {
    return firstAppear && isSetUp && !demo;
}

bool SetupView::demoMode() {
    return qEnvironmentVariableIsSet("VELOTTA_DEMO");
}

} // namespace velotta
