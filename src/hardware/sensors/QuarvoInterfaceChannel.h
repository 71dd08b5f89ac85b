#pragma once

#include "hardware/api/IInterfaceChannel.h"
#include "hardware/api/IProbe.h"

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
struct DigitalTimerRecord;
class QuarvoInterface;
class QuarvoOutput;
class QuarvoSensor;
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
    virtual ~QuarvoInterfaceChannel() = default;

    // The interface's loader fills the channel from its Channel element.
    void FillFromDatasheet(const QDomElement& element, bool readDisplayOrder, const ZHWResourceInfo& resources);

    int GetIndex() const override { return m_index; }
    QuarvoInterface* GetInterface() const { return m_interface; }
    QuarvoSensor* GetSensor() const { return m_sensor; }
    // On the digital hub: the record of the timer that serves this channel,
    // with the channel's position in it (which of the timer's inputs sits
    // here) filled in; null on any other interface or without a record.
    const DigitalTimerRecord* GetDigitalRecord(int* position) const;
    Drosk::IInterface* GetChannelInterface() const override;
    Drosk::ISensor* GetChannelSensor() const override;
    int GetChannelType() const override { return m_kind; }
    void SetSensor(QuarvoSensor* sensor) { m_sensor = sensor; }
    // The label and the channel text as the user sees them together.
    QString GetDisplayName(const ZHWResourceInfo& resources) const;
    QString GetName() const { return m_name; }
    // A channel an interface builds without a datasheet is named by it.
    void SetName(const QString& name) { m_name = name; }
    QString GetLabel() const { return m_label; }
    QString GetChannelText() const { return m_channelText; }
    bool HasChannelText() const { return m_hasChannelText; }
    bool HasQualifiedText() const { return m_textFromQualifier; }
    int GetKind() const { return m_kind; }
    int GetDisplayOrder() const { return m_displayOrder; }
    bool IsPlugDetect() const { return m_plugDetect; }
    bool IsPlugged() const { return m_plugged; }
    void SetPlugged(bool plugged) { m_plugged = plugged; }
    // For channels that no datasheet describes (the digital adapter's).
    void SetPlugDetect(bool detect) { m_plugDetect = detect; }
    void SetChannelText(const QString& text) { m_channelText = text; }
    void SetKind(int kind) { m_kind = kind; }
    // Which input of its sensor the channel carries; 0 for the first.
    int GetInputIndex() const { return m_inputIndex; }
    void SetInputIndex(int index) { m_inputIndex = index; }
    // The interface's IsChannelConnected for this channel; false without an
    // interface.
    bool IsConnected() const;

    // ---- Asked of the interface for this channel; without an interface:
    // false, no change, null, -1 ----
    // Appends the ids and names of the sensors a user may choose here.
    bool GetSelectableSensors(QVector<int>& ids, QStringList& names, bool flag) const;
    Drosk::ISensor* AddSensorById(int sensorId);
    // The first argument is not the interface's to know.
    bool CanSetPortValue(int ignored, int a, int b) const;
    int GetPortValue() const;
    bool SetPortValue(int value);

    // ---- Output ----
    // Not owned: the interface owns the outputs of its channels.
    QuarvoOutput* GetOutput() const { return m_output; }
    void SetOutput(QuarvoOutput* output) { m_output = output; }
    // Announces the output as attached, then switches it on; false without
    // an output.
    bool EnableOutput();
    // Switches the output off, then announces it as detached; false without
    // an output.
    bool DisableOutput();

    // ---- Probes ----
    int GetProbeId() const { return m_probeId; }
    // The probe as a saved set-up had it, stored without an announcement.
    void RestoreProbe(int probeId, const QString& probeName)
    {
        m_probeId = probeId;
        m_name = probeName;
    }
    // A new id names the channel after the probe's sensor and raises
    // ProbeChanged; 0 clears the name.
    void SetProbe(int probeId, const ZHWResourceInfo& resources);
    // Appends the probe unless it is listed; true.
    bool AddProbe(Drosk::IProbe* probe);
    const QVector<Drosk::IProbe*>& GetProbes() const { return m_probes; }
    // Removes its first occurrence; false when it was not listed.
    bool RemoveProbe(Drosk::IProbe* probe);
    void ClearProbes() { m_probes.clear(); }
    bool HasProbes() const { return !m_probes.isEmpty(); }
    // The other channel's probe id and probe objects move here; each moved
    // object raises ChannelSwapped.
    void TakeProbesFrom(QuarvoInterfaceChannel& other, const ZHWResourceInfo& resources);

    // ---- Custom timers ----
    // The custom timers with an event on this channel, each listed once;
    // never dereferenced here.
    void AddCustomTimerUser(const Drosk::ICustomTimer* timer);
    void RemoveCustomTimerUser(const Drosk::ICustomTimer* timer);
    int GetCustomTimerUserCount() const { return int(m_customTimerUsers.size()); }

    // ---- Ports ----
    bool IsOnSpecialPort() const { return IsInSecondSpecialPortRange() || IsInFirstSpecialPortRange(); }
    // Interface type 13: kind 2 on indexes 8..10 and 45..47.
    bool IsInSecondSpecialPortRange() const;
    // Interface type 13: kind 1 on indexes 27..34.
    bool IsInFirstSpecialPortRange() const;
    bool IsOutputChannel() const { return m_index >= 41 && m_index <= 44; }
    bool IsAnalogInputPort() const;

private:
    int InterfaceType() const;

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
};

// The first channel holding the sensor; null for a null sensor or none.
QuarvoInterfaceChannel* FindChannelBySensor(const std::vector<QuarvoInterfaceChannel*>& channels,
                                            const QuarvoSensor* sensor);
