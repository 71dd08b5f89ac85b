#pragma once

#include <functional>
#include <string>
#include <thread>

// Reads lines from a file descriptor (standard input) on a thread of its own
// and hands each, without its line end, to the line handler; at the end of
// the input it calls the end handler once. Stop ends the reading at once,
// also while the input is silent.
class StandardInputReader {
public:
    // Longer lines are dropped (logged): no request is that long.
    static constexpr std::size_t kMaximumLineLength = 64u << 20;

    StandardInputReader(int fileDescriptor, std::function<void(std::string line)> onLine,
                        std::function<void()> onEnd);
    ~StandardInputReader();
    StandardInputReader(const StandardInputReader&) = delete;
    StandardInputReader& operator=(const StandardInputReader&) = delete;

    void Start();
    // Returns when the reader thread has ended; no handler runs afterwards.
    void Stop();

private:
    void ReadLoop();

    const int m_fileDescriptor;
    std::function<void(std::string)> m_onLine;
    std::function<void()> m_onEnd;
    int m_wakePipe[2] = {-1, -1};
    std::thread m_thread;
};
