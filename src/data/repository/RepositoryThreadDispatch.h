#pragma once

#include <QtCore/QObject>

#include <functional>

// Carries work to the thread the repository lives on. Work posted after the
// dispatcher is gone is dropped with it.
class RepositoryThreadDispatch : public QObject {
public:
    // Lives on the creating thread.
    RepositoryThreadDispatch() = default;

    bool IsOwnThread() const;
    void Post(std::function<void()> work);
    // Posts the question and waits at most the bound for its answer: false
    // on time-out, so that a caller never blocks a thread that is itself
    // waiting for the caller. From the own thread it is answered at once.
    bool Ask(std::function<bool()> question, int waitMilliseconds);
};
