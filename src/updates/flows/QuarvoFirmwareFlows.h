#pragma once

#include "updates/IFirmwareUpdateFlows.h"
#include <utility>

#include "updates/flows/FirmwareFlowServices.h"

// The families' update flows behind the manager's dispatch: each visit
// gets a run of its own (the wired link's driver and a programmer) on the
// services given here.
class QuarvoFirmwareFlows final : public IFirmwareUpdateFlows {
public:
    explicit QuarvoFirmwareFlows(FirmwareFlowServices services = {}) : m_services(std::move(services)) {}

    bool Run(FirmwareUpdateFlow flow, QuarvoFirmwareDevice& device) override;

private:
    const FirmwareFlowServices m_services;
};
