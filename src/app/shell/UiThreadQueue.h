#pragma once

#include <QtCore/QObject>

#include <functional>

class QEvent;

// A queue of work for the thread this object lives on (the thread that made
// it), ordered by Qt's event priorities: work of a higher priority runs
// first, work of one priority in the order posted. Work still queued when the
// object goes is dropped.
class UiThreadQueue : public QObject {
public:
    // Any thread.
    void Post(std::function<void()> work, int priority = Qt::NormalEventPriority);

protected:
    bool event(QEvent* event) override;
};
