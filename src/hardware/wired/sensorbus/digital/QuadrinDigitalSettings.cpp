/*
 * Turns the adapters' XML settings into m_records and back, and names the channels after the
 * timers in those records. Loading first appends the channels that the saved indexes call for,
 * then gives each accepted Adapter element the next run of channels, and only then passes the
 * element to the base class. Saving writes one Adapter element per record in list order, and that
 * order fixes the channel positions on the next load.
 */
#include "hardware/wired/sensorbus/digital/QuadrinDigitalInterface.h"

#include <QtCore/QDebug>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include "hardware/api/IDrosk.h"
#include "hardware/manager/ZHWResourceInfo.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"

namespace {

const QString kDigitalAdapterTag = QStringLiteral("Adapter");
const QString kDigitalChannelTag = QStringLiteral("Channel");

int ReadDigitalSettingsInt(const QDomElement& element, const QString& name, int fallback)
{
    bool ok = false;
    // toInt clears ok for a missing attribute as well as for text that is no integer, so both end
    // in the fallback.
    const int value = element.attribute(name).toInt(&ok);
    return ok ? value : fallback;
}

}  // namespace

bool QuadrinDigitalInterface::LoadSettings(const QDomElement& element)
{
    m_records.clear();
    for (QDomElement channel = element.firstChildElement(kDigitalChannelTag); !channel.isNull();
         channel = channel.nextSiblingElement(kDigitalChannelTag)) {
        const int index = ReadDigitalSettingsInt(channel, QStringLiteral("Index"), -1);
        // A saved set-up must not grow the adapter past what it can hold.
        if (index >= kMaxDigitalChannels) {
            qDebug().noquote() << QStringLiteral("QuadrinDigitalInterface::LoadSettings: channel index %1 ignored")
                                      .arg(index);
            continue;
        }
        // Indexes may come with gaps or out of order: with 2 channels present, index 5 appends 5 +
        // 1 - 2 = 4, and a later index 3 appends none. A missing index reads as -1 and appends
        // none either.
        if (index >= int(GetChannelList().size()))
            AppendDigitalChannels(index + 1 - int(GetChannelList().size()));
    }
    int first = 0;
    for (QDomElement adapter = element.firstChildElement(kDigitalAdapterTag); !adapter.isNull();
         adapter = adapter.nextSiblingElement(kDigitalAdapterTag)) {
        int size = ReadDigitalSettingsInt(adapter, QStringLiteral("Size"), 0);
        // A missing, unreadable or zero size counts as a two-input adapter.
        if (size == 0)
            size = 2;
        if (size != 2 && size != 4) {
            qDebug().noquote() << QStringLiteral("QuadrinDigitalInterface::LoadSettings: adapter size %1 ignored")
                                      .arg(size);
            continue;
        }
        if (first + size > kMaxDigitalChannels) {
            qDebug().noquote() << QStringLiteral("QuadrinDigitalInterface::LoadSettings: adapters beyond %1 channels ignored")
                                      .arg(kMaxDigitalChannels);
            break;
        }
        DigitalTimerRecord record;
        // An adapter whose timer cannot be found still gets its record, so the adapters after it
        // keep their channel positions.
        if (Drosk::IDrosk* hardware = Hardware()) {
            const QUuid id(adapter.attribute(QStringLiteral("EUID")));
            if (!id.isNull())
                record.timer = dynamic_cast<QuarvoSensor*>(hardware->FindSensorByUuid(id));
        }
        record.firstDigitalChannel = first;
        record.inputs.resize(std::size_t(size));
        m_records.push_back(std::move(record));
        first += size;
    }
    QuarvoInterface::LoadSettings(element);
    const int channels = int(GetChannelList().size());
    // With no adapter accepted, the channels are paired without timers: 5 channels give records at
    // 0 and 2, and channel 4 stays outside any record.
    if (m_records.empty() && channels >= 2) {
        for (int pair = 0; pair + 1 < channels; pair += 2) {
            DigitalTimerRecord record;
            record.firstDigitalChannel = pair;
            record.inputs.resize(2);
            m_records.push_back(std::move(record));
        }
    }
    return true;
}

bool QuadrinDigitalInterface::SaveSettings(QDomElement& element)
{
    QuarvoInterface::SaveSettings(element);
    QDomDocument document = element.ownerDocument();
    for (const DigitalTimerRecord& record : m_records) {
        QDomElement adapter = document.createElement(kDigitalAdapterTag);
        if (record.timer)
            adapter.setAttribute(QStringLiteral("EUID"), record.timer->GetUuid().toString());
        adapter.setAttribute(QStringLiteral("Index"), record.firstDigitalChannel);
        adapter.setAttribute(QStringLiteral("Size"), record.InputCount());
        element.appendChild(adapter);
    }
    return true;
}

void QuadrinDigitalInterface::UpdateChannelNames()
{
    const ZHWResourceInfo& resources = ZHWResourceInfo::Instance();
    QString pattern = resources.TranslateInterfaceString(QStringLiteral("DAPortJoin"));
    // Without the application's text the timer name and the input number.
    if (!pattern.contains(QLatin1String("%1")))
        pattern = QStringLiteral("%1 %2");
    for (const DigitalTimerRecord& record : m_records) {
        // The loop below uses ChannelAt's result without a null test, so this check has to come
        // first. It also ends the naming for the records that follow.
        if (!HasAllChannels(record))
            break;
        const QString timerName = record.timer ? record.timer->GetName() : QString();
        for (int k = 0; k < record.InputCount(); ++k) {
            QuarvoInterfaceChannel* channel = ChannelAt(record.firstDigitalChannel + k);
            // The two-argument arg fills both places in one pass, so a "%2" inside a timer name
            // stays as it is. With the fallback pattern, timer "Gate" and k = 0 give "Gate 1".
            const QString name = QString(pattern).arg(timerName, QString::number(k + 1));
            channel->SetName(name);
            const QString probe = channel->GetProbeId() != 0 ? resources.GetSensorName(channel->GetProbeId()) : QString();
            channel->SetChannelText(probe.isEmpty() ? name : name + QStringLiteral(" ") + probe);
        }
    }
}
