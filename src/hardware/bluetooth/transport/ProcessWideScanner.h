#pragma once

#include <memory>
#include <mutex>

// The process-wide instance of a scanner class: made on first use, deleted
// by the hardware manager's teardown.
template <typename Scanner>
class ProcessWideScanner {
public:
    static Scanner& Instance()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        if (Slot() == nullptr)
            Slot() = std::make_unique<Scanner>();
        return *Slot();
    }
    // The scanner is deleted outside the lock: its end may wait on threads
    // that ask for it.
    static void DestroyInstance()
    {
        std::unique_ptr<Scanner> scanner;
        {
            std::lock_guard<std::mutex> lock(Mutex());
            scanner = std::move(Slot());
        }
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::unique_ptr<Scanner>& Slot()
    {
        static std::unique_ptr<Scanner> scanner;
        return scanner;
    }
};
