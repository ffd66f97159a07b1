#pragma once

#include "core/syncbackend.h"

#include <QFuture>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorofuture.h>

namespace velotta::test {

// The backend seam, scripted: answers queued per call, defaulting to "saved" and "network failure";
// each call is recorded. A gate holds uploads until the test opens it.
class FakeBackend : public SyncBackend {
public:
    using Renewal = SignInResult<std::optional<RiderSession>>;

    struct Upload {
        qsizetype bytes;
        QString token;
        QString name;
        QByteArray content; // a copy, or the very bytes given when holdBytes is set
    };
    struct State {
        QMutex mutex;
        QList<UploadOutcome> uploadAnswers;
        QList<Renewal> refreshAnswers;
        QList<Upload> uploads;
        QList<RiderSession> refreshes;
        std::function<void(int)> onUpload; // runs on the engine's thread, with the call's index
        std::optional<QFuture<void>> gate;
        std::function<void()> onCancel; // runs on the caller's thread
        QList<QThread*> cancelThreads;
        QList<QThread*> uploadThreads;
        bool holdBytes = false; // keep a reference to each upload's bytes, as a slow backend might
        int scratchReleases = 0;
    };

    std::shared_ptr<State> state = std::make_shared<State>();

    QCoro::Task<Renewal> refresh(RiderSession current) const override {
        auto s = state;
        QMutexLocker lock(&s->mutex);
        s->refreshes.append(current);
        co_return s->refreshAnswers.isEmpty() ? Renewal(SignInError::network())
                                              : s->refreshAnswers.takeFirst();
    }

    QCoro::Task<UploadOutcome> upload(QByteArray fit, QString token, QString name) const override {
        auto s = state;
        std::optional<QFuture<void>> gate;
        std::function<void(int)> hook;
        int index = 0;
        {
            QMutexLocker lock(&s->mutex);
            index = int(s->uploads.size());
            s->uploads.append(
                {fit.size(), token, name, s->holdBytes ? fit : QByteArray(fit.constData(), fit.size())});
            s->uploadThreads.append(QThread::currentThread());
            gate = s->gate;
            hook = s->onUpload;
        }
        if (hook) {
            hook(index);
        }
        if (gate) {
            co_await *gate; // the engine's thread is free while the "network" is busy
        }
        QMutexLocker lock(&s->mutex);
        co_return s->uploadAnswers.isEmpty() ? UploadOutcome::saved(QStringLiteral("ride-%1").arg(index))
                                             : s->uploadAnswers.takeFirst();
    }

    void cancelInFlight() const override {
        std::function<void()> hook;
        {
            QMutexLocker lock(&state->mutex);
            state->cancelThreads.append(QThread::currentThread());
            hook = state->onCancel;
        }
        if (hook) {
            hook();
        }
    }

    void releaseScratch() const override {
        QMutexLocker lock(&state->mutex);
        ++state->scratchReleases;
    }

    QList<Upload> uploads() const {
        QMutexLocker lock(&state->mutex);
        return state->uploads;
    }
    qsizetype refreshCount() const {
        QMutexLocker lock(&state->mutex);
        return state->refreshes.size();
    }
};

} // namespace velotta::test
