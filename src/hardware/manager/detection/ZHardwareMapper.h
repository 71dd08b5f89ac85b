#pragma once

#include <QtCore/QMap>
#include <QtCore/QUuid>

namespace Drosk {
class IInterface;
class IOutput;
}  // namespace Drosk

// Which saved identifier was matched to which live object during one match.
// The saved sensors are compared only through their ids, never mapped, so
// the mapper keeps interfaces and outputs.
class ZHardwareMapper {
public:
    virtual ~ZHardwareMapper() = default;

    void MapInterface(const QUuid& id, Drosk::IInterface* interface)
    {
        m_interfaces.insert(id, interface);
        SetStatus(id, 0);
    }
    void MapOutput(const QUuid& id, Drosk::IOutput* output)
    {
        m_outputs.insert(id, output);
        SetStatus(id, 0);
    }
    void SetStatus(const QUuid& id, int status) { m_status.insert(id, quint8(status)); }

    Drosk::IInterface* FindInterface(const QUuid& id) const { return m_interfaces.value(id, nullptr); }

private:
    QMap<QUuid, Drosk::IInterface*> m_interfaces;
    QMap<QUuid, Drosk::IOutput*> m_outputs;
    QMap<QUuid, quint8> m_status;
};
