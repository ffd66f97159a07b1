#include "ui/setupview.h"

#include <QtGlobal>
#include <cmath>

namespace velotta {

QString SetupView::timeLeft(int ridesLeft) {
    const double minutes = std::ceil(ridesLeft * 15.0 / 60.0);
    //: The singular form says "About a minute left.", without the number.
    return tr("About %n minute(s) left.", nullptr, minutes <= 1 ? 1 : static_cast<int>(minutes));
}

bool SetupView::closesAtFirstShowing(bool firstAppear, bool isSetUp, bool demo) {
    return firstAppear && isSetUp && !demo;
}

bool SetupView::demoMode() {
    return qEnvironmentVariableIsSet("VELOTTA_DEMO");
}

} // namespace velotta
