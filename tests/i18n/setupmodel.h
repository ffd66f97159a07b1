/*
 * Stands in for the model with plain public fields that a test sets directly. Three child objects
 * hold no state of their own: they show parts of those fields under the property names the window
 * reads, and the sign-in setters write back into them. Setters finish with announce(), which emits
 * changed() on all four objects; code that assigns a field directly must call it too, or bindings
 * keep the old value. Several action slots only count their calls, so a test decides what follows
 * from them.
 */
#pragma once

#include <QObject>
#include <QString>

namespace velotta::i18ntest {

// A stand-in for the app model as the setup window reads it (its properties and slots by name), for
// the text-fit test; the window tests have their own.

class FakeModel;

// The three parts of the sign-in side, each reading and writing the fake's fields.
class FakeSignInFlow : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool useEmail READ useEmail WRITE setUseEmail NOTIFY changed)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(int stage READ stage NOTIFY changed)
    Q_PROPERTY(bool working READ working NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
public:
    // Keeps a reference without owning the model, so the model must outlive this object.
    explicit FakeSignInFlow(FakeModel& model)
        : m(model) {}
    bool useEmail() const;
    void setUseEmail(bool on);
    QString email() const;
    void setEmail(const QString& text);
    QString code() const;
    void setCode(const QString& text);
    QString password() const;
    void setPassword(const QString& text);
    int stage() const;
    bool working() const;
    QString error() const;
public slots:
    void sendCode();
    void verify();
    void startOver();
signals:
    void changed();

private:
    FakeModel& m;
};

// Both properties are read-only here, and start() does not produce a link: a test sets pairingLink
// or pairError on the model and announces it.
class FakePairing : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString pairingLink READ pairingLink NOTIFY changed)
    Q_PROPERTY(QString pairError READ pairError NOTIFY changed)
public:
    explicit FakePairing(FakeModel& model)
        : m(model) {}
    QString pairingLink() const;
    QString pairError() const;
public slots:
    void start();
    void stop();
signals:
    void changed();

private:
    FakeModel& m;
};

// Has no setters: the signed-in state changes through the model, with setSignedIn() and signOut().
class FakeAccount : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(QString signedInEmail READ signedInEmail NOTIFY changed)
public:
    explicit FakeAccount(FakeModel& model)
        : m(model) {}
    bool signedIn() const;
    QString signedInEmail() const;
signals:
    void changed();

private:
    FakeModel& m;
};

// The MEMBER properties can also be written through Qt's property system. Such a write skips the
// slots below, so setting openAtLogin that way neither records the request nor heeds
// loginItemFollows, and it notifies through the model's own changed() alone.
class FakeModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* signInFlow READ signInFlow CONSTANT)
    Q_PROPERTY(QObject* phonePairing READ phonePairing CONSTANT)
    Q_PROPERTY(QObject* account READ account CONSTANT)
    Q_PROPERTY(bool sending MEMBER sending NOTIFY changed)
    Q_PROPERTY(int sendingDone MEMBER sendingDone NOTIFY changed)
    Q_PROPERTY(int sendingTotal MEMBER sendingTotal NOTIFY changed)
    Q_PROPERTY(bool openAtLogin MEMBER openAtLogin NOTIFY changed)
    Q_PROPERTY(bool isSetUp MEMBER isSetUp NOTIFY changed)
    Q_PROPERTY(QString statusLine MEMBER statusLine NOTIFY changed)
    Q_PROPERTY(bool statusAllGood MEMBER statusAllGood NOTIFY changed)

public:
    // These three can be CONSTANT because the children are members: the pointers stay the same for
    // the model's whole life, and only the values behind them change.
    QObject* signInFlow() { return &m_flow; }
    QObject* phonePairing() { return &m_pairing; }
    QObject* account() { return &m_account; }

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
    bool statusAllGood = false;

    // Nothing in the model resets these counters, so a test that reuses one must compare with the
    // earlier count.
    int pairingsStarted = 0;
    int pairingsStopped = 0;
    int codesSent = 0;
    int verifies = 0;
    int startOvers = 0;
    int signOuts = 0;
    int syncs = 0;
    int folderChoices = 0;
    // Holds each requested value in order, including requests the login item did not follow.
    QList<bool> openAtLoginAsked;
    // What the system reports after a change of the login item.
    bool loginItemFollows = true;

    // A rider signed in and set up, all well: the state most window tests start from.
    void setSignedIn() {
        // Only fills the fields; call announce() afterwards if a window is already bound to the
        // model.
        signedIn = true;
        isSetUp = true;
        signedInEmail = QStringLiteral("rider@example.com");
        statusLine = QStringLiteral("42 Zwift rides in Velotta");
        statusAllGood = true;
    }

    void announce() {
        // The children read the same fields, so a change made through one may show in another. No
        // old value is compared: the signals go out even if nothing changed.
        emit changed();
        emit m_flow.changed();
        emit m_pairing.changed();
        emit m_account.changed();
    }

public slots:
    // The email and the status fields keep their values, so after setSignedIn() the line about 42
    // rides stays until a test replaces it.
    void signOut() { ++signOuts, signedIn = false, isSetUp = false, announce(); }
    void syncNow() { ++syncs; }
    void chooseFolder() { ++folderChoices; }
    void setOpenAtLogin(bool on) {
        openAtLoginAsked.append(on);
        // With openAtLogin true and loginItemFollows false, a call with false records false but
        // leaves openAtLogin true.
        if (loginItemFollows) {
            openAtLogin = on;
        }
        // Announced even when the value was refused, so that a switch already flipped by the rider
        // can read the real state back.
        announce();
    }

signals:
    void changed();

private:
    // The children receive *this while the model is still being built. That works because their
    // constructors only store the reference; reading fields there would depend on the order of the
    // members.
    FakeSignInFlow m_flow{*this};
    FakePairing m_pairing{*this};
    FakeAccount m_account{*this};
};

// The bodies stand down here because FakeModel is only forward-declared where the child classes
// are defined; inline lets several sources include this header.
inline bool FakeSignInFlow::useEmail() const {
    return m.useEmail;
}
inline void FakeSignInFlow::setUseEmail(bool on) {
    m.useEmail = on, m.announce();
}
inline QString FakeSignInFlow::email() const {
    return m.email;
}
inline void FakeSignInFlow::setEmail(const QString& text) {
    m.email = text, m.announce();
}
inline QString FakeSignInFlow::code() const {
    return m.code;
}
inline void FakeSignInFlow::setCode(const QString& text) {
    m.code = text, m.announce();
}
inline QString FakeSignInFlow::password() const {
    return m.password;
}
inline void FakeSignInFlow::setPassword(const QString& text) {
    m.password = text, m.announce();
}
inline int FakeSignInFlow::stage() const {
    return m.stage;
}
inline bool FakeSignInFlow::working() const {
    return m.working;
}
inline QString FakeSignInFlow::error() const {
    return m.signInError;
}
// The stage stays as it is, here and in verify(): a test moves to the next step by setting stage
// and announcing it.
inline void FakeSignInFlow::sendCode() {
    ++m.codesSent;
}
inline void FakeSignInFlow::verify() {
    ++m.verifies;
}
inline void FakeSignInFlow::startOver() {
    // Only the stage goes back to 0; the typed email, code and password and any error stay in the
    // model.
    ++m.startOvers, m.stage = 0, m.announce();
}
inline QString FakePairing::pairingLink() const {
    return m.pairingLink;
}
inline QString FakePairing::pairError() const {
    return m.pairError;
}
inline void FakePairing::start() {
    ++m.pairingsStarted;
}
inline void FakePairing::stop() {
    ++m.pairingsStopped;
}
inline bool FakeAccount::signedIn() const {
    return m.signedIn;
}
inline QString FakeAccount::signedInEmail() const {
    return m.signedInEmail;
}

} // namespace velotta::i18ntest
