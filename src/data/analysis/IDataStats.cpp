/*
 * Keeps one process-wide statistics maker in a function-local static, built on first use, and
 * calls it per request.
 */
#include "data/analysis/IDataStats.h"

namespace {

ZDataStatsMaker::Maker& InstalledMaker()
{
    static ZDataStatsMaker::Maker maker;
    return maker;
}

}  // namespace

void ZDataStatsMaker::Install(Maker maker)
{
    InstalledMaker() = std::move(maker);
}

std::unique_ptr<IDataStats> ZDataStatsMaker::Make()
{
    const Maker& maker = InstalledMaker();
    return maker ? maker() : nullptr;
}
