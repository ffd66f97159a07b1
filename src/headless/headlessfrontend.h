#pragma once

#include "core/passresult.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

namespace velotta {

class AppModel;
class Terminal;

// The app without windows: tells on the terminal what the tray and the setup window would show (the
// status line, the last check, each finished pass) and, while the rider must sign in, runs the phone
// pairing and shows its link as a QR code.
class HeadlessFrontEnd : public QObject {
    Q_OBJECT
public:
    // pairs: run the phone pairing while signed out (someone can see the code); otherwise say once
    // how to sign in.
    HeadlessFrontEnd(AppModel& model, Terminal& out, bool qrColours, bool pairs, QObject* parent = nullptr);

    // Prints the state as it stands and follows it from now on.
    void start();
    // Another launch asked for the setup window: there is none, so the state is printed again.
    void showSetup();
    // Lets a pass in flight finish the ride in hand, then emits finished(0).
    void stop();

signals:
    void finished(int exitCode);

private:
    QCoro::Task<> stopJob();
    void printStatus(bool always = false);
    void printLastCheck();
    void printFolder();
    void printPairing(bool always = false);
    void printPairError();
    void printPass(const PassResult& result);
    void followSignIn();

    AppModel& m_model;
    Terminal& m_out;
    bool m_qrColours;
    bool m_pairs;
    bool m_toldHowToSignIn = false;
    bool m_stopping = false;
    bool m_wasSignedIn = false;
    QString m_shownStatus;
    QString m_shownLastCheck;
    QString m_shownFolder;
    QString m_shownPairing; // the code of the pairing last shown
    QString m_shownPairError;
};

} // namespace velotta
