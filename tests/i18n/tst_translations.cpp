// Which language the desktop asks for, and what the program then speaks.

#include "app/statustext.h"
#include "i18n/translations.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QTest>

using namespace velotta;

namespace {

// Every test feeds Translations a made-up environment through this function, so the locale
// variables of the machine never take part. The lookup runs in two steps that are checked apart:
// wanted() turns the variables into an ordered list of language names, and choose() takes the
// first of them the program can speak, or English. The last test goes on to install() and checks
// that the texts, Qt's own included, and the default locale have followed. Qt Test runs the slots
// in the order they are declared, and that order matters here, because the installed translation
// stays in place.
Translations::Environment environment(const QHash<QString, QString>& values) {
    // The hash is captured by value, so the function can outlive the caller's table. A name that
    // is not in it gives an empty string, the same as a variable set to nothing.
    return [values](const char* name) { return values.value(QString::fromLatin1(name)); };
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    void wanted_data() {
        QTest::addColumn<QString>("language"); // LANGUAGE
        QTest::addColumn<QString>("all");      // LC_ALL
        QTest::addColumn<QString>("messages"); // LC_MESSAGES
        QTest::addColumn<QString>("lang");     // LANG
        QTest::addColumn<QStringList>("wanted");
        QTest::addColumn<QString>("chosen");

        // An empty list is a valid answer; English comes from choose(), not from wanted().
        QTest::newRow("nothing set") << ""
                                     << ""
                                     << ""
                                     << "" << QStringList{} << "en";
        // Each name is followed by its bare language: "de_DE.UTF-8" loses its encoding and gives
        // "de_DE", then "de". There is no translation for "de_DE" itself, so the second entry is
        // the one that matches.
        QTest::newRow("LANG alone") << ""
                                    << ""
                                    << ""
                                    << "de_DE.UTF-8" << QStringList{"de_DE", "de"} << "de";
        QTest::newRow("LC_MESSAGES over LANG") << ""
                                               << ""
                                               << "fr_FR.UTF-8"
                                               << "de_DE.UTF-8" << QStringList{"fr_FR", "fr"} << "fr";
        QTest::newRow("LC_ALL over LC_MESSAGES") << ""
                                                 << "it_IT.UTF-8"
                                                 << "fr_FR.UTF-8"
                                                 << "de_DE.UTF-8" << QStringList{"it_IT", "it"} << "it";
        // LANGUAGE goes in front of the locale variables and does not replace them: LANG's two
        // entries still follow as a last resort. "nl" has no country, so it adds one entry and not
        // two.
        QTest::newRow("LANGUAGE first, in its order")
            << "nl:ja"
            << ""
            << ""
            << "de_DE.UTF-8" << QStringList{"nl", "ja", "de_DE", "de"} << "nl";
        // "pt_BR", "pt" and "es_MX" find nothing, so the fourth entry, "es", is chosen. The "C" in
        // LANG adds the closing "en".
        QTest::newRow("LANGUAGE entries the app lacks are passed over")
            << "pt_BR:es_MX"
            << ""
            << ""
            << "C" << QStringList{"pt_BR", "pt", "es_MX", "es", "en"} << "es";
        QTest::newRow("an empty LANGUAGE entry is skipped") << ":ja_JP"
                                                            << ""
                                                            << ""
                                                            << "" << QStringList{"ja_JP", "ja"} << "ja";
        QTest::newRow("modifier and encoding dropped")
            << ""
            << ""
            << ""
            << "de_AT.ISO-8859-15@euro" << QStringList{"de_AT", "de"} << "de";
        // English has no translation of its own and still counts as a language the program speaks.
        // If it were passed over, this rider would get German, which was only the second wish.
        QTest::newRow("English asked for before a translation")
            << "en_GB:de"
            << ""
            << ""
            << "" << QStringList{"en_GB", "en", "de"} << "en";
        // "C" in the stronger variable settles the matter; LANG's German is not added behind it.
        QTest::newRow("C is English") << ""
                                      << "C"
                                      << ""
                                      << "de_DE.UTF-8" << QStringList{"en"} << "en";
        QTest::newRow("POSIX is English") << ""
                                          << ""
                                          << "POSIX"
                                          << "fr_FR" << QStringList{"en"} << "en";
        QTest::newRow("C.UTF-8 is English") << ""
                                            << ""
                                            << ""
                                            << "C.UTF-8" << QStringList{"en"} << "en";
        // Nothing in the list matches, and "en" is not in it either: the English result is the
        // fallback.
        QTest::newRow("a language without translation")
            << ""
            << ""
            << ""
            << "sv_SE.UTF-8" << QStringList{"sv_SE", "sv"} << "en";
        // The pseudo-language is matched by its full name. Its bare form "en" comes right after it
        // and would give plain English.
        QTest::newRow("the pseudo-language")
            << "en_XA"
            << ""
            << ""
            << "de_DE.UTF-8" << QStringList{"en_XA", "en", "de_DE", "de"} << "en_XA";
    }
    void wanted() {
        QFETCH(QString, language);
        QFETCH(QString, all);
        QFETCH(QString, messages);
        QFETCH(QString, lang);
        QFETCH(QStringList, wanted);
        QFETCH(QString, chosen);
        const auto env =
            environment({{"LANGUAGE", language}, {"LC_ALL", all}, {"LC_MESSAGES", messages}, {"LANG", lang}});
        QCOMPARE(Translations::wanted(env), wanted);
        QCOMPARE(Translations::choose(Translations::wanted(env)), chosen);
    }

    // The six languages and the pseudo-language are built into the program.
    void everyLanguageIsBuiltIn() {
        // Sorted first, because the order in which the languages are listed is not part of what is
        // promised. English is missing from the list, since it needs no translation.
        QStringList available = Translations::availableLanguages();
        available.sort();
        QCOMPARE(available, (QStringList{"de", "en_XA", "es", "fr", "it", "ja", "nl"}));
    }

    // English output does not depend on a language being installed: its plural forms load with the
    // application object.
    void englishPluralsWithoutInstalling() {
        // With an account and a folder the status line counts the rides sent, which gives a text
        // with both plural forms: "1 Zwift ride" and "5 Zwift rides".
        StatusText::Inputs state;
        state.signedIn = true;
        state.hasFolder = true;
        state.sentTotal = 1;
        QCOMPARE(StatusText::statusLine(state), QStringLiteral("1 Zwift ride in Velotta"));
        state.sentTotal = 5;
        QCOMPARE(StatusText::statusLine(state), QStringLiteral("5 Zwift rides in Velotta"));
    }

    // Installing for a desktop in German: the texts and QLocale's default follow. Last, since it
    // changes the application for good.
    void installFollowsTheDesktop() {
        // Language and locale part ways here: the texts come from "de", the only German there is,
        // while QLocale keeps the country and becomes "de_AT", so dates and numbers follow
        // Austrian habits.
        const QString chosen =
            Translations::install(*QCoreApplication::instance(), environment({{"LANG", "de_AT.UTF-8"}}));
        QCOMPARE(chosen, QStringLiteral("de"));
        QCOMPARE(QLocale().name(), QStringLiteral("de_AT"));
        StatusText::Inputs state;
        state.signedIn = true;
        QCOMPARE(StatusText::statusLine(state), QStringLiteral("Wähle deinen Zwift-Ordner"));
        // Qt's own texts (standard dialogs, --help) come along.
        QCOMPARE(QCoreApplication::translate("QCommandLineParser", "Displays version information."),
                 QStringLiteral("Zeigt Versionsinformation an."));
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
