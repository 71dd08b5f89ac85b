#include "experiment/conditions/ZStartStopCondition.h"

#include <QtCore/QString>

namespace {
const QString UseHardwareTriggeringAttribute = QStringLiteral("UseHardwareTriggering");
}

void ZStartStopCondition::SetActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    RaiseChanged();
}

bool ZStartStopCondition::SetUseHardwareTriggering(bool use)
{
    m_useHardwareTriggering = use;
    return true;
}

void ZStartStopCondition::Disarm()
{
    if (!m_active)
        return;
    SetActive(false);
}

void ZStartStopCondition::CopyFrom(const ZStartStopCondition& other)
{
    m_active = other.m_active;
    m_useHardwareTriggering = other.m_useHardwareTriggering;
}

void ZStartStopCondition::SaveToXml(QDomElement& element) const
{
    element.setAttribute(UseHardwareTriggeringAttribute, m_useHardwareTriggering ? 1 : 0);
}

bool ZStartStopCondition::LoadFromXml(const QDomElement& element)
{
    if (element.isNull())
        return false;
    bool converted = false;
    const int value = element.attribute(UseHardwareTriggeringAttribute).toInt(&converted);
    if (converted)
        m_useHardwareTriggering = value != 0;
    return true;
}

void ZStartStopCondition::RaiseChanged()
{
    Conditions::ZConditionEventArgs args;
    Changed.Raise(*this, args);
}
