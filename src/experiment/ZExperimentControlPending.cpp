// The controller's trigger-manager operations, which report NotImplemented
// until the trigger managers arrive.
#include "experiment/ZExperimentControl.h"

#include "experiment/ExperimentControlResult.h"

using namespace ExperimentControls;

void ZExperimentControl::ReportNotImplemented(const char* file, int line)
{
    ReportExperimentControlError(NotImplemented, file, line);
}

// A macro rather than a direct call, so that __FILE__ and __LINE__ expand inside the operation
// that was called and the report points there, not at a shared helper.
#define REPORT_PENDING() ReportNotImplemented(__FILE__, __LINE__)

// ---- Trigger managers ----

int ZExperimentControl::CreateTriggerManager(ZTriggerManager*& manager, int)
{
    // Cleared before the report, so a caller that ignores the result still holds a null pointer,
    // not a leftover value.
    manager = nullptr;
    REPORT_PENDING();
    return NotImplemented;
}

int ZExperimentControl::DeleteTriggerManager(Conditions::ICondition*, bool)
{
    REPORT_PENDING();
    return NotImplemented;
}

int ZExperimentControl::RestoreTriggerManager(Conditions::ICondition*)
{
    REPORT_PENDING();
    return NotImplemented;
}

#undef REPORT_PENDING
