/*
 * Picks the language of the texts from the environment and installs the translators for it. The
 * variables become an ordered list of codes, the first one with a translation wins, and English is
 * the fallback. For another language the default locale is set first, then the app's own texts and
 * Qt's are loaded, each optional: a missing file costs only those texts.
 */
#include "i18n/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

namespace velotta {

namespace {

// Warnings show by default; the debug lines about the choice need a logging rule to switch them
// on.
Q_LOGGING_CATEGORY(lcTranslations, "velotta.translations", QtWarningMsg)

constexpr char resourceFolder[] = ":/i18n";
constexpr char english[] = "en";

// "de_DE.UTF-8@euro" -> "de_DE"; "C" and "POSIX" -> "en".
QString plainCode(QString entry) {
    entry = entry.trimmed();
    if (const auto at = entry.indexOf(u'@'); at >= 0) {
        entry.truncate(at);
    }
    if (const auto dot = entry.indexOf(u'.'); dot >= 0) {
        entry.truncate(dot);
    }
    // Compared after the cuts above, so "C.UTF-8" is also recognised and becomes "en".
    if (entry == QLatin1String("C") || entry == QLatin1String("POSIX")) {
        return QString::fromLatin1(english);
    }
    entry.replace(u'-', u'_');
    return entry;
}

// Adds the full code and then its bare language, skipping duplicates: "de_AT" gives "de_AT", "de".
// A regional wish can thus be met by a general translation.
void add(QStringList& list, const QString& entry) {
    const QString code = plainCode(entry);
    if (code.isEmpty()) {
        return;
    }
    if (!list.contains(code)) {
        list.append(code);
    }
    const QString bare = code.section(u'_', 0, 0);
    if (!bare.isEmpty() && !list.contains(bare)) {
        list.append(bare);
    }
}

} // namespace

QString Translations::fromProcess(const char* name) {
    return qEnvironmentVariable(name);
}

QStringList Translations::wanted(const Environment& environment) {
    QStringList list;
    for (const QString& entry : environment("LANGUAGE").split(u':', Qt::SkipEmptyParts)) {
        add(list, entry);
    }
    // Only the first of these with a value counts, and it comes after the LANGUAGE entries.
    // LANGUAGE "fr:de" with LANG "en_GB.UTF-8" gives fr, de, en_GB, en.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = environment(name);
        if (!value.trimmed().isEmpty()) {
            add(list, value);
            break;
        }
    }
    return list;
}

QString Translations::choose(const QStringList& wanted, const QStringList& available) {
    for (const QString& language : wanted) {
        // English ends the search even when later wishes have a translation: "en_GB", "en", "de"
        // stays English, because add() put the bare "en" ahead of "de".
        if (language == QLatin1String(english)) {
            break; // the source texts are English
        }
        if (available.contains(language)) {
            return language;
        }
    }
    return QString::fromLatin1(english);
}

QStringList Translations::availableLanguages() {
    QStringList languages;
    const QString prefix = QStringLiteral("velotta-sync_");
    // Picked by hand rather than by a name filter: a filter is a regular expression, and compiling
    // one at start-up is what brought the regular-expression library's pages into an idle tray app.
    for (const QString& file : QDir(QString::fromLatin1(resourceFolder)).entryList(QDir::Files)) {
        if (!file.startsWith(prefix) || !file.endsWith(QLatin1String(".qm"))) {
            continue;
        }
        // Cuts the prefix and the three characters of ".qm": "velotta-sync_de.qm" leaves "de".
        // English is left out because choose() falls back to it without looking here.
        const QString language = file.mid(prefix.size()).chopped(3);
        if (!language.isEmpty() && language != QLatin1String(english)) {
            languages.append(language);
        }
    }
    return languages;
}

QString Translations::resourceFor(const QString& language) {
    return QStringLiteral("%1/velotta-sync_%2.qm").arg(QString::fromLatin1(resourceFolder), language);
}

QString Translations::install(QCoreApplication& application, const Environment& environment) {
    const QStringList asked = wanted(environment);
    const QString language = choose(asked);
    // Returns before the default locale is touched, so with English texts numbers and dates keep
    // the form they had.
    if (language == QLatin1String(english)) {
        qCDebug(lcTranslations) << "English; asked for" << asked;
        return language;
    }
    // Numbers, dates and sizes in the form of the language the texts are in: the fullest code asked
    // for that names it ("de_AT" rather than "de").
    QString localeName = language;
    // With "de" chosen from "de_AT", "de", the longer "de_AT" becomes the locale. When no asked
    // code is longer, the language code itself serves.
    for (const QString& code : asked) {
        if (code.section(u'_', 0, 0) == language.section(u'_', 0, 0) && code.size() > localeName.size()) {
            localeName = code;
            break;
        }
    }
    const QLocale locale =
        language == QLatin1String(pseudoLanguage) ? QLocale(QLocale::English) : QLocale(localeName);
    // Set before anything is loaded, so QLocale objects created by default from here on follow the
    // chosen language.
    QLocale::setDefault(locale);

    auto* own = new QTranslator(&application);
    if (own->load(resourceFor(language))) {
        // Qt searches the translator installed last first, so this one takes precedence over those
        // installed earlier.
        QCoreApplication::installTranslator(own);
    } else {
        qCWarning(lcTranslations) << "the translation for" << language << "could not be loaded";
        delete own;
    }
    // Qt's own texts: standard dialogs, the command line's help.
    auto* qt = new QTranslator(&application);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt);
    } else {
        qCDebug(lcTranslations) << "no Qt translation for" << locale.name();
        delete qt;
    }
    qCDebug(lcTranslations) << "language" << language << "locale" << locale.name();
    return language;
}

} // namespace velotta
