/*
 * Picks the rider's text by failure kind: a fixed translated sentence, or for Kind::other the
 * stored text, returned without translation.
 */
#include "core/signinerror.h"

namespace velotta {

QString SignInError::message() const {
    switch (m_kind) {
    case Kind::other:
        return m_text;
    case Kind::noAccount:
        return tr("No Velotta account uses that email. Sign up in Velotta on your iPhone first.");
    case Kind::wrongCode:
        return tr("That code didn't work. Check it, or send a new one.");
    case Kind::tooManyTries:
        return tr("Too many codes requested. Wait a minute and try again.");
    case Kind::wrongPassword:
        return tr("That password didn't work. Check it and try again.");
    case Kind::network:
        return tr("Couldn't reach Velotta. Check your connection and try again.");
    }
    // Reached only by a value outside the enumerators; without a default, compilers can warn about
    // an unhandled kind.
    return m_text;
}

} // namespace velotta
