// English needs no translation but for its plural forms: the source texts say "%n ride(s)" and the
// English translation says "1 ride" and "2 rides". Every program that shows these texts, tests
// included, loads it as soon as its application object exists; a language chosen later comes first.

#include "i18n/translations.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {

void installEnglishPlurals() {
    auto* english = new QTranslator(QCoreApplication::instance());
    if (english->load(velotta::Translations::resourceFor(QStringLiteral("en")))) {
        QCoreApplication::installTranslator(english);
    } else {
        delete english;
    }
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installEnglishPlurals)
