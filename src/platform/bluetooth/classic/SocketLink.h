#pragma once

#include <atomic>

#include "platform/bluetooth/classic/ClassicRadio.h"

namespace Platform {

// A link over a connected stream socket (an RFCOMM socket, or one end of a
// socket pair in tests), read with poll() so time-outs hold on any thread.
// Takes the descriptor.
class SocketLink final : public ClassicLink {
public:
    explicit SocketLink(int descriptor);
    ~SocketLink() override;
    SocketLink(const SocketLink&) = delete;
    SocketLink& operator=(const SocketLink&) = delete;

    bool Read(char* buffer, unsigned length, unsigned& count, int timeoutMs) override;
    bool Write(const char* buffer, unsigned length) override;
    // Shuts the socket down, which wakes a blocked Read; the descriptor is
    // closed with the object.
    void Close() override;
    int LastError() const override { return m_lastError; }

private:
    const int m_descriptor;
    std::atomic<int> m_lastError{0};
};

}  // namespace Platform
