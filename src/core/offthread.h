#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <memory>
#include <type_traits>
#include <utility>

namespace velotta {

// The one way the app hands blocking work (the disk, the secret store, unpacking) to a worker so the
// main thread never waits: work runs on pool (the shared one unless a caller needs its jobs in order
// on one thread of its own) and the returned future is co_await-ed, which resumes on the awaiting
// thread. Name the future before awaiting it: GCC 12 destroys a capturing temporary inside a
// co_await expression twice.
template <typename Work> auto offThread(Work work, QThreadPool* pool = QThreadPool::globalInstance()) {
    using Result = std::invoke_result_t<Work&>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    pool->start([promise, work = std::move(work)]() mutable {
        if constexpr (std::is_void_v<Result>) {
            work();
        } else {
            promise->addResult(work());
        }
        promise->finish();
    });
    return future;
}

} // namespace velotta
