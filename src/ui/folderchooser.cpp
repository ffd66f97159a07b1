/*
 * Lets the rider pick a folder in a modal dialog and hands back its path. choose() tries the
 * desktop portal over D-Bus first and opens a Qt file dialog only when the bus is not connected or
 * the portal call fails; a cancel in the portal is final. The portal answers by signal, so its
 * side runs a local event loop until the answer is in, and other events of the app are handled
 * before the call returns. Both choosers take the start folder as given, so a caller who wants one
 * that exists runs startFolder() first.
 */
#include "ui/folderchooser.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QUrl>

Q_LOGGING_CATEGORY(lcChooser, "velotta.ui.folderchooser", QtWarningMsg)

namespace velotta::FolderChooser {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString chooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// What the portal's Request object answers, once the rider has chosen or cancelled.
class PortalAnswer : public QObject {
    Q_OBJECT
public:
    // Any code but 0 means no folder was chosen, so the start value already reads as a cancel.
    uint response = 2;
    QStringList uris;
    // Kept beside done() because the answer can arrive before anything is connected to that
    // signal; the flag lets the code skip a wait that would then never end.
    bool answered = false;

public slots:
    // Called by D-Bus through its SLOT text, so name and parameter types must match the connect()
    // calls. The fields are filled before done(), which ends the wait.
    void take(uint code, const QVariantMap& results) {
        response = code;
        uris = results.value(QStringLiteral("uris")).toStringList();
        answered = true;
        emit done();
    }

signals:
    void done();
};

} // namespace

QString startFolder(const QString& wanted, const QString& fallback) {
    if (wanted.isEmpty() || !QDir::isAbsolutePath(wanted)) {
        return fallback;
    }
    // Without a trailing slash each path() below goes up a level. With only /data present,
    // "/data/rides/may/" is tried as /data/rides/may, then /data/rides, and gives /data.
    QString candidate = QDir::cleanPath(wanted);
    while (true) {
        if (QFileInfo(candidate).isDir()) {
            return candidate;
        }
        const QString parent = QFileInfo(candidate).path();
        // The root is its own parent, so the climb ends here instead of looping forever.
        if (parent == candidate) {
            return fallback;
        }
        candidate = parent;
    }
}

std::optional<std::optional<QString>> chooseThroughPortal(const QString& start, const QString& message,
                                                          const QString& confirm,
                                                          const QDBusConnection& session) {
    QDBusConnection bus = session;
    if (!bus.isConnected()) {
        return std::nullopt;
    }
    // The request's object path is known before the call, so the answer cannot slip past.
    const QString token = QStringLiteral("velotta%1").arg(QRandomGenerator::global()->generate());
    QString sender = bus.baseService();
    // The portal builds the path from the caller's bus name without its colon and with dots as
    // underscores: ":1.42" gives ".../request/1_42/velotta7" for the token velotta7.
    sender.remove(0, 1).replace(u'.', u'_');
    const QString requestPath = portalPath + QStringLiteral("/request/") + sender + u'/' + token;
    PortalAnswer answer;
    bus.connect(portalService, requestPath, requestInterface, QStringLiteral("Response"), &answer,
                SLOT(take(uint, QVariantMap)));

    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("accept_label"), confirm);
    options.insert(QStringLiteral("modal"), true);
    options.insert(QStringLiteral("directory"), true);
    options.insert(QStringLiteral("multiple"), false);
    // The portal takes the folder as bytes ending in a NUL.
    options.insert(QStringLiteral("current_folder"), QFile::encodeName(start) + '\0');
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, chooserInterface,
                                                       QStringLiteral("OpenFile"));
    // The portal's dialog has a title and no other text of ours: the message goes there.
    call << QString() << message << options;

    QEventLoop loop;
    // The ten seconds limit only the reply that names the request; the rider's choice comes later,
    // in the Response signal, and has no time limit.
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, 10000));
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    loop.exec();
    if (watcher.isError()) {
        // No portal on this desktop, or one without a file chooser: Qt's chooser stands in.
        qCInfo(lcChooser) << "no file chooser portal:" << watcher.error().name();
        bus.disconnect(portalService, requestPath, requestInterface, QStringLiteral("Response"), &answer,
                       SLOT(take(uint, QVariantMap)));
        return std::nullopt;
    }
    const QDBusMessage reply = watcher.reply();
    const auto handle = reply.arguments().value(0).value<QDBusObjectPath>().path();
    if (handle != requestPath) {
        // An older portal picks its own path; listen there as well.
        bus.connect(portalService, handle, requestInterface, QStringLiteral("Response"), &answer,
                    SLOT(take(uint, QVariantMap)));
    }
    // The Response may already have come during the first loop, when done() was not yet tied to
    // this loop; waiting then would hang.
    if (!answer.answered) {
        // The rider may take their time; a portal that goes away ends the wait as a cancel.
        QDBusServiceWatcher gone(portalService, bus, QDBusServiceWatcher::WatchForUnregistration);
        QObject::connect(&gone, &QDBusServiceWatcher::serviceUnregistered, &loop, &QEventLoop::quit);
        QObject::connect(&answer, &PortalAnswer::done, &loop, &QEventLoop::quit);
        loop.exec();
    }
    bus.disconnect(portalService, requestPath, requestInterface, QStringLiteral("Response"), &answer,
                   SLOT(take(uint, QVariantMap)));
    if (handle != requestPath) {
        bus.disconnect(portalService, handle, requestInterface, QStringLiteral("Response"), &answer,
                       SLOT(take(uint, QVariantMap)));
    }
    if (!answer.answered || answer.response != 0 || answer.uris.isEmpty()) {
        // Filled outside, empty inside: choose() takes this as a cancel. A std::nullopt here would
        // mean no portal and bring up a second dialog.
        return std::optional<QString>();
    }
    const QUrl url(answer.uris.constFirst());
    if (!url.isLocalFile()) {
        qCWarning(lcChooser) << "the file chooser answered a folder that is not local";
        return std::optional<QString>();
    }
    return std::optional<QString>(url.toLocalFile());
}

std::unique_ptr<QFileDialog> qtDialog(const QString& start, const QString& message, const QString& confirm) {
    auto dialog = std::make_unique<QFileDialog>(
        nullptr, QCoreApplication::translate("FolderChooser", "Velotta Sync"), start);
    // Qt's own dialog, so that the message can stand in it.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, confirm);
    auto* label = new QLabel(message, dialog.get());
    label->setObjectName(QStringLiteral("message"));
    label->setWordWrap(true);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        // Every row moves down one, and the message takes the top row.
        struct Placed {
            QLayoutItem* item;
            int row, column, rows, columns;
        };
        QList<Placed> placed;
        // takeAt(0) moves the remaining items up, so index 0 is the next one until none is left;
        // the position is read first, while the grid still holds the item. All are lifted before
        // any goes back, or the loop would meet them again.
        while (grid->count() > 0) {
            Placed p{nullptr, 0, 0, 0, 0};
            grid->getItemPosition(0, &p.row, &p.column, &p.rows, &p.columns);
            p.item = grid->takeAt(0);
            placed.append(p);
        }
        for (const auto& p : placed) {
            grid->addItem(p.item, p.row + 1, p.column, p.rows, p.columns);
        }
        grid->addWidget(label, 0, 0, 1, grid->columnCount());
    } else if (dialog->layout()) {
        dialog->layout()->addWidget(label);
    }
    return dialog;
}

std::optional<QString> choose(const QString& start, const QString& message, const QString& confirm,
                              const QDBusConnection& bus) {
    // Tests the outer optional only, so a portal cancel, empty inside, is returned as it is.
    if (auto chosen = chooseThroughPortal(start, message, confirm, bus)) {
        return *chosen;
    }
    const auto dialog = qtDialog(start, message, confirm);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog->selectedFiles().constFirst();
}

} // namespace velotta::FolderChooser

#include "folderchooser.moc"
