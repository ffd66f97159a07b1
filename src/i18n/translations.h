#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QCoreApplication;

namespace velotta {

// The rider's language: chosen from the desktop's locale settings, the app's own texts and Qt's
// (standard dialogs, the command line's help) loaded for it, and QLocale's default set to match so
// that numbers, dates and sizes follow. English, the language of the source texts, is the fallback.
class Translations {
public:
    // The locale code of the pseudo-language that lengthens every text, for layout checks.
    static constexpr char pseudoLanguage[] = "en_XA";

    using Environment = std::function<QString(const char* name)>;
    static QString fromProcess(const char* name);

    // The languages the desktop asks for, best first: every entry of LANGUAGE (a colon-separated
    // list), then the first of LC_ALL, LC_MESSAGES and LANG that is set; each without its encoding
    // or modifier ("de_DE.UTF-8@euro" is "de_DE"), followed by its bare language ("de"). "C" and
    // "POSIX" stand for English.
    static QStringList wanted(const Environment& environment = fromProcess);

    // The first wanted language the app has a translation for, or "en".
    static QString choose(const QStringList& wanted, const QStringList& available = availableLanguages());
    // The languages built into the program ("de", "fr", …, the pseudo-language).
    static QStringList availableLanguages();

    // Loads and installs the chosen language's translators on the application (English needs none
    // beyond its plural forms, which every program has) and sets QLocale's default to it.
    // Returns the language chosen.
    static QString install(QCoreApplication& application, const Environment& environment = fromProcess);

    // The resource path of a language's compiled translation.
    static QString resourceFor(const QString& language);
};

} // namespace velotta
