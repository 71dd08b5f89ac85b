#pragma once

#include "data/bundles/base/ZDataBundleFace.h"

#include <QtCore/QCoreApplication>

namespace BenchData {

// A bundle without owner whose inputs the benchmark makes and binds itself.
class BenchBundle final : public ZDataBundleFace {
public:
    BenchBundle() : ZDataBundleFace(nullptr) {}

    int GetBundleKind() const override { return 2; }
    int GetBundleKind() override { return 2; }
};

// The bundle's timers need the application's thread; they never fire here.
inline void EnsureBundleApplication()
{
    static int argc = 1;
    static char name[] = "kelvane_data_bench";
    static char* argv[] = {name, nullptr};
    static const QCoreApplication application(argc, argv);
}

}  // namespace BenchData
