#pragma once

#include <QEventLoop>
#include <QFuture>
#include <optional>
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

// Runs the event loop until the task is done and hands back its result. (QCoro's waitFor wants a
// default-constructible result, which the backend's results are not.)
template <typename T> T awaitTask(QCoro::Task<T> task) {
    std::optional<T> result;
    QEventLoop loop;
    auto runner = [&]() -> QCoro::Task<> {
        result.emplace(co_await task);
        loop.quit();
    };
    auto running = runner();
    if (!result) {
        loop.exec();
    }
    return std::move(*result);
}

} // namespace velotta::test
