/*
 * Queues scripts and writes each as one JSON line on a writer thread, so RunScript does not wait
 * for a slow reader. m_mutex guards the queue and the flags, and m_changed signals each change to
 * both the writer and Flush. The first failed write closes the output for good, while Close lets
 * the queue run empty before it joins the writer.
 */
#include "app/shell/StdoutPageChannel.h"

#include "app/bridge/JsonValue.h"

#include <QtCore/QtGlobal>

#include <cerrno>
#include <unistd.h>

// The thread starts here, so the members WriteLoop uses have to be initialised before m_writer.
StdoutPageChannel::StdoutPageChannel(int fileDescriptor)
    : m_fileDescriptor(fileDescriptor), m_writer([this] { WriteLoop(); })
{
}

StdoutPageChannel::~StdoutPageChannel()
{
    Close();
}

void StdoutPageChannel::RunScript(const std::string& script)
{
    {
        std::scoped_lock lock(m_mutex);
        if (m_closing || m_outputClosed)
            return;
        m_scripts.push_back(script);
    }
    m_changed.notify_all();
}

void StdoutPageChannel::SetClosedHandler(std::function<void()> handler)
{
    std::scoped_lock lock(m_mutex);
    m_closedHandler = std::move(handler);
}

void StdoutPageChannel::Flush()
{
    std::unique_lock lock(m_mutex);
    // An empty queue is not enough, as the last script leaves it before it is written; m_writing
    // covers that gap. A closed output ends the wait too.
    m_changed.wait(lock, [this] { return (m_scripts.empty() && !m_writing) || m_outputClosed; });
}

void StdoutPageChannel::Close()
{
    {
        std::scoped_lock lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    if (m_writer.joinable())
        m_writer.join();
}

void StdoutPageChannel::WriteLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_scripts.empty() || m_closing; });
        // Reached with an empty queue only when closing, so scripts queued before Close are still
        // written.
        if (m_scripts.empty())
            return;
        std::string script = std::move(m_scripts.front());
        m_scripts.pop_front();
        m_writing = true;
        lock.unlock();
        const bool written = WriteLine(script);
        lock.lock();
        m_writing = false;
        if (!written && !m_outputClosed) {
            m_outputClosed = true;
            m_scripts.clear();
            // Copied under the lock and called without it, so the handler may use RunScript
            // without a deadlock. It must not call Close, which would join this very thread.
            std::function<void()> handler = m_closedHandler;
            lock.unlock();
            qWarning("StdoutPageChannel::WriteLoop: the output is closed; later scripts are dropped");
            if (handler)
                handler();
            lock.lock();
        }
        m_changed.notify_all();
    }
}

bool StdoutPageChannel::WriteLine(const std::string& script)
{
    std::string line;
    line.reserve(script.size() + 16);
    if (!WriteJsonString(script, line)) {
        qWarning("StdoutPageChannel::WriteLine: a script that is not UTF-8 was dropped");
        // The output itself still works, so one bad script must not count as a closed output.
        return true;
    }
    line += '\n';
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t count = ::write(m_fileDescriptor, line.data() + written, line.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            // A reader that went away is seen here only if SIGPIPE is ignored, as RunHeadlessHost
            // arranges.
            return false;
        }
        // A write may take part of the line: if 60 of 100 bytes go out, the next call starts at
        // offset 60 with 40 left.
        written += static_cast<std::size_t>(count);
    }
    return true;
}
