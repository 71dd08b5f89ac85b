#pragma once

#include <QtCore/QCoreApplication>

namespace BenchData {

// The one application object of a benchmark program, which Qt's queues,
// timers and file watches need: made on first use, on the main thread where
// the benchmarks run, and kept for the whole process, so that no benchmark's
// engine takes it away from the ones that follow (repetitions included).
// Never destroyed: engines kept for the process still use it at exit.
inline QCoreApplication& Application()
{
    static int argc = 1;
    static char name[] = "kelvane_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* const application =
        QCoreApplication::instance() != nullptr ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *application;
}

}  // namespace BenchData
