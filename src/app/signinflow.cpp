/*
 * Runs a two-step sign-in: sendCodeJob normalises the typed address and moves the stage on to code
 * or password, and verifyJob picks its request by that stage. Both jobs share m_working, so
 * neither starts while the other waits for a reply. Every change goes through assign, which is how
 * the Qt properties announce it. The plain slots drop the task they get back: a QCoro task runs at
 * once up to its first suspension and then finishes on its own.
 */
#include "app/signinflow.h"

#include <QPointer>

namespace velotta {

SignInFlow::SignInFlow(VelottaAPI api, QObject* parent)
    : QObject(parent)
    , m_api(std::move(api)) {}

// Stores first and signals second, so a slot that reads the property sees the new value. An equal
// value sends no signal, which stops two-way bindings from echoing each other.
template <typename T> void SignInFlow::assign(T& field, T value, void (SignInFlow::*changed)()) {
    if (field == value) {
        return;
    }
    field = std::move(value);
    emit(this->*changed)();
}

void SignInFlow::setUseEmail(bool on) {
    assign(m_useEmail, on, &SignInFlow::useEmailChanged);
}

void SignInFlow::setEmail(const QString& email) {
    assign(m_email, email, &SignInFlow::emailChanged);
}

void SignInFlow::setCode(const QString& code) {
    assign(m_code, code, &SignInFlow::codeChanged);
}

void SignInFlow::setPassword(const QString& password) {
    assign(m_password, password, &SignInFlow::passwordChanged);
}

QString SignInFlow::normalisedAddress(const QString& typed) {
    qsizetype begin = 0;
    qsizetype end = typed.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(typed[begin])) {
        ++begin;
    }
    while (end > begin && blank(typed[end - 1])) {
        --end;
    }
    return typed.mid(begin, end - begin).toLower();
}

QString SignInFlow::normalisedCode(const QString& typed) {
    QString digits;
    for (const QChar c : typed) {
        if (c.isNumber()) {
            digits.append(c);
        }
    }
    return digits;
}

void SignInFlow::sendCode() {
    sendCodeJob();
}

QCoro::Task<> SignInFlow::sendCodeJob() {
    const QString address = normalisedAddress(m_email);
    if (!address.contains(QLatin1Char('@'))) {
        co_return;
    }
    if (m_working) {
        co_return;
    }
    // No code is requested for this one address; the flow goes straight to the password step
    // without setting m_working.
    if (address == VelottaAPI::reviewEmail()) {
        assign(m_stage, Stage::password, &SignInFlow::stageChanged);
        assign(m_error, std::optional<QString>(), &SignInFlow::errorChanged);
        co_return;
    }
    // Set before the first suspension, so a second call made while the request is out returns at
    // the check above.
    assign(m_working, true, &SignInFlow::workingChanged);
    // The flow can be destroyed during the await; the guard lives in the coroutine frame, and no
    // member may be touched until it has been checked.
    QPointer<SignInFlow> self(this);
    const auto sent = co_await m_api.sendCode(address);
    if (!self) {
        co_return;
    }
    if (sent) {
        assign(m_error, std::optional<QString>(), &SignInFlow::errorChanged);
        assign(m_stage, Stage::code, &SignInFlow::stageChanged);
    } else {
        assign(m_error, std::optional(sent.error().message()), &SignInFlow::errorChanged);
    }
    assign(m_working, false, &SignInFlow::workingChanged);
}

void SignInFlow::verify() {
    verifyJob();
}

QCoro::Task<> SignInFlow::verifyJob() {
    if (m_working) {
        co_return;
    }
    assign(m_working, true, &SignInFlow::workingChanged);
    // Taken before the await, so the completion gets the address that was verified even if the
    // field is edited meanwhile.
    const QString address = normalisedAddress(m_email);
    QPointer<SignInFlow> self(this);
    // One await per statement: GCC 12 miscompiles co_await inside a conditional expression.
    std::optional<SignInResult<RiderSession>> result;
    if (m_stage == Stage::password) {
        result = co_await m_api.signIn(address, m_password);
    } else {
        result = co_await m_api.verify(address, normalisedCode(m_code));
    }
    if (!self) {
        co_return;
    }
    if (result->ok()) {
        if (m_completion) {
            // m_working stays set across the completion, which is a second suspension and so needs
            // its own check of the guard.
            co_await m_completion(result->value(), address);
            if (!self) {
                co_return;
            }
        }
    } else {
        assign(m_error, std::optional(result->error().message()), &SignInFlow::errorChanged);
    }
    assign(m_working, false, &SignInFlow::workingChanged);
}

// Unlike startOver, this also turns m_useEmail off. Neither touches m_working, so a request in
// flight keeps blocking new ones.
void SignInFlow::reset() {
    assign(m_useEmail, false, &SignInFlow::useEmailChanged);
    assign(m_error, std::optional<QString>(), &SignInFlow::errorChanged);
    assign(m_code, QString(), &SignInFlow::codeChanged);
    assign(m_password, QString(), &SignInFlow::passwordChanged);
    assign(m_stage, Stage::email, &SignInFlow::stageChanged);
}

void SignInFlow::startOver() {
    assign(m_stage, Stage::email, &SignInFlow::stageChanged);
    assign(m_code, QString(), &SignInFlow::codeChanged);
    assign(m_password, QString(), &SignInFlow::passwordChanged);
    assign(m_error, std::optional<QString>(), &SignInFlow::errorChanged);
}

} // namespace velotta
