#pragma once

#include "backend/velottaapi.h"
#include "core/ridersession.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velotta {

// The e-mail and password sign-in form: what the rider typed, where the flow stands, and the two
// requests behind it. A successful step hands the session to whoever completes sign-ins.
class SignInFlow : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool useEmail READ useEmail WRITE setUseEmail NOTIFY useEmailChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(Stage stage READ stage NOTIFY stageChanged)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)

public:
    enum class Stage { email, code, password };
    Q_ENUM(Stage)

    // Stores the session and applies the sign-in; the flow stays `working` until it resolves.
    using Completion = std::function<QCoro::Task<>(RiderSession session, QString email)>;

    explicit SignInFlow(VelottaAPI api, QObject* parent = nullptr);

    void setCompletion(Completion completion) { m_completion = std::move(completion); }

    bool useEmail() const { return m_useEmail; }
    void setUseEmail(bool on);
    const QString& email() const { return m_email; }
    void setEmail(const QString& email);
    const QString& code() const { return m_code; }
    void setCode(const QString& code);
    const QString& password() const { return m_password; }
    void setPassword(const QString& password);
    Stage stage() const { return m_stage; }
    bool working() const { return m_working; }
    const std::optional<QString>& error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }

    // Trimmed of spaces and tabs (not line breaks) at both ends, then lower case.
    static QString normalisedAddress(const QString& typed);
    // Only the characters with a numeric value, in order: "123 456" becomes "123456".
    static QString normalisedCode(const QString& typed);

    // The jobs behind the slots, for callers that wait for them.
    QCoro::Task<> sendCodeJob();
    QCoro::Task<> verifyJob();

    // After any completed sign-in: back to the first step with the typed address kept.
    void reset();

public slots:
    void sendCode();
    void verify();
    void startOver();

signals:
    void useEmailChanged();
    void emailChanged();
    void codeChanged();
    void passwordChanged();
    void stageChanged();
    void workingChanged();
    void errorChanged();

private:
    template <typename T> void assign(T& field, T value, void (SignInFlow::*changed)());

    VelottaAPI m_api;
    Completion m_completion;
    bool m_useEmail = false;
    QString m_email;
    QString m_code;
    QString m_password;
    Stage m_stage = Stage::email;
    bool m_working = false;
    std::optional<QString> m_error;
};

} // namespace velotta
