// The interface's element in the hardware settings of a workbook.

#include "hardware/sensors/QuarvoInterface.h"

#include "core/support/XmlAttributes.h"
#include "data/values/ZRestoredSensorList.h"
#include "hardware/api/IDrosk.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "hardware/sensors/interfaces/IInterfaceHost.h"

#include <QtXml/QDomDocument>

namespace {

const QString SettingsChannelTag = QStringLiteral("Channel");
const QString SettingsSensorTag = QStringLiteral("Sensor");
const QString SettingsOutputTag = QStringLiteral("Output");
const QString SettingsIndexAttribute = QStringLiteral("Index");
const QString SettingsProbeIdAttribute = QStringLiteral("ProbeID");
const QString SettingsProbeNameAttribute = QStringLiteral("ProbeName");
const QString SettingsDuplicateAttribute = QStringLiteral("DuplicateSensorIndex");

// A saved integer; the fallback when absent or not a number.
int SavedSettingsInt(const QDomElement& element, const QString& name, int fallback)
{
    int value = fallback;
    ReadIntAttribute(element, name, value);
    return value;
}

}  // namespace

bool QuarvoInterface::SaveSettings(QDomElement& element)
{
    // LoadIdentity reads back only EUID and SubType, so Type is in the element for whoever picks
    // the interface to load, not for this class's own loader.
    WriteIntAttribute(element, QStringLiteral("Type"), m_type);
    WriteIntAttribute(element, QStringLiteral("SubType"), m_subType);
    element.setAttribute(QStringLiteral("EUID"), m_uuid.toString());
    for (int i = 0; i < int(m_channels.size()); ++i) {
        // Empty slots write nothing, and each element carries its own index, so gaps survive a
        // reload: with slots 0 and 2 filled, the two elements hold Index 0 and 2.
        if (!m_channels[i])
            continue;
        QDomElement channel = element.ownerDocument().createElement(SettingsChannelTag);
        SaveChannelElement(i, channel);
        element.appendChild(channel);
    }
    return true;
}

void QuarvoInterface::SaveChannelElement(int channelIndex, QDomElement& element)
{
    const QuarvoInterfaceChannel* channel = GetChannel(channelIndex);
    if (!channel)
        return;
    WriteIntAttribute(element, SettingsIndexAttribute, channelIndex);
    // A probe id of 0 stands for no probe. The name is saved only beside an id, and the loader
    // reads a missing pair as 0 and an empty name.
    if (channel->GetProbeId() != 0) {
        WriteIntAttribute(element, SettingsProbeIdAttribute, channel->GetProbeId());
        if (!channel->GetName().isEmpty())
            element.setAttribute(SettingsProbeNameAttribute, channel->GetName());
    }
    const IInterfaceHost* host = Host();
    // A placeholder sensor is left out only while the host has its workbook save flag set. Without
    // a host it is saved like any other.
    if (const QuarvoSensor* sensor = channel->GetSensor();
        sensor && !(host && host->IsWorkbookSaveFlagSet() && IsPlaceholderSensor(*sensor))) {
        // One sensor can span several channels, but its settings are written once, on the lowest
        // of them. A sensor on channels 1 and 2 gives channel 1 the Sensor element and channel 2
        // DuplicateSensorIndex="1"; LoadChannelElement uses that number to rebuild the span.
        int earlier = -1;
        for (int j = 0; j < channelIndex && earlier < 0; ++j) {
            if (m_channels[j] && m_channels[j]->GetSensor() == sensor)
                earlier = j;
        }
        if (earlier < 0) {
            QDomElement sensorElement = AppendChildElement(element, SettingsSensorTag);
            sensor->SaveSettings(sensorElement);
        } else {
            WriteIntAttribute(element, SettingsDuplicateAttribute, earlier);
        }
    }
    if (const QuarvoOutput* output = channel->GetOutput()) {
        QDomElement outputElement = AppendChildElement(element, SettingsOutputTag);
        output->SaveSettings(outputElement);
    }
    SaveChannelSettings(channelIndex, element);
}

void QuarvoInterface::LoadIdentity(const QDomElement& element)
{
    m_uuid = QUuid(element.attribute(QStringLiteral("EUID")));
    // An absent SubType keeps the value the interface already has, while the EUID above is
    // replaced in either case.
    if (element.hasAttribute(QStringLiteral("SubType")))
        m_subType = element.attribute(QStringLiteral("SubType")).toInt();
}

bool QuarvoInterface::LoadSettings(const QDomElement& element)
{
    LoadIdentity(element);
    // Elements are taken in document order, which SaveSettings makes ascending. That order matters
    // for added output channels, since each can only be appended directly behind the last existing
    // one.
    for (QDomElement channel = element.firstChildElement(SettingsChannelTag); !channel.isNull();
         channel = channel.nextSiblingElement(SettingsChannelTag))
        LoadChannelElement(element, channel);
    return true;
}

void QuarvoInterface::LoadEmptyChannels(const QDomElement& element)
{
    for (QDomElement channel = element.firstChildElement(SettingsChannelTag); !channel.isNull();
         channel = channel.nextSiblingElement(SettingsChannelTag)) {
        // The test runs afresh for each element, because loading an earlier one may have placed
        // its sensor on this channel too. An index that resolves to no channel is skipped, so this
        // path does not append output channels.
        const QuarvoInterfaceChannel* held = GetChannel(SavedSettingsInt(channel, SettingsIndexAttribute, -1));
        if (held != nullptr && held->GetSensor() == nullptr)
            LoadChannelElement(element, channel);
    }
}

void QuarvoInterface::LoadChannelElement(const QDomElement& interfaceElement, const QDomElement& channelElement)
{
    const int index = SavedSettingsInt(channelElement, SettingsIndexAttribute, -1);
    const QDomElement outputElement = channelElement.firstChildElement(SettingsOutputTag);
    bool createdHere = false;
    // An output channel is created only when the saved index is the next free one. With channels 0
    // to 3 present, Index 4 can add a channel and Index 5 cannot; an output id of 0 adds nothing
    // either.
    if (index == int(m_channels.size()) && CanAddOutputChannels() && !outputElement.isNull()) {
        if (const int outputType = SavedSettingsInt(outputElement, QStringLiteral("ID"), 0))
            createdHere = AddOutputChannel(outputType);
    }
    // The lookup has to follow the possible append, or a channel just created would not be found
    // and its element would be dropped.
    QuarvoInterfaceChannel* channel = GetChannel(index);
    if (!channel)
        return;
    channel->RestoreProbe(SavedSettingsInt(channelElement, SettingsProbeIdAttribute, 0),
                          channelElement.attribute(SettingsProbeNameAttribute));

    const QDomElement sensorElement = channelElement.firstChildElement(SettingsSensorTag);
    const int sensorId = SavedSettingsInt(sensorElement, QStringLiteral("ID"), 0);
    // An id that names no sensor would only clear the channels it spans.
    if (!sensorElement.isNull() && sensorId > 0 && !channel->GetSensor()) {
        // PlaceSensor needs the whole span at once, so the owning channel comes first and the
        // elements that name it as their duplicate are gathered behind it. For owner 1, an element
        // with Index 2 and DuplicateSensorIndex 1 gives the list {1, 2}.
        QVector<Drosk::IInterfaceChannel*> spanned{channel};
        for (QDomElement other = interfaceElement.firstChildElement(SettingsChannelTag); !other.isNull();
             other = other.nextSiblingElement(SettingsChannelTag)) {
            if (SavedSettingsInt(other, SettingsDuplicateAttribute, -1) != index)
                continue;
            QuarvoInterfaceChannel* further = GetChannel(SavedSettingsInt(other, SettingsIndexAttribute, -1));
            // Two elements with the same index must not put a channel into the span twice.
            if (!further || spanned.contains(further))
                continue;
            // Only the probe id is needed before placing, so the channel keeps its present name.
            // LoadSettings takes the saved name when it reaches that channel's own element.
            further->RestoreProbe(SavedSettingsInt(other, SettingsProbeIdAttribute, 0), further->GetName());
            spanned.append(further);
        }
        bool takenBack = false;
        const QUuid savedUuid(sensorElement.attribute(QStringLiteral("EUID")));
        if (QuarvoSensor* sensor = PlaceSensor(spanned, sensorId, true, savedUuid, takenBack)) {
            // A sensor taken back comes as it went, its columns bound to its
            // measurements.
            if (!takenBack)
                sensor->LoadSettings(sensorElement);
            // The name is read after LoadSettings, so a name restored there is the one that gets
            // listed.
            const QString name = sensor->GetName();
            ZRestoredSensorList::Instance().Add(name);
            IInterfaceHost* host = Host();
            if (host && !takenBack)
                host->RaiseSensorAdded(sensor);
        }
    }
    if (QuarvoOutput* output = channel->GetOutput(); output && !outputElement.isNull()) {
        // Settings go in before OutputAttached is raised, so handlers see the output as it was
        // saved. The event is raised only for a channel appended above; an output that was already
        // there is just reconfigured.
        output->LoadSettings(outputElement);
        if (createdHere && m_hardware) {
            Drosk::OutputChangedEventArgs args(this, true);
            m_hardware->OutputAttached.Raise(*output, args);
        }
    }
    LoadChannelSettings(index, channelElement);
}
