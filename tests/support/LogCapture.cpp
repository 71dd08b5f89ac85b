/*
 * Routes Qt's process-wide log messages into the innermost live capture. The constructor makes the
 * new capture the active one and installs the handler, and the destructor puts both back, so
 * nested captures have to end in the reverse order of their creation. The handler and the readers
 * share the entries under the capture's mutex.
 */
#include "support/LogCapture.h"

#include <atomic>

namespace TestSupport {

namespace {
std::atomic<LogCapture*> g_active{nullptr};
}

LogCapture::LogCapture() : m_outer(g_active.exchange(this))
{
    m_previousHandler = qInstallMessageHandler(&LogCapture::Handler);
}

LogCapture::~LogCapture()
{
    g_active.store(m_outer);
    qInstallMessageHandler(m_previousHandler);
}

void LogCapture::Handler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    LogCapture* capture = g_active.load();
    // No capture is active, so the message is dropped.
    if (capture == nullptr)
        return;
    std::lock_guard lock(capture->m_mutex);
    capture->m_entries.append({type, message});
}

QStringList LogCapture::Messages() const
{
    std::lock_guard lock(m_mutex);
    QStringList messages;
    for (const Entry& entry : m_entries)
        messages.append(entry.message);
    return messages;
}

QStringList LogCapture::Messages(QtMsgType type) const
{
    std::lock_guard lock(m_mutex);
    QStringList messages;
    for (const Entry& entry : m_entries) {
        if (entry.type == type)
            messages.append(entry.message);
    }
    return messages;
}

int LogCapture::Count(const QString& message) const
{
    // Messages() takes the lock itself, so it must not be held here: std::mutex is not recursive.
    return Messages().count(message);
}

bool LogCapture::Contains(const QString& fragment) const
{
    for (const QString& message : Messages()) {
        if (message.contains(fragment))
            return true;
    }
    return false;
}

void LogCapture::Clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

}  // namespace TestSupport
