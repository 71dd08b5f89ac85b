#pragma once

#include "app/bridge/IJavascriptSink.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// The page channel of the headless host: each script becomes one line on a
// file descriptor (standard output), written as a JSON string and flushed.
// RunScript only queues, from any thread; a writer thread of its own writes
// the lines in order. When the descriptor stops taking bytes (the reader
// went away) the channel calls its closed handler once and drops the rest.
class StdoutPageChannel : public IJavascriptSink {
public:
    explicit StdoutPageChannel(int fileDescriptor);
    // Writes what is queued, then stops the writer.
    ~StdoutPageChannel() override;
    StdoutPageChannel(const StdoutPageChannel&) = delete;
    StdoutPageChannel& operator=(const StdoutPageChannel&) = delete;

    void RunScript(const std::string& script) override;

    // Called on the writer thread when a write fails.
    void SetClosedHandler(std::function<void()> handler);
    // Returns when every script queued before has been written (or dropped
    // after the output closed).
    void Flush();
    // Flush, then stop the writer; later scripts are dropped.
    void Close();

private:
    void WriteLoop();
    bool WriteLine(const std::string& script);

    const int m_fileDescriptor;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_scripts;
    std::function<void()> m_closedHandler;
    bool m_writing = false;
    bool m_closing = false;
    bool m_outputClosed = false;
    std::thread m_writer;
};
