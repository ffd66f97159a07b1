/*
 * Stands in for the app model with plain public fields, so a test can put the window into a state
 * without a backend. QML reads and writes the fields as properties, which share the one signal
 * changed(). The slots mostly just count their calls; startOver(), signOut() and setOpenAtLogin()
 * also change state and announce it.
 */
#pragma once

#include <QObject>
#include <QString>

namespace velotta::test {

// The app model's face as the setup window sees it (its properties and slots by name), set to any
// state a test needs and counting the calls the window makes.
class FakeModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString pairingLink MEMBER pairingLink NOTIFY changed)
    Q_PROPERTY(QString pairError MEMBER pairError NOTIFY changed)
    Q_PROPERTY(bool useEmail MEMBER useEmail NOTIFY changed)
    Q_PROPERTY(QString email MEMBER email NOTIFY changed)
    Q_PROPERTY(QString code MEMBER code NOTIFY changed)
    Q_PROPERTY(QString password MEMBER password NOTIFY changed)
    Q_PROPERTY(int stage MEMBER stage NOTIFY changed)
    Q_PROPERTY(bool working MEMBER working NOTIFY changed)
    Q_PROPERTY(QString signInError MEMBER signInError NOTIFY changed)
    Q_PROPERTY(bool signedIn MEMBER signedIn NOTIFY changed)
    Q_PROPERTY(QString signedInEmail MEMBER signedInEmail NOTIFY changed)
    Q_PROPERTY(bool sending MEMBER sending NOTIFY changed)
    Q_PROPERTY(int sendingDone MEMBER sendingDone NOTIFY changed)
    Q_PROPERTY(int sendingTotal MEMBER sendingTotal NOTIFY changed)
    Q_PROPERTY(bool openAtLogin MEMBER openAtLogin NOTIFY changed)
    Q_PROPERTY(bool isSetUp MEMBER isSetUp NOTIFY changed)
    Q_PROPERTY(QString statusLine MEMBER statusLine NOTIFY changed)

public:
    // A write through the property system emits changed() by itself. A test that assigns a field
    // directly emits nothing and has to call announce() afterwards.
    QString pairingLink;
    QString pairError;
    bool useEmail = false;
    QString email;
    QString code;
    QString password;
    int stage = 0; // email, code, password
    bool working = false;
    QString signInError;
    bool signedIn = false;
    QString signedInEmail;
    bool sending = false;
    int sendingDone = 0;
    int sendingTotal = 0;
    bool openAtLogin = true;
    bool isSetUp = false;
    QString statusLine = QStringLiteral("Sign in to start sending rides");

    int pairingsStarted = 0;
    int pairingsStopped = 0;
    int codesSent = 0;
    int verifies = 0;
    int startOvers = 0;
    int signOuts = 0;
    int syncs = 0;
    int folderChoices = 0;
    // Holds the values asked for in order, including those the system then refuses.
    QList<bool> openAtLoginAsked;
    // What the system reports after a change of the login item.
    bool loginItemFollows = true;

    void announce() { emit changed(); }

public slots:
    void startPairing() { ++pairingsStarted; }
    void stopPairing() { ++pairingsStopped; }
    void sendCode() { ++codesSent; }
    void verify() { ++verifies; }
    // Only the stage goes back; the typed address, code, password and error stay as the test set
    // them.
    void startOver() { ++startOvers, stage = 0, announce(); }
    void signOut() { ++signOuts, signedIn = false, isSetUp = false, announce(); }
    void syncNow() { ++syncs; }
    void chooseFolder() { ++folderChoices; }
    void setOpenAtLogin(bool on) {
        openAtLoginAsked.append(on);
        if (loginItemFollows) {
            openAtLogin = on;
        }
        // Announced even when the request was refused, so that a checkbox which has already
        // flipped reads the old value again. With openAtLogin true and loginItemFollows false,
        // setOpenAtLogin(false) records false and leaves openAtLogin true.
        announce();
    }

signals:
    void changed();
};

} // namespace velotta::test
