#pragma once

#include "hardware/api/IHardwareAsset.h"
#include "hardware/api/IOutput.h"

// A passive accessory on a wireless cart's accessory port: it only says
// which kind is plugged in and whether someone holds it. The driven kinds
// (fan, motor) are outputs instead.
class HardwareAccessory final : public Drosk::IHardwareAccessory, public Drosk::IHardwareAsset {
public:
    HardwareAccessory(Drosk::IInterface* owner, int kind) : m_owner(owner), m_kind(kind) {}

    // 1 attached, 0 detached.
    void SetState(int state) { m_state = state; }
    int GetState() const { return m_state; }

    // ---- Drosk::IHardwareAccessory ----
    int GetAccessoryType() const override { return m_kind; }
    Drosk::IHardwareAsset* GetHardwareAsset() override { return this; }
    Drosk::IOutput* GetOutput() override { return nullptr; }
    Drosk::IInterface* GetInterface() const override { return m_owner; }
    bool IsAttached() const override { return m_state == 1; }

    // ---- Drosk::IHardwareAsset ----
    unsigned AddRef() override { return ++m_useCount; }
    unsigned Release() override { return m_useCount > 0 ? --m_useCount : 0; }
    unsigned GetUseCount() const override { return m_useCount; }

private:
    Drosk::IInterface* m_owner;
    int m_kind;
    unsigned m_useCount = 0;
    int m_state = 0;
};
