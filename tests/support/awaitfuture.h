#pragma once

#include <QFuture>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace velotta::test {

// Runs the event loop until the future is ready and hands back its result.
template <typename T> T await(QFuture<T> future) {
    auto task = [](QFuture<T> f) -> QCoro::Task<T> {
        if constexpr (std::is_void_v<T>) {
            co_await f;
        } else {
            co_return co_await f;
        }
    }(std::move(future));
    return QCoro::waitFor(task);
}

} // namespace velotta::test
