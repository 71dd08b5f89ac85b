// The controller's element of a saved workbook: the current run, the
// monitor run's name and every settings set; and a peek at a saved element
// for the active set's recording mode.
#include "experiment/ZExperimentControl.h"

#include "experiment/IExperimentSettings.h"

#include <QtXml/QDomDocument>

using namespace ExperimentControls;

namespace {

// Writes the controller's state under a caller's XML element and reads it back, with both
// directions sharing the names declared here. Saving writes one run element, then a collection in
// which each settings set fills its own element. Loading drops the present sets, selects the run,
// then rebuilds the sets and the active id, all between a started and a complete event. A separate
// reader takes a recording mode straight from the XML and touches no controller state.
const QString RunsElement = QStringLiteral("Runs");
const QString CurrentRunIdAttribute = QStringLiteral("CurrentRunId");
const QString MonitorRunNameAttribute = QStringLiteral("MonitorRunName");
const QString SettingsCollectionElement = QStringLiteral("ExperimentSettingsCollection");
const QString ActiveSettingsIdAttribute = QStringLiteral("ActiveSettingsId");
const QString SettingsElement = QStringLiteral("ExperimentSettings");
const QString SettingsIdAttribute = QStringLiteral("SettingsId");
const QString RecordingModeElement = QStringLiteral("RecordingMode");
const QString ValueAttribute = QStringLiteral("Value");

// Numbers are saved as unsigned 32-bit decimals (run -4 as 4294967292) and
// read back to the same int; a text that is no number reads as 0.
QString UnsignedText(int value)
{
    return QString::number(static_cast<quint32>(value));
}

int FromUnsignedText(const QString& text)
{
    // A minus sign or a value past 32 bits fails the conversion: "-4" and "4294967296" both give
    // 0, while "4294967292" wraps back to -4.
    bool converted = false;
    const quint32 number = text.toUInt(&converted);
    return converted ? static_cast<int>(number) : 0;
}

// The recording mode a saved "Value" names: the six names, else the text
// as an unsigned decimal (0 when it is none).
int SavedRecordingMode(const QString& text)
{
    static const QStringList names = {QStringLiteral("None"),        QStringLiteral("Continuous"),
                                      QStringLiteral("Manual"),      QStringLiteral("FastMonitor"),
                                      QStringLiteral("PreStart"),    QStringLiteral("CreateEmptyRun")};
    // The position in the list is the mode number, so the order of the names is part of the saved
    // format: "Manual" gives 2. The match is case-sensitive, so "manual" goes on to the number
    // path and ends as 0.
    const int named = names.indexOf(text);
    return named >= 0 ? named : FromUnsignedText(text);
}

// The first child element, then each following sibling named
// "ExperimentSettings".
template <class Visit>
void ForEachSavedSettings(const QDomElement& collection, const Visit& visit)
{
    for (QDomElement element = collection.firstChildElement(); !element.isNull();
         element = element.nextSiblingElement(SettingsElement))
        visit(element);
}

}  // namespace

void ZExperimentControl::SaveToXml(QDomElement& element) const
{
    QDomDocument document = element.ownerDocument();
    QDomElement runs = document.createElement(RunsElement);
    runs.setAttribute(CurrentRunIdAttribute, UnsignedText(GetCurrentRunId().GetNumber()));
    runs.setAttribute(MonitorRunNameAttribute, m_monitorRunName);
    element.appendChild(runs);
    // The run element is written even without settings sets; the collection is then left out, and
    // LoadFromXml adds no sets.
    if (m_settings.empty())
        return;
    QDomElement collection = document.createElement(SettingsCollectionElement);
    collection.setAttribute(ActiveSettingsIdAttribute, UnsignedText(m_activeSettingsId));
    for (const auto& [id, settings] : m_settings) {
        QDomElement saved = document.createElement(SettingsElement);
        saved.setAttribute(SettingsIdAttribute, UnsignedText(id));
        settings->SaveToXml(saved);
        collection.appendChild(saved);
    }
    element.appendChild(collection);
}

bool ZExperimentControl::LoadFromXml(const QDomElement& element)
{
    ZEventArgs started;
    FileOpenStarted.Raise(*this, started);
    // Unsubscribing walks the entries, so it has to come before the clear.
    for (auto& entry : m_settings)
        SetSettingsSubscribed(*entry.second, false, true);
    m_settings.clear();
    m_removedSettings.clear();

    const QDomElement runs = element.firstChildElement(RunsElement);
    const QString currentRunText = runs.attribute(CurrentRunIdAttribute);
    int currentRun = 0;
    if (!runs.isNull() && !currentRunText.isEmpty()) {
        currentRun = FromUnsignedText(currentRunText);
    } else {
        // Without a saved id the first live run is taken: runs 3 and 5 give 3, no runs give 0.
        const QList<int> live = GetRunNumbers();
        currentRun = live.isEmpty() ? 0 : live.first();
    }
    const QString monitorName = runs.attribute(MonitorRunNameAttribute);
    if (!runs.isNull() && !monitorName.isEmpty())
        m_monitorRunName = monitorName;
    SetSelectedRun(ZNumberedObjectID(RunNamespaceName, currentRun));

    const QDomElement collection = element.firstChildElement(SettingsCollectionElement);
    if (!collection.isNull()) {
        ForEachSavedSettings(collection, [this](const QDomElement& saved) {
            IExperimentSettings* settings =
                AddExperimentSettings(FromUnsignedText(saved.attribute(SettingsIdAttribute)), false);
            // A set that could not be added is skipped, and the ones after it still load.
            if (settings != nullptr)
                settings->LoadFromXml(saved);
        });
        // Handled after the sets are added, because the fallback takes the first entry of
        // m_settings.
        const QString activeText = collection.attribute(ActiveSettingsIdAttribute);
        if (!activeText.isEmpty())
            m_activeSettingsId = FromUnsignedText(activeText);
        else
            m_activeSettingsId = m_settings.empty() ? 0 : m_settings.begin()->first;
    }
    ZEventArgs complete;
    FileOpenComplete.Raise(*this, complete);
    return true;
}

int ZExperimentControl::GetRecordingModeFromXml(const QDomNode& node)
{
    const QDomElement collection = node.firstChildElement(SettingsCollectionElement);
    if (collection.isNull())
        return RecordingModeContinuous;
    // Compared as the texts are written, not as numbers.
    const QString activeText = collection.attribute(ActiveSettingsIdAttribute);
    int lastMode = RecordingModeContinuous;
    int matched = -1;
    ForEachSavedSettings(collection, [&](const QDomElement& saved) {
        const QDomElement mode = saved.firstChildElement(RecordingModeElement);
        // Returning leaves only this one visit, not the walk, so the matched test keeps later sets
        // from overwriting the answer.
        if (matched >= 0 || mode.isNull())
            return;
        // The latest mode seen is the fallback until the active set turns up. With active id "2",
        // set "1" Manual and set "2" Continuous, lastMode goes to 2, then 1, and matched becomes
        // 1. If no id is equal, the last set that has a mode decides.
        lastMode = SavedRecordingMode(mode.attribute(ValueAttribute));
        if (saved.attribute(SettingsIdAttribute) == activeText)
            matched = lastMode;
    });
    return matched >= 0 ? matched : lastMode;
}
