#pragma once

class QuarvoHardware;

// Connects the hardware manager and the data repository, whichever is made
// second: the manager binds an existing repository and installs itself for
// a repository made later; its end unbinds both.
namespace HardwareRepositoryLink {

void OnHardwareCreated(QuarvoHardware& hardware);
void OnHardwareDestroying(QuarvoHardware& hardware);

}  // namespace HardwareRepositoryLink
