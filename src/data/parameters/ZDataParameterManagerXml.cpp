#include "data/parameters/ZDataParameterManager.h"

#include "core/support/XmlAttributes.h"
#include "data/parameters/ParameterCodes.h"
#include "data/values/FixedIdentifiers.h"

#include <utility>

namespace {
const QString kRunGroupTag = QStringLiteral("RunParameterGroup");
const QString kTrialGroupTag = QStringLiteral("TrialParameterGroup");
const QString kParameterListTag = QStringLiteral("DataParameterList");
const QString kParameterListEntryTag = QStringLiteral("DataParameterID");

// The number parameters' attributes in workbooks written before the display
// order was saved.
constexpr int kLegacyNumberAttributes = 0x500;
}  // namespace

void ZDataParameterManager::SaveToXml(QDomElement& element) const
{
    if (m_runGroup) {
        QDomElement group = AppendChildElement(element, kRunGroupTag);
        m_runGroup->SaveToXml(group);
    }
    if (m_trialGroup) {
        QDomElement group = AppendChildElement(element, kTrialGroupTag);
        m_trialGroup->SaveTrialGroupToXml(group);
    }
    if (!m_runGroup && !m_trialGroup)
        return;
    QDomElement list = AppendChildElement(element, kParameterListTag);
    for (int i = m_builtInCount; i < m_parameterOrder.size(); ++i) {
        const QUuid& id = m_parameterOrder.at(i);
        if (GroupDefining(id) == nullptr)
            continue;
        AppendChildElement(list, kParameterListEntryTag).setAttribute(kIDAttribute, id.toString());
    }
}

bool ZDataParameterManager::LoadFromXml(const QDomElement& element)
{
    if (m_runGroup)
        m_runGroup->LoadFromXml(element.firstChildElement(kRunGroupTag));
    if (m_trialGroup) {
        const QDomElement trials = element.firstChildElement(kTrialGroupTag);
        if (!trials.isNull()) {
            m_trialGroup->DeleteAllRows();
            m_trialGroup->LoadTrialGroupFromXml(trials);
        } else if (m_runGroup) {
            // Runs keep the trial and comment they were loaded with; only
            // runs without a trial join the first one.
            const QList<QUuid> trialIDs = m_trialGroup->RowIDs();
            const QVariant firstTrial = trialIDs.isEmpty() ? QVariant() : QVariant(trialIDs.first());
            m_runGroup->AddParameter(TrialIDParameterID, GetReservedParameterName(TrialIDParameterID),
                                     ParameterDefinition::NoParameterColumn, false, QVariant());
            m_runGroup->FillMissingValues(TrialIDParameterID, firstTrial);
            m_runGroup->AddParameter(RunCommentParameterID, GetReservedParameterName(RunCommentParameterID), 0,
                                     false, QVariant());
        }
    }
    const QDomElement list = element.firstChildElement(kParameterListTag);
    if (!list.isNull()) {
        for (QDomElement entry = list.firstChildElement(kParameterListEntryTag); !entry.isNull();
             entry = entry.nextSiblingElement(kParameterListEntryTag)) {
            // A repeated entry would show its parameter twice.
            AppendToParameterOrder(QUuid(entry.attribute(kIDAttribute)));
        }
    } else {
        QList<QUuid> userIDs;
        if (m_runGroup)
            m_runGroup->GetUserParameterIDs(userIDs);
        if (m_trialGroup)
            m_trialGroup->GetUserParameterIDs(userIDs);
        for (const QUuid& id : std::as_const(userIDs))
            AppendToParameterOrder(id);
        const std::pair<ZParameterGroup*, QUuid> numbers[] = {{m_runGroup.get(), RunNumberParameterID},
                                                              {m_trialGroup.get(), TrialNumberParameterID}};
        // Built-in again, they take their reserved names back: a name read
        // under the user's flag would otherwise be saved and lost on the
        // next open, which reads a built-in's name from the reserved ones.
        for (const auto& [group, id] : numbers) {
            if (ParameterDefinition* definition = group != nullptr ? group->Definition(id) : nullptr) {
                definition->attributes = kLegacyNumberAttributes;
                definition->name = GetReservedParameterName(id);
            }
        }
    }
    RebuildTrialRunMap();
    return true;
}
