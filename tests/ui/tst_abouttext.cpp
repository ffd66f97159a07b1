// The about window's text: the version as the tray and --version say it, who updates this copy, and
// the commands that help when something goes wrong, each one the program knows.
#include "main/commandline.h"
#include "ui/abouttext.h"
#include "ui/menucontent.h"

#include <QRegularExpression>
#include <QTest>

using namespace velotta;

class TestAboutText : public QObject {
    Q_OBJECT

private slots:
    void content_data() {
        QTest::addColumn<bool>("packageManaged");
        QTest::addColumn<QString>("updatedBy");
        QTest::newRow("installed by the system's packages")
            << true << QStringLiteral("Installed by your system's packages, which also update it.");
        QTest::newRow("installed for the rider")
            << false << QStringLiteral("Installed for you; a signed release keeps itself up to date.");
    }

    void content() {
        QFETCH(bool, packageManaged);
        QFETCH(QString, updatedBy);
        const AboutText::Content about = AboutText::content(MenuContent::version(), packageManaged);
        QCOMPARE(about.title, QStringLiteral("About Velotta Sync"));
        // The same version text as the tray's version line and --version.
        QCOMPARE(about.heading, QStringLiteral("Velotta Sync ") + MenuContent::version());
        QCOMPARE(MenuContent::versionLine(), QStringLiteral("Version ") + MenuContent::version());
        QVERIFY(about.blocks.contains(updatedBy));
        const QString help = about.blocks.join(u'\n');
        QVERIFY(help.contains(QStringLiteral("journalctl --user")));
        QVERIFY(help.contains(QStringLiteral("report a problem")));
    }

    // Every option the text tells the rider to run is one the program accepts.
    void namedOptionsExist() {
        const QString help = AboutText::content(MenuContent::version(), false).blocks.join(u'\n');
        const QRegularExpression option(QStringLiteral("velotta-sync (--[a-z-]+)"));
        int named = 0;
        for (auto match = option.globalMatch(help); match.hasNext();) {
            const QString name = match.next().captured(1);
            const CommandLine::Parsed parsed =
                CommandLine::parse({QStringLiteral("velotta-sync"), name}, false, MenuContent::version());
            QVERIFY2(parsed.error.isEmpty(), qPrintable(name + u' ' + parsed.error));
            ++named;
        }
        QVERIFY(named >= 2);
    }
};

QTEST_GUILESS_MAIN(TestAboutText)
#include "tst_abouttext.moc"
