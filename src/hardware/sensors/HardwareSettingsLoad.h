#pragma once

// The hardware settings being loaded, as the sensors they restore see them:
// their Version, and whether the manager is restoring them (measurements
// then change their flags without announcing it).
struct HardwareSettingsLoad {
    int version = 1;
    bool restoring = false;
};
