/*
 * Supplies fixed answers for a channel that belongs to nothing and holds nothing, so a derived
 * test class overrides just what it needs. The methods are independent of each other: SetSensor,
 * SetPlugged and AddProbe leave GetSensor, IsPlugged and GetProbes as they were. The one piece of
 * data is an empty probe list, kept because GetProbes returns a reference.
 */
#pragma once

#include "hardware/api/IInterfaceChannel.h"

namespace TestSupport {

// A channel of no interface: every operation gives its empty answer (null,
// false, 0, an empty text or list) and every setter does nothing. Tests
// that need more derive from it.
class NullInterfaceChannel : public Drosk::IInterfaceChannel {
public:
    Drosk::IInterface* GetInterface() const override { return {}; }
    Drosk::ISensor* GetSensor() const override { return {}; }
    void SetSensor(Drosk::ISensor*) override {}
    // The int pointer is not written, so a caller must not expect a value there after the null.
    const DigitalTimerRecord* GetDigitalRecord(int*) const override { return {}; }
    Drosk::IOutput* GetOutput() const override { return {}; }
    bool DisableOutput() override { return {}; }
    bool EnableOutput() override { return {}; }
    QString GetDisplayName() const override { return {}; }
    QString GetName() const override { return {}; }
    int GetKind() const override { return {}; }
    int GetProbeId() const override { return {}; }
    int GetIndex() const override { return {}; }
    // -1 rather than `{}`, which would give 0 and look like a real position.
    int GetDisplayOrder() const override { return -1; }
    bool IsServed() const override { return {}; }
    bool GetSelectableSensors(QVector<int>&, QStringList&, bool) const override { return {}; }
    Drosk::ISensor* AddSensorById(int) override { return {}; }
    void SetProbe(int) override {}
    bool IsPlugged() const override { return {}; }
    void SetPlugged(bool) override {}
    bool CanSetPortValue(int, int, int) const override { return {}; }
    int GetPortValue() const override { return -1; }
    bool SetPortValue(int) override { return {}; }
    bool AddProbe(Drosk::IProbe*) override { return {}; }
    // Returns a reference, so it needs an object that outlives the call; `{}` would bind to a
    // temporary that is gone on return.
    const QVector<Drosk::IProbe*>& GetProbes() const override { return m_noProbes; }
    bool RemoveProbe(Drosk::IProbe*) override { return {}; }
    void ClearProbes() override {}
    bool HasProbes() const override { return {}; }
    bool IsOnSpecialPort() const override { return {}; }
    bool IsInSecondSpecialPortRange() const override { return {}; }
    bool IsInFirstSpecialPortRange() const override { return {}; }
    void TakeProbesFrom(Drosk::IInterfaceChannel&) override {}
    bool IsOutputChannel() const override { return {}; }
    bool IsAnalogInputPort() const override { return {}; }

private:
    // Nothing in this class adds to it, so it stays empty; references from GetProbes last as long
    // as the channel.
    QVector<Drosk::IProbe*> m_noProbes;
};

}  // namespace TestSupport
