#pragma once

#include <QCoreApplication>
#include <QString>
#include <utility>
#include <variant>

namespace velotta {

// The failure of a sign-in, pairing or renewal call; message() is what the rider sees.
class SignInError {
    Q_DECLARE_TR_FUNCTIONS(SignInError)

public:
    enum class Kind { other, noAccount, wrongCode, tooManyTries, wrongPassword, network };

    static SignInError other(QString text) { return SignInError(Kind::other, std::move(text)); }
    static SignInError noAccount() { return SignInError(Kind::noAccount); }
    static SignInError wrongCode() { return SignInError(Kind::wrongCode); }
    static SignInError tooManyTries() { return SignInError(Kind::tooManyTries); }
    static SignInError wrongPassword() { return SignInError(Kind::wrongPassword); }
    static SignInError network() { return SignInError(Kind::network); }

    Kind kind() const { return m_kind; }
    QString message() const;

    friend bool operator==(const SignInError&, const SignInError&) = default;

private:
    explicit SignInError(Kind kind, QString text = {})
        : m_kind(kind)
        , m_text(std::move(text)) {}
    Kind m_kind;
    QString m_text; // only for Kind::other
};

// A value or the SignInError that stopped the call.
template <typename T> class SignInResult {
public:
    SignInResult(T value)
        : m_value(std::move(value)) {}
    SignInResult(SignInError error)
        : m_value(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_value); }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<T>(m_value); }
    T& value() { return std::get<T>(m_value); }
    const SignInError& error() const { return std::get<SignInError>(m_value); }

    friend bool operator==(const SignInResult&, const SignInResult&) = default;

private:
    std::variant<T, SignInError> m_value;
};

// Success without a value, for the calls that only succeed or fail.
struct Done {
    friend bool operator==(Done, Done) = default;
};

} // namespace velotta
