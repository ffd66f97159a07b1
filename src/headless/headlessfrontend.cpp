#include "headless/headlessfrontend.h"

#include "app/appmodel.h"
#include "headless/terminal.h"
#include "headless/terminalqrcode.h"

#include <QLocale>
#include <QPointer>

namespace velotta {

HeadlessFrontEnd::HeadlessFrontEnd(AppModel& model, Terminal& out, bool qrColours, bool pairs,
                                   QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_out(out)
    , m_qrColours(qrColours)
    , m_pairs(pairs) {}

void HeadlessFrontEnd::start() {
    m_wasSignedIn = m_model.signedIn();
    printFolder();
    printStatus(true);
    printLastCheck();
    // The start-up pass may have ended while the model was being built, before anyone listened.
    if (m_model.lastResult() && !m_model.isRunning()) {
        printPass(*m_model.lastResult());
    }

    connect(&m_model, &AppModel::statusLineChanged, this, [this] { printStatus(); });
    connect(&m_model, &AppModel::lastCheckLineChanged, this, &HeadlessFrontEnd::printLastCheck);
    connect(&m_model, &AppModel::folderChanged, this, &HeadlessFrontEnd::printFolder);
    connect(m_model.phonePairing(), &PhonePairing::pairingChanged, this, [this] { printPairing(); });
    connect(m_model.phonePairing(), &PhonePairing::pairErrorChanged, this, &HeadlessFrontEnd::printPairError);
    connect(&m_model, &AppModel::passFinished, this, &HeadlessFrontEnd::printPass);
    connect(m_model.account(), &Account::signedInEmailChanged, this, &HeadlessFrontEnd::followSignIn);
    connect(m_model.account(), &Account::restoringChanged, this, &HeadlessFrontEnd::followSignIn);
    followSignIn();
}

void HeadlessFrontEnd::showSetup() {
    if (m_stopping) {
        return;
    }
    m_out.line(tr("Velotta Sync is already running here, without windows."));
    printStatus(true);
    if (m_pairs) {
        printPairing(true);
    }
}

void HeadlessFrontEnd::stop() {
    if (m_stopping) {
        return;
    }
    m_stopping = true;
    stopJob();
}

QCoro::Task<> HeadlessFrontEnd::stopJob() {
    if (m_model.isRunning()) {
        m_out.line(tr("Stopping after the ride being sent (press Ctrl-C again to stop at once)"));
    } else {
        m_out.line(tr("Stopping"));
    }
    QPointer<HeadlessFrontEnd> self(this);
    co_await m_model.shutdown();
    if (self) {
        emit finished(0);
    }
}

void HeadlessFrontEnd::followSignIn() {
    const bool signedIn = m_model.signedIn();
    if (signedIn && !m_wasSignedIn) {
        const QString email = m_model.account()->signedInEmailText();
        if (email.isEmpty()) {
            m_out.line(tr("Signed in"));
        } else {
            //: %1 is the rider's e-mail address.
            m_out.line(tr("Signed in as %1").arg(email));
        }
    }
    m_wasSignedIn = signedIn;
    // The pairing loop ends by itself once the rider is signed in.
    if (!signedIn && !m_model.restoringSignIn() && !m_stopping) {
        if (m_pairs) {
            m_model.phonePairing()->start();
        } else if (!m_toldHowToSignIn && m_model.account()->storeReachable()) {
            // Nobody may be watching (started at login): no pairing codes into a log, no polling.
            m_toldHowToSignIn = true;
            m_out.line(tr("Not signed in: run velotta-sync --headless --sign-in in a terminal to sign in"));
        }
    }
}

void HeadlessFrontEnd::printStatus(bool always) {
    const QString status = m_model.statusLine();
    if (!always && status == m_shownStatus) {
        return;
    }
    m_shownStatus = status;
    m_out.line(status);
}

void HeadlessFrontEnd::printLastCheck() {
    const QString line = m_model.lastCheckLine();
    if (line.isEmpty() || line == m_shownLastCheck) {
        return;
    }
    m_shownLastCheck = line;
    m_out.line(line);
}

void HeadlessFrontEnd::printFolder() {
    const QString folder = m_model.folderText();
    if (folder.isEmpty() || folder == m_shownFolder) {
        return;
    }
    m_shownFolder = folder;
    m_out.line(tr("Zwift folder: %1").arg(folder));
}

void HeadlessFrontEnd::printPairing(bool always) {
    const auto& pairing = m_model.phonePairing()->pairing();
    if (!pairing) {
        m_shownPairing.clear();
        return;
    }
    if (!always && pairing->code == m_shownPairing) {
        return;
    }
    m_shownPairing = pairing->code;

    // The code and the link are what the phone sees anyway; the pairing's secret stays inside.
    QStringList text;
    text << QString()
         << tr("Sign in with the Velotta app on your phone: scan this code, or open the link on the phone.");
    text << TerminalQrCode::lines(pairing->link, m_qrColours ? TerminalQrCode::Colours::ansi
                                                             : TerminalQrCode::Colours::none);
    const QString until =
        QLocale().toString(pairing->expiresAt.toDateTime().toLocalTime().time(), QLocale::ShortFormat);
    //: %1 is the link the phone opens.
    text << tr("Pairing link: %1").arg(pairing->link);
    //: %1 is the code the phone shows, %2 a time of day.
    text << tr("Pairing code: %1 (valid until %2)").arg(pairing->code, until) << QString();
    m_out.lines(text);
}

void HeadlessFrontEnd::printPairError() {
    const QString error = m_model.phonePairing()->pairErrorText();
    if (error == m_shownPairError) {
        return;
    }
    m_shownPairError = error;
    if (!error.isEmpty()) {
        m_out.line(error);
    }
}

void HeadlessFrontEnd::printPass(const PassResult& result) {
    // The counts stay as the one-off jobs print them, for scripts that read either.
    //: %1 is "sent N skipped N failed N waiting N", which stays in English.
    QString line = tr("Pass finished: %1").arg(passCounts(result));
    if (result.needsSignIn) {
        line += tr(", sign-in needed");
    }
    if (result.folderUnreadable) {
        line += tr(", folder unreadable");
    }
    m_out.line(line);
}

} // namespace velotta
