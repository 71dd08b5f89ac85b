#include "app/shell/UiThreadQueue.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

namespace {

class QueuedWorkEvent : public QEvent {
public:
    static QEvent::Type WorkType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    explicit QueuedWorkEvent(std::function<void()> work) : QEvent(WorkType()), m_work(std::move(work)) {}

    void Run() const { m_work(); }

private:
    std::function<void()> m_work;
};

}  // namespace

void UiThreadQueue::Post(std::function<void()> work, int priority)
{
    QCoreApplication::postEvent(this, new QueuedWorkEvent(std::move(work)), priority);
}

bool UiThreadQueue::event(QEvent* event)
{
    if (event->type() != QueuedWorkEvent::WorkType())
        return QObject::event(event);
    static_cast<QueuedWorkEvent*>(event)->Run();
    return true;
}
