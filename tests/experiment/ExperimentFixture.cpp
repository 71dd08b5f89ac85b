/*
 * Puts the process-wide experiment objects in place for a test and takes them down again, and
 * gives tests short ways to reach a state, add a settings set or load one from XML text. A test
 * class derives from the fixture and works through its control pointer, which stays valid until
 * the fixture is destroyed.
 */
#include "experiment/ExperimentFixture.h"

#include "data/parameters/ZDataParameterManager.h"
#include "experiment/ExperimentRepository.h"
#include "platform/power/ExecutionState.h"

#include <QtXml/QDomDocument>

namespace ExperimentTestSupport {

ExperimentFixture::ExperimentFixture()
{
    ZNumberedObjectID::ResetRegistries();
    Platform::ResetRecordedExecutionState();
    ExperimentControls::InstallRepository(nullptr, &runControl);
    ZDataParameterManager::CreateCurrent();
    auto scripted = std::make_unique<ScriptedControl>();
    // Taken before the move, as the unique_ptr is empty afterwards. The pointer does not own the
    // controller.
    control = scripted.get();
    ZExperimentControl::InstallInstance(std::move(scripted));
    control->Initialize();
}

ExperimentFixture::~ExperimentFixture()
{
    // The controller goes first, while the run control and the parameter manager are still in
    // place.
    ZExperimentControl::DeleteInstance();
    ZExperimentSettings::DeleteDefaultExperimentSettings();
    ExperimentControls::InstallRepository(nullptr, nullptr);
    ZDataParameterManager::DestroyCurrent();
    ZNumberedObjectID::ResetRegistries();
}

void ExperimentFixture::EnterState(int state)
{
    // Waiting for a trigger is what a recording start reaches when it waits.
    if (state == ExperimentControls::WaitingForTrigger)
        control->recording.state = ExperimentControls::WaitingForTrigger;
    // The waiting state is not asked for by name: the request is for Recording, and the script
    // then answers with the waiting state.
    const int target = state == ExperimentControls::WaitingForTrigger ? ExperimentControls::Recording : state;
    if (state != ExperimentControls::Idle) {
        ASSERT_TRUE(control->ChangeState(target));
    }
    ASSERT_EQ(control->GetState(), state);
}

void ExperimentFixture::LeaveState()
{
    control->Stop();
    // Undoes the script change of EnterState, so a later recording start reaches Recording again.
    control->recording.state = ExperimentControls::Recording;
}

ZExperimentSettings& ExperimentFixture::AddActiveSettings(int id)
{
    // The id must be new: a duplicate would give back the shared default set.
    auto* settings = static_cast<ZExperimentSettings*>(control->AddExperimentSettings(id, false));
    control->SetActiveExperimentSettings(id);
    return *settings;
}

QString ExperimentFixture::SensorSettingsXml(const QList<std::tuple<const FakeRateSensor*, double, int>>& entries)
{
    QString text = QStringLiteral("<SensorSettingsCollection>");
    for (const auto& [sensor, value, unit] : entries)
        text += QStringLiteral("<SensorSettings SamplingRate=\"%1\" Units=\"%2\" SensorUid=\"%3\"/>")
                    .arg(value)
                    .arg(unit)
                    .arg(sensor->uuid.toString());
    return text + QStringLiteral("</SensorSettingsCollection>");
}

void ExperimentFixture::LoadSettings(ZExperimentSettings& settings, const QString& children)
{
    QDomDocument document;
    ASSERT_TRUE(document.setContent(QStringLiteral("<ExperimentSettings>") + children +
                                    QStringLiteral("</ExperimentSettings>")));
    settings.LoadFromXml(document.documentElement());
}

ZNumberedObjectID ExperimentFixture::CreateRecordedRun()
{
    return ZNumberedObjectID::Create(ExperimentControls::RunNamespaceName);
}

}  // namespace ExperimentTestSupport
