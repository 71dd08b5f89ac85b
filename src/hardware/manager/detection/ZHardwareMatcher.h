#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVector>

#include "hardware/manager/detection/ZHardwareMapper.h"

class QuarvoHardware;
class QuarvoInterface;

namespace Drosk {
class IInterface;
class IOutput;
}  // namespace Drosk

// Decides which registered, disconnected interface a wireless device that
// just connected is: the one restored with its sensors from a saved file, or
// the one that lost its link a moment ago. The caller describes the expected
// hardware (one saved interface with its sensor ids and outputs, and for a
// cart its link and accessory), calls Match once and drops the matcher. When
// more than one candidate could be the device the user is asked through the
// manager's InterfaceMatchQuery.
class ZHardwareMatcher {
public:
    enum Result { NothingFound = 0, Matched = 1, ChosenByUser = 6, Refused = 7 };

    // The manager whose interfaces are the candidates; without one nothing
    // is ever found.
    explicit ZHardwareMatcher(bool mode, QuarvoHardware* hardware);
    virtual ~ZHardwareMatcher() = default;

    // Replaces any saved interface of that id.
    bool AddSavedInterface(const QUuid& id, int type, int subtype);
    // False without that saved interface, or when it already has the sensor.
    bool AddSavedSensor(const QUuid& interfaceId, const QUuid& sensorId, int sensorTypeId, int channelIndex);
    void AddSavedOutput(const QUuid& interfaceId, const QUuid& outputId, int outputType, int channelIndex);
    bool AddSavedLink(const QUuid& id, int type, int subtype, int accessoryType);

    // Results 1 (everything matched), 6 (chosen through the query), 7 (the
    // query was refused) or 0 (nothing found); out, when given, the matched
    // interface or null.
    int Match(const QString& deviceName, Drosk::IInterface** out);

private:
    struct SensorRecord {
        QUuid id;
        int sensorId = 0;
        int channelIndex = 0;
    };
    struct OutputRecord {
        QUuid id;
        int outputType = 0;
        int channelIndex = 0;
        Drosk::IOutput* match = nullptr;
    };
    struct InterfaceRecord {
        QUuid id;
        int type = 0;
        int subtype = 0;
        QVector<SensorRecord> sensors;
        QVector<OutputRecord> outputs;
        QVector<int> channelIds;
        Drosk::IInterface* match = nullptr;
    };
    struct LinkRecord {
        QUuid id;
        int type = 0;
        int subtype = 0;
        int accessoryType = 0;
    };

    // Each candidate's sensor channels by position, as the first
    // candidate's sensor channels give the table its length.
    void BuildChannelIdTable(InterfaceRecord& record, const QuarvoInterface& firstCandidate) const;
    int MatchAll(QVector<QuarvoInterface*>& candidates, ZHardwareMapper& mapper);
    int MatchLinks(QVector<QuarvoInterface*>& candidates, ZHardwareMapper& mapper);
    bool OutputsAgree(InterfaceRecord& record, const QuarvoInterface& candidate) const;
    static bool ChannelsAgree(const InterfaceRecord& record, const QuarvoInterface& candidate);
    static bool NoSensorChannelDisagrees(const InterfaceRecord& record, const QuarvoInterface& candidate);
    static void MapInterface(const InterfaceRecord& record, ZHardwareMapper& mapper);
    void Prune(QVector<QuarvoInterface*>& candidates) const;
    int AskUser(int type, int subtype, const QString& deviceName,
                const QVector<QuarvoInterface*>& candidates, Drosk::IInterface** out) const;

    QuarvoHardware* m_hardware;
    bool m_mode;
    QMap<QUuid, InterfaceRecord> m_interfaces;
    QMap<QUuid, LinkRecord> m_links;
    // The link matched last, whose accessory a saved interface of its id
    // expects once the link itself is gone.
    QUuid m_lastLinkId;
    int m_lastLinkAccessory = 0;
    bool m_linkMatched = false;
};

// The matcher the connections over the USB wireless link and the wireless
// interface matcher construct.
class ZBLEHardwareMatcher final : public ZHardwareMatcher {
public:
    explicit ZBLEHardwareMatcher(bool mode);
    ZBLEHardwareMatcher(bool mode, QuarvoHardware* hardware) : ZHardwareMatcher(mode, hardware) {}
};
