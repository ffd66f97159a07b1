/*
 * Checks the tray menu's content as data, without opening a menu. Each row pairs a state with the
 * full list of lines expected; describe() turns every element into one such line, so a single
 * comparison covers order, number, text, action and shortcut. The version line is tested apart
 * from the menu, once with given values and once with the build's own.
 */
#include "ui/menucontent.h"

#include <QTest>

using velotta::MenuContent;
using Element = MenuContent::Element;
using Kind = Element::Kind;
using Action = Element::Action;

// Lets the test table carry a State in its columns, for addColumn and QFETCH.
Q_DECLARE_METATYPE(MenuContent::State)

namespace {

// One element as a short line, so a whole menu compares as a list of lines.
QString describe(const Element& element) {
    // Only an item's action and shortcut reach its line; on a text or a separator they would go
    // unnoticed.
    switch (element.kind) {
    case Kind::separator:
        return QStringLiteral("---");
    case Kind::text:
        return QStringLiteral("text: ") + element.text;
    case Kind::item:
        break;
    }
    // Indexed by the numeric value of Action, so the names must stand in the order of the enum. An
    // action added there needs its name here at the same position.
    static const char* const actions[] = {"none", "syncNow",   "chooseFolder", "openSetup",
                                          "quit", "openRides", "about"};
    QString line =
        QStringLiteral("item: %1 -> %2").arg(element.text, QLatin1String(actions[int(element.action)]));
    if (!element.shortcut.isEmpty()) {
        // PortableText gives "Ctrl+Q" whatever the platform or language, where the native form
        // could differ.
        line += QStringLiteral(" [%1]").arg(element.shortcut.toString(QKeySequence::PortableText));
    }
    return line;
}

} // namespace

class TestMenuContent : public QObject {
    Q_OBJECT

private slots:
    void elementsFollowTheState_data() {
        QTest::addColumn<MenuContent::State>("state");
        QTest::addColumn<QStringList>("menu");

        // These three lines end the menu in every state. The version is the text the test passes
        // in, so the rows do not change with the build.
        const QString version = QStringLiteral("text: Version 2.1 (57)");
        const QString about = QStringLiteral("item: About Velotta Sync\u2026 -> about");
        const QString quit = QStringLiteral("item: Quit Velotta Sync -> quit [Ctrl+Q]");

        // With no time of a last pass (nullopt) the menu has no second text line, rather than an
        // empty one.
        QTest::newRow("signed out, no pass yet")
            << MenuContent::State{QStringLiteral("Sign in to start sending rides"), std::nullopt, false}
            << QStringList{QStringLiteral("text: Sign in to start sending rides"),
                           QStringLiteral("---"),
                           QStringLiteral("item: Set up\u2026 -> openSetup"),
                           QStringLiteral("---"),
                           version,
                           about,
                           quit};
        QTest::newRow("set up, after a pass")
            << MenuContent::State{QStringLiteral("3 rides sent to Velotta"),
                                  QStringLiteral("Last checked 10:42"), true}
            << QStringList{QStringLiteral("text: 3 rides sent to Velotta"),
                           QStringLiteral("text: Last checked 10:42"),
                           QStringLiteral("---"),
                           QStringLiteral("item: Send new rides now -> syncNow"),
                           QStringLiteral("item: Change Zwift folder\u2026 -> chooseFolder"),
                           QStringLiteral("item: Settings\u2026 -> openSetup"),
                           QStringLiteral("---"),
                           version,
                           about,
                           quit};
        QTest::newRow("set up, before any pass ended")
            << MenuContent::State{QStringLiteral("Checking for rides"), std::nullopt, true}
            << QStringList{QStringLiteral("text: Checking for rides"),
                           QStringLiteral("---"),
                           QStringLiteral("item: Send new rides now -> syncNow"),
                           QStringLiteral("item: Change Zwift folder\u2026 -> chooseFolder"),
                           QStringLiteral("item: Settings\u2026 -> openSetup"),
                           QStringLiteral("---"),
                           version,
                           about,
                           quit};
    }

    void elementsFollowTheState() {
        QFETCH(MenuContent::State, state);
        QFETCH(QStringList, menu);
        QStringList shown;
        for (const auto& element : MenuContent::elements(state, QStringLiteral("Version 2.1 (57)"))) {
            shown.append(describe(element));
        }
        QCOMPARE(shown, menu);
    }

    // The ellipsis is one character, never three full stops.
    void ellipsisIsOneCharacter() {
        // The set-up state is used because its menu has the most items with an ellipsis: the
        // folder, the settings and the about item.
        for (const auto& element : MenuContent::elements({QString(), std::nullopt, true}, QString())) {
            QVERIFY2(!element.text.contains(QStringLiteral("...")), qPrintable(element.text));
        }
    }

    void versionLine_data() {
        QTest::addColumn<QVariant>("shortVersion");
        QTest::addColumn<QVariant>("build");
        QTest::addColumn<QString>("line");
        QTest::newRow("both") << QVariant(QStringLiteral("2.1")) << QVariant(QStringLiteral("57"))
                              << QStringLiteral("Version 2.1 (57)");
        // Missing parts leave their places empty, and the punctuation stays: hence the two spaces
        // and the empty brackets.
        QTest::newRow("neither") << QVariant() << QVariant() << QStringLiteral("Version  ()");
        // The number 57 would convert to text easily, but only a value that already is text
        // counts, so the brackets stay empty.
        QTest::newRow("build not text")
            << QVariant(QStringLiteral("2.1")) << QVariant(57) << QStringLiteral("Version 2.1 ()");
        QTest::newRow("short version missing")
            << QVariant() << QVariant(QStringLiteral("57")) << QStringLiteral("Version  (57)");
    }

    void versionLine() {
        QFETCH(QVariant, shortVersion);
        QFETCH(QVariant, build);
        QFETCH(QString, line);
        QCOMPARE(MenuContent::versionLine(shortVersion, build), line);
    }

    // This build's line carries its version and build number.
    void buildsOwnVersionLine() {
        const QString line = MenuContent::versionLine();
        // Stricter than the table above: both parts must be filled. "Version 2.1 (57)" and
        // "Version 2.1.3 (57)" match, "Version 2.1 ()" does not.
        QVERIFY2(
            line.contains(QRegularExpression(QStringLiteral("^Version \\d+\\.\\d+(\\.\\d+)? \\(\\w+\\)$"))),
            qPrintable(line));
    }
};

QTEST_MAIN(TestMenuContent)
#include "tst_menucontent.moc"
