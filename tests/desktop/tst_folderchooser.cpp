/*
 * Tests how a start folder is picked, how Qt's own dialog is set up, and how a folder is chosen
 * through the desktop portal over D-Bus. The portal tests start a private bus and call the chooser
 * on a client connection. Where a portal is wanted, a fake one sits on a second connection, is
 * loaded with an answer before the call and records what it was asked. Results come back as a
 * nested optional: the outer level tells whether a portal answered at all, the inner one whether a
 * folder was chosen.
 */
#include "support/dbus/privatebus.h"
#include "ui/folderchooser.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace velotta;

namespace {

// The desktop's file-chooser portal as the app sees it: it answers each OpenFile with a request
// object, then that object's Response as a rider's choice would.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
public:
    explicit FakePortal(QDBusConnection bus)
        : m_bus(std::move(bus)) {}

    // The test sets response and uris before the call; OpenFile fills in title, options and calls
    // for the test to check afterwards.
    uint response = 0;
    QStringList uris;
    QString title;
    QVariantMap options;
    int calls = 0;

public slots:
    // Q_SCRIPTABLE is what puts the slot on the bus, since the object is registered with
    // ExportScriptableSlots. The trailing QDBusMessage is supplied by Qt and is not one of the
    // D-Bus arguments.
    Q_SCRIPTABLE QDBusObjectPath OpenFile(const QString&, const QString& dialogTitle,
                                          const QVariantMap& dialogOptions, const QDBusMessage& message) {
        ++calls;
        title = dialogTitle;
        options = dialogOptions;
        // The request path is built from the caller's unique bus name and its token, so the caller
        // can work it out in advance. A sender ":1.5" loses its colon and becomes "1_5", giving
        // .../request/1_5/ followed by the token.
        QString sender = message.service();
        sender.remove(0, 1).replace(u'.', u'_');
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + u'/' +
                             dialogOptions.value(QStringLiteral("handle_token")).toString();
        // A delayed reply stops Qt from sending the slot's return value, so the reply can go out
        // by hand before the Response signal. Both leave on one connection and so arrive in that
        // order; the value returned at the end is dropped.
        message.setDelayedReply(true);
        m_bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        QDBusMessage answer = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        answer << response << QVariantMap{{QStringLiteral("uris"), uris}};
        m_bus.send(answer);
        return {};
    }

private:
    QDBusConnection m_bus;
};

} // namespace

class TestFolderChooser : public QObject {
    Q_OBJECT
private slots:
    // The chooser opens at the folder, or the nearest folder above it that exists; never in the
    // program's working folder with the missing part typed in.
    void startFolder_data() {
        QTest::addColumn<QString>("wanted");   // below the test's folder unless absolute or empty
        QTest::addColumn<QString>("expected"); // below the test's folder; "HOME" for the fallback
        QTest::newRow("existing folder") << "Documents/Zwift/Activities"
                                         << "Documents/Zwift/Activities";
        QTest::newRow("missing last folder") << "Documents/Zwift/Missing"
                                             << "Documents/Zwift";
        QTest::newRow("missing three deep") << "Documents/Gone/Zwift/Activities"
                                            << "Documents";
        QTest::newRow("trailing slash") << "Documents/Zwift/Activities/"
                                        << "Documents/Zwift/Activities";
        // The path exists here, so a check for mere existence would not do: it has to be a folder.
        QTest::newRow("file in the folder's place") << "Documents/afile"
                                                    << "Documents";
        QTest::newRow("path through a file") << "Documents/afile/Activities"
                                             << "Documents";
        // The link's own path is expected back, not the folder it points to.
        QTest::newRow("link to a folder") << "linked"
                                          << "linked";
        // The link's target is not created, so the search climbs past the link to the test's
        // folder itself, which the empty string stands for.
        QTest::newRow("dangling link") << "dangling/Activities"
                                       << "";
        // REL and EMPTY are markers that startFolder() swaps for a relative path and an empty
        // string; other rows are joined to the temporary folder.
        QTest::newRow("relative path") << "REL"
                                       << "HOME";
        QTest::newRow("empty") << "EMPTY"
                               << "HOME";
    }
    void startFolder() {
        QFETCH(QString, wanted);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Documents/Zwift/Activities")));
        QFile file(dir.filePath(QStringLiteral("Documents/afile")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(
            QFile::link(dir.filePath(QStringLiteral("Documents")), dir.filePath(QStringLiteral("linked"))));
        QVERIFY(
            QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("dangling"))));
        // Nothing creates this folder, so the fallback has to come back just as it was passed in.
        const QString home = QStringLiteral("/home-fallback");
        const QString asked = wanted == QLatin1String("REL")     ? QStringLiteral("Documents/Zwift")
                              : wanted == QLatin1String("EMPTY") ? QString()
                                                                 : dir.filePath(wanted);
        const QString want = expected == QLatin1String("HOME")
                                 ? home
                                 : QDir::cleanPath(expected.isEmpty() ? dir.path() : dir.filePath(expected));
        QCOMPARE(FolderChooser::startFolder(asked, home), want);
    }

    // Qt's chooser shows the message in the dialog, not as its title, and opens where it is told.
    void qtDialogShowsTheMessage() {
        QTemporaryDir dir;
        const QString message = QStringLiteral("Choose the folder Zwift saves your rides in.");
        const auto dialog = FolderChooser::qtDialog(dir.path(), message, QStringLiteral("Use this folder"));
        QVERIFY(dialog->windowTitle() != message);
        // The label is found by its object name and belongs to the dialog, so the pointer is good
        // only while the dialog lives.
        const auto* label = dialog->findChild<QLabel*>(QStringLiteral("message"));
        QVERIFY(label);
        QCOMPARE(label->text(), message);
        QCOMPARE(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());
        QCOMPARE(dialog->labelText(QFileDialog::Accept), QStringLiteral("Use this folder"));
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        // A child counts as visible only once its window is shown, and showing also lays out the
        // widgets whose positions are compared below.
        dialog->show();
        QVERIFY(label->isVisible());
        // The message stands above the folders, not below the buttons.
        const auto* files = dialog->findChild<QWidget*>(QStringLiteral("splitter"));
        QVERIFY(files);
        // The two widgets may have different parents, so both corners are mapped to the dialog's
        // coordinates; the smaller y is higher up.
        QVERIFY(label->mapTo(dialog.get(), QPoint(0, 0)).y() < files->mapTo(dialog.get(), QPoint(0, 0)).y());
    }

    // Where the desktop offers a file-chooser portal, it is asked for a folder with the start
    // folder and the confirm text; its answer is what the rider chose.
    void portalChooses_data() {
        QTest::addColumn<uint>("response");
        QTest::addColumn<QStringList>("uris");
        QTest::addColumn<bool>("chosen");
        // The URI is percent-encoded, so "rides%20here" must come back as the local path
        // "/srv/rides here".
        QTest::newRow("chosen") << 0u << QStringList{QStringLiteral("file:///srv/rides%20here")} << true;
        QTest::newRow("cancelled") << 1u << QStringList{} << false;
        QTest::newRow("failed") << 2u << QStringList{} << false;
        // Response 0 means success, yet a URI that is no local file still counts as nothing
        // chosen.
        QTest::newRow("not a local folder")
            << 0u << QStringList{QStringLiteral("https://example.com/x")} << false;
    }
    void portalChooses() {
        QFETCH(uint, response);
        QFETCH(QStringList, uris);
        QFETCH(bool, chosen);
        test::PrivateBus daemon;
        QVERIFY(!daemon.address().isEmpty());
        // Two named connections give the portal and the app separate unique names on the bus, as
        // two processes would have.
        auto service = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("portal-side"));
        auto client = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("app-side"));
        FakePortal portal(service);
        portal.response = response;
        portal.uris = uris;
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                       QDBusConnection::ExportScriptableSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

        // The fake portal lives in this same thread, so the call has to keep handling events while
        // it waits, or OpenFile would not run.
        const auto answer = FolderChooser::chooseThroughPortal(QStringLiteral("/srv/Zwift"),
                                                               QStringLiteral("Choose the folder"),
                                                               QStringLiteral("Use this folder"), client);
        QVERIFY(answer.has_value());
        QCOMPARE(answer->has_value(), chosen);
        if (chosen) {
            QCOMPARE(**answer, QStringLiteral("/srv/rides here"));
        }
        QCOMPARE(portal.calls, 1);
        QCOMPARE(portal.title, QStringLiteral("Choose the folder"));
        QCOMPARE(portal.options.value(QStringLiteral("directory")).toBool(), true);
        QCOMPARE(portal.options.value(QStringLiteral("accept_label")).toString(),
                 QStringLiteral("Use this folder"));
        // The folder travels as bytes with a closing zero: ten characters plus one make 11. The
        // explicit length keeps that zero in the comparison.
        QCOMPARE(portal.options.value(QStringLiteral("current_folder")).toByteArray(),
                 QByteArray("/srv/Zwift\0", 11));
        service.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        // Connection names are global to the process, so they are released for the next data row,
        // which connects to a new bus under the same names.
        QDBusConnection::disconnectFromBus(QStringLiteral("portal-side"));
        QDBusConnection::disconnectFromBus(QStringLiteral("app-side"));
    }

    // Without a portal on the bus the portal path steps aside at once for Qt's chooser.
    void noPortalFallsBack() {
        test::PrivateBus daemon;
        QVERIFY(!daemon.address().isEmpty());
        auto client = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("lonely"));
        const auto answer = FolderChooser::chooseThroughPortal(QStringLiteral("/srv"), QStringLiteral("m"),
                                                               QStringLiteral("c"), client);
        // An empty outer optional means no portal answered, unlike a cancelled dialog, where the
        // outer one is set and the inner one empty.
        QVERIFY(!answer.has_value());
        QDBusConnection::disconnectFromBus(QStringLiteral("lonely"));
    }
};

QTEST_MAIN(TestFolderChooser)
#include "tst_folderchooser.moc"
