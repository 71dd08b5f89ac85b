#pragma once

#include "hardware/api/IInterfaceChannel.h"
#include "hardware/api/IProbe.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "hardware/sensors/QuarvoSensor.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

#include <vector>

namespace Drosk {
class ICustomTimer;
class IDrosk;
class ISensor;
}  // namespace Drosk

class QDomElement;
class ZHWResourceInfo;

// One port or input of an interface, as printed on the device: its index,
// the sensor plugged into it, its probe and probe objects, and the texts the
// user sees it under. Queries about the port go to the interface with the
// channel's index.
class QuarvoInterfaceChannel : public Drosk::IInterfaceChannel {
public:
    // Kinds from the datasheet's Type.
    enum Kind { OtherKind = 0, JxDigitalKind = 1, JxAnalogKind = 2, QuadrinKind = 3, OutputKind = 4 };

    explicit QuarvoInterfaceChannel(int index, QuarvoInterface* interface = nullptr, Drosk::IDrosk* hardware = nullptr)
        : m_index(index), m_interface(interface), m_hardware(hardware)
    {
    }

    // The interface's loader fills the channel from its Channel element;
    // the channel names itself and its probes with those resources later.
    void FillFromDatasheet(const QDomElement& element, bool readDisplayOrder, const ZHWResourceInfo& resources);

    // ---- Drosk::IInterfaceChannel ----
    QuarvoInterface* GetInterface() const override { return m_interface; }
    QuarvoSensor* GetSensor() const override { return m_sensor; }
    // Only a sensor of this system sits on a channel of this system: any
    // other is taken as none. A sensor not yet on the channel's interface
    // is attached to it; clearing the channel raises SensorCleared.
    void SetSensor(Drosk::ISensor* sensor) override;
    // Forgets the sensor without the SensorCleared announcement (the
    // manager announces what it moves itself).
    void DropSensorReference() { m_sensor = nullptr; }
    const DigitalTimerRecord* GetDigitalRecord(int* position) const override;
    // Not owned: the interface owns the outputs of its channels.
    QuarvoOutput* GetOutput() const override { return m_output; }
    bool DisableOutput() override;
    bool EnableOutput() override;
    QString GetDisplayName() const override { return GetDisplayName(Resources()); }
    QString GetName() const override { return m_name; }
    int GetKind() const override { return m_kind; }
    int GetProbeId() const override { return m_probeId; }
    int GetIndex() const override { return m_index; }
    int GetDisplayOrder() const override { return m_displayOrder; }
    // The interface's IsChannelConnected for this channel.
    bool IsServed() const override;
    bool GetSelectableSensors(QVector<int>& ids, QStringList& names, bool flag) const override;
    Drosk::ISensor* AddSensorById(int sensorId) override;
    void SetProbe(int probeId) override { SetProbe(probeId, Resources()); }
    bool IsPlugged() const override { return m_plugged; }
    void SetPlugged(bool plugged) override { m_plugged = plugged; }
    bool CanSetPortValue(int ignored, int a, int b) const override;
    int GetPortValue() const override;
    bool SetPortValue(int value) override;
    bool AddProbe(Drosk::IProbe* probe) override;
    const QVector<Drosk::IProbe*>& GetProbes() const override { return m_probes; }
    bool RemoveProbe(Drosk::IProbe* probe) override;
    void ClearProbes() override { m_probes.clear(); }
    bool HasProbes() const override { return !m_probes.isEmpty(); }
    bool IsOnSpecialPort() const override { return IsInSecondSpecialPortRange() || IsInFirstSpecialPortRange(); }
    // Interface type 13: kind 2 on indexes 8..10 and 45..47.
    bool IsInSecondSpecialPortRange() const override;
    // Interface type 13: kind 1 on indexes 27..34.
    bool IsInFirstSpecialPortRange() const override;
    void TakeProbesFrom(Drosk::IInterfaceChannel& other) override;
    bool IsOutputChannel() const override { return m_index >= 41 && m_index <= 44; }
    bool IsAnalogInputPort() const override;
    // In use: it holds a sensor or a probe id (on a digital channel the id
    // of the digital sensor plugged into it).
    bool IsInUse() const { return m_sensor != nullptr || m_probeId != 0; }
    // The channel text came from the datasheet's ChannelQualifier.
    bool HasQualifiedText() const { return m_textFromQualifier; }

    // ---- Texts, with the resources the caller has ----
    QString GetDisplayName(const ZHWResourceInfo& resources) const;
    void SetProbe(int probeId, const ZHWResourceInfo& resources);
    // A channel an interface builds without a datasheet is named by it.
    void SetName(const QString& name) { m_name = name; }
    QString GetLabel() const { return m_label; }
    QString GetChannelText() const { return m_channelText; }
    bool HasChannelText() const { return m_hasChannelText; }
    bool IsPlugDetect() const { return m_plugDetect; }
    // For channels that no datasheet describes (the digital adapter's).
    void SetPlugDetect(bool detect) { m_plugDetect = detect; }
    void SetChannelText(const QString& text) { m_channelText = text; }
    void SetKind(int kind) { m_kind = kind; }
    // Which input of its sensor the channel carries; 0 for the first.
    int GetInputIndex() const { return m_inputIndex; }
    void SetInputIndex(int index) { m_inputIndex = index; }
    void SetOutput(QuarvoOutput* output) { m_output = output; }
    // The probe as a saved set-up had it, stored without an announcement.
    void RestoreProbe(int probeId, const QString& probeName)
    {
        m_probeId = probeId;
        m_name = probeName;
    }

    // ---- Custom timers ----
    // The custom timers with an event on this channel, each listed once;
    // never dereferenced here.
    void AddCustomTimerUser(const Drosk::ICustomTimer* timer);
    void RemoveCustomTimerUser(const Drosk::ICustomTimer* timer);
    int GetCustomTimerUserCount() const { return int(m_customTimerUsers.size()); }

private:
    int InterfaceType() const;
    // The resources the channel was filled with; the process-wide ones for
    // a channel built without a datasheet.
    const ZHWResourceInfo& Resources() const;

    int m_index;
    int m_displayOrder = -1;
    bool m_plugDetect = false;
    bool m_plugged = false;
    bool m_hasChannelText = true;
    bool m_textFromQualifier = false;
    int m_probeId = 0;
    QuarvoSensor* m_sensor = nullptr;
    int m_inputIndex = 0;
    QuarvoOutput* m_output = nullptr;
    QuarvoInterface* m_interface;
    Drosk::IDrosk* m_hardware;
    int m_kind = OtherKind;
    QString m_channelText;
    QString m_name;
    QString m_label;
    QVector<Drosk::IProbe*> m_probes;
    std::vector<const Drosk::ICustomTimer*> m_customTimerUsers;
    const ZHWResourceInfo* m_resources = nullptr;
};

// The first channel holding the sensor; null for a null sensor or none.
QuarvoInterfaceChannel* FindChannelBySensor(const std::vector<QuarvoInterfaceChannel*>& channels,
                                            const QuarvoSensor* sensor);
