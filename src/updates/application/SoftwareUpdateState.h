#pragma once

// The steps of an application update, as the update view shows them.
namespace SoftwareUpdateState {
enum Enum : int {
    Idle = 0,
    NoUpdate = 1,
    UpdateAvailable = 2,
    Downloading = 3,
    DownloadFailed = 4,
    ReadyToInstall = 5,
    Installing = 6,
    Downloaded = 7,
    InstallStarted = 8,
};
}  // namespace SoftwareUpdateState
