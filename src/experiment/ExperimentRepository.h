#pragma once

namespace ZData {
class IRepository;
class IRepositoryRunControl;
}  // namespace ZData

namespace ExperimentControls {

// The repository faces the experiment control works through: the ones a
// test installed, else the process's repository (null before it exists).
ZData::IRepository* CurrentRepository();
ZData::IRepositoryRunControl* CurrentRunControl();

// Installs faces in place of the process's repository; nulls restore it.
// They must outlive their installation.
void InstallRepository(ZData::IRepository* repository, ZData::IRepositoryRunControl* runControl);

}  // namespace ExperimentControls
