// The model's texts in each language: a status, a plural at 1 and at 5, and a ride's date, each
// translated and formatted for that language's locale. The expected texts are the translations
// kept in translations/*.ts.

#include "app/ridehistory.h"
#include "app/statustext.h"
#include "i18n/translations.h"

#include <QLocale>
#include <QTest>
#include <QTranslator>

using namespace velotta;

// Each test runs the same steps once for every language row: load that language's translator,
// build a small model state, and compare the text the model gives with the sentence written in the
// row. The status and attention texts take their language from the translator installed on the
// application, while the date is formatted with a QLocale handed over as an argument. The
// translator is a local of the test function and is removed at its end, so each row starts from
// English again. Ride texts come through RideHistory::compute, which combines a ledger with the
// list of files, and are read from the single ride it yields.
class TestModelTexts : public QObject {
    Q_OBJECT
private slots:
    // A row names both a language, which picks the translation, and a full locale, which picks the
    // date format. The dates differ in more than the words: Spanish has a comma after the weekday,
    // Italian has none, and Japanese puts the year first and the weekday in brackets.
    void texts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("status"); // the line asking for the Zwift folder
        QTest::addColumn<QString>("one");    // one ride needs attention
        QTest::addColumn<QString>("five");   // five rides need attention
        QTest::addColumn<QString>("date");   // the ride recorded on 1 May 2024 at 18:03

        QTest::newRow("English") << "en"
                                 << "en_GB"
                                 << "Choose your Zwift folder"
                                 << "1 ride needs attention"
                                 << "5 rides need attention"
                                 << "Wed 1 May 2024, 18:03";
        QTest::newRow("German") << "de"
                                << "de_DE"
                                << "Wähle deinen Zwift-Ordner"
                                << "1 Fahrt braucht Aufmerksamkeit"
                                << "5 Fahrten brauchen Aufmerksamkeit"
                                << "Mi., 1. Mai 2024, 18:03";
        QTest::newRow("French") << "fr"
                                << "fr_FR"
                                << "Choisissez votre dossier Zwift"
                                << "1 sortie demande votre attention"
                                << "5 sorties demandent votre attention"
                                << "mer. 1 mai 2024, 18:03";
        QTest::newRow("Spanish") << "es"
                                 << "es_ES"
                                 << "Elige tu carpeta de Zwift"
                                 << "1 salida necesita atención"
                                 << "5 salidas necesitan atención"
                                 << "mié, 1 may 2024, 18:03";
        QTest::newRow("Italian") << "it"
                                 << "it_IT"
                                 << "Scegli la cartella di Zwift"
                                 << "1 uscita richiede attenzione"
                                 << "5 uscite richiedono attenzione"
                                 << "mer 1 mag 2024, 18:03";
        QTest::newRow("Dutch") << "nl"
                               << "nl_NL"
                               << "Kies je Zwift-map"
                               << "1 rit vraagt aandacht"
                               << "5 ritten vragen aandacht"
                               << "wo 1 mei 2024, 18:03";
        QTest::newRow("Japanese") << "ja"
                                  << "ja_JP"
                                  << "Zwift フォルダを選んでください"
                                  << "1 件のライドに対応が必要です"
                                  << "5 件のライドに対応が必要です"
                                  << "2024年5月1日(水) 18:03";
    }
    void texts() {
        QFETCH(QString, language);
        QFETCH(QString, locale);
        QFETCH(QString, status);
        QFETCH(QString, one);
        QFETCH(QString, five);
        QFETCH(QString, date);

        QTranslator translator;
        // English is the language of the source texts, so its rows install nothing and show what
        // the program says without a translator.
        if (language != QLatin1String("en")) {
            // A failing check returns from the function at once. That leaves no translation
            // behind, because QTranslator's destructor takes itself off the application.
            QVERIFY(translator.load(Translations::resourceFor(language)));
            QVERIFY(QCoreApplication::installTranslator(&translator));
        }
        const QLocale inLocale(locale);

        // Signed in but with no folder given: this is the state in which the status line asks for
        // the folder.
        StatusText::Inputs state;
        state.signedIn = true;
        QCOMPARE(StatusText::statusLine(state), status);
        // 1 and 5 fall into different plural forms in six of the languages, such as "1 Fahrt
        // braucht" and "5 Fahrten brauchen". Japanese has one form, so only the number changes
        // there.
        QCOMPARE(RideHistory::attentionText(1), one);
        QCOMPARE(RideHistory::attentionText(5), five);

        // Zwift names a ride after the local time it started.
        const FitFile file{QStringLiteral("2024-05-01-18-03-12.fit"), 40000,
                           Instant::fromUnixSeconds(1714600000)};
        // The ledger is empty, so the ride comes from the file alone. 1714600000 is 21:46:40 UTC
        // on 1 May, which no time zone turns into 18:03; the expected time can only come from the
        // file's name.
        const RideHistory history =
            RideHistory::compute(Ledger(), QList<FitFile>{file}, Instant::fromUnixSeconds(1714700000));
        // Checked before constFirst(), which must not be called on an empty list.
        QCOMPARE(history.rides().size(), 1);
        QCOMPARE(RideText::date(history.rides().constFirst(), inLocale), date);

        QCoreApplication::removeTranslator(&translator);
    }

    // A reason is made a sentence by the language's own full stop, and one the translation already
    // ended keeps its own: never "。." in Japanese.
    void reasonsEndAsTheirLanguageEnds_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("detail");
        QTest::newRow("English") << "en"
                                 << "No connection"
                                 << "Gave up after 8 attempts: No connection.";
        // The reason already ends in "!", so no full stop may follow it.
        QTest::newRow("English, ended") << "en"
                                        << "Not accepted!"
                                        << "Gave up after 8 attempts: Not accepted!";
        // The ledger holds the reason in English, and the detail shows it in the rider's language:
        // "No connection" goes in and "Keine Verbindung." comes out, with the full stop added.
        QTest::newRow("German") << "de"
                                << "No connection"
                                << QString::fromUtf8("Nach 8 Versuchen aufgegeben: Keine Verbindung.");
        QTest::newRow("Japanese") << "ja"
                                  << "No connection"
                                  << QString::fromUtf8("8 回試行して断念しました: 接続がありません。");
        // This reason is no source text with a translation, so it passes through as it is, and its
        // own "。" is the only one at the end.
        QTest::newRow("Japanese, ended")
            << "ja" << QString::fromUtf8("受け付けられません。")
            << QString::fromUtf8("8 回試行して断念しました: 受け付けられません。");
    }
    void reasonsEndAsTheirLanguageEnds() {
        QFETCH(QString, language);
        QFETCH(QString, reason);
        QFETCH(QString, detail);
        QTranslator translator;
        if (language != QLatin1String("en")) {
            QVERIFY(translator.load(Translations::resourceFor(language)));
            QVERIFY(QCoreApplication::installTranslator(&translator));
        }
        const FitFile file{QStringLiteral("2024-05-01-18-03-12.fit"), 40000,
                           Instant::fromUnixSeconds(1714600000)};
        Ledger ledger;
        // The "Gave up" sentence needs the full number of attempts on record. The rows expect "8
        // attempts", so they also hold maxAttempts to 8 and must change along with it.
        for (int i = 0; i < Ledger::maxAttempts; ++i) {
            // The ledger's key is the file's name and size joined by "|", so the 40000 here has to
            // equal the size given to the file above. The attempts lie one second apart, from
            // 1714600100 on, all of them before the time at which the history is computed.
            ledger.markFailed(file.name + QStringLiteral("|40000"), reason,
                              Instant::fromUnixSeconds(1714600100 + i));
        }
        const RideHistory history =
            RideHistory::compute(ledger, QList<FitFile>{file}, Instant::fromUnixSeconds(1714700000));
        QCOMPARE(history.rides().size(), 1);
        QCOMPARE(RideText::detail(history.rides().constFirst()), detail);
        QCoreApplication::removeTranslator(&translator);
    }
};

QTEST_GUILESS_MAIN(TestModelTexts)
#include "tst_modeltexts.moc"
