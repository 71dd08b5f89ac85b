#pragma once

#include <atomic>

// The firmware manager as far as the data engine needs it: the one-byte
// flag it is made with, set, which the library shim clears at its start and
// at every reset. The firmware and software updates layer completes it.
class QuarvoFirmwareManager {
public:
    static QuarvoFirmwareManager& Instance()
    {
        static QuarvoFirmwareManager manager;
        return manager;
    }

    void SetFlag(bool flag) { m_flag = flag; }
    bool GetFlag() const { return m_flag; }

private:
    QuarvoFirmwareManager() = default;
    std::atomic<bool> m_flag{true};
};
