#pragma once

#include "data/bundles/base/ZDataBundleFace.h"
#include "support/BenchApplication.h"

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
    Application();
}

}  // namespace BenchData
