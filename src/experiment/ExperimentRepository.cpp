/*
 * Answers which repository and run control are in force: an installed pair, or those of the
 * process's ZDataRepository. One flag, set by InstallRepository, switches both getters together.
 */
#include "experiment/ExperimentRepository.h"

#include "data/repository/ZDataRepository.h"

namespace ExperimentControls {

namespace {
bool g_repositoryInstalled = false;
ZData::IRepository* g_installedRepository = nullptr;
ZData::IRepositoryRunControl* g_installedRunControl = nullptr;
}  // namespace

ZData::IRepository* CurrentRepository()
{
    if (g_repositoryInstalled)
        return g_installedRepository;
    return ZDataRepository::Instance();
}

ZData::IRepositoryRunControl* CurrentRunControl()
{
    if (g_repositoryInstalled)
        return g_installedRunControl;
    ZDataRepository* repository = ZDataRepository::Instance();
    return repository != nullptr ? repository->GetRunControl() : nullptr;
}

void InstallRepository(ZData::IRepository* repository, ZData::IRepositoryRunControl* runControl)
{
    // One non-null face is enough to replace both: after installing a repository with a null run
    // control, CurrentRunControl answers null.
    g_repositoryInstalled = repository != nullptr || runControl != nullptr;
    g_installedRepository = repository;
    g_installedRunControl = runControl;
}

}  // namespace ExperimentControls
