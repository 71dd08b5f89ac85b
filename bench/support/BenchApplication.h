#pragma once

#include <QtCore/QCoreApplication>

#include <memory>

namespace BenchData {

// The application object that Qt's queues, timers and file watches need,
// made when the benchmark program has none yet; the caller owns it, so it
// goes with the engine that made it.
inline std::unique_ptr<QCoreApplication> MakeApplicationIfMissing()
{
    static int argc = 1;
    static char name[] = "kelvane_bench";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() != nullptr)
        return nullptr;
    return std::make_unique<QCoreApplication>(argc, argv);
}

}  // namespace BenchData
