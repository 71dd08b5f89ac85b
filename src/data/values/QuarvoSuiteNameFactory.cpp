#include "data/values/QuarvoSuiteNameFactory.h"

#include "data/values/NamespaceKeys.h"

namespace {

// The repository's kind that compares long names.
constexpr int LongNameKind = 2;

const INameInUseQuery*& NameInUseQuery()
{
    static const INameInUseQuery* query = nullptr;
    return query;
}

bool IsRun(const QString& nameSpace)
{
    return nameSpace == Namespaces::Key::Run;
}

}  // namespace

QuarvoSuiteNameFactory::QuarvoSuiteNameFactory()
{
    using namespace Namespaces;
    const std::pair<QLatin1String, const char*> templates[] = {
        {Key::Run, "!Run %1!"},
        {Key::Set, "!Set %1!"},
        {Key::Trial, "Trial #%1"},
        // Without its place marker every calculation would get the same name.
        {Key::Calculation, "Calc%1"},
        {Key::CalcConstant, "Constant%1"},
        {Key::ModelRange, "ModelRange%1"},
        {Key::RunParameter, "Run Parameter #%1"},
        {Key::TrialParameter, "Trial Parameter #%1"},
        {Key::WorkbookPage, "Page #%1"},
        {Key::UserEnteredData, "!User Data %1!"},
        {Key::TextEntry, ""},
        {Key::HistogramSnapshot, "Histogram Snapshot%1"},
        {Key::SGFreqExp, "FreqOut%1"},
        {Key::SGPhaseExp, "PhaseOut%1"},
        {Key::SGAmplExp, "AmpOut%1"},
        {Key::SGDCVExp, "DCOut%1"},
        {Key::SGSwitchExp, "SwitchOut%1"},
        {Key::TrackedObject, "Object #%1"},
        {Key::CalibrationRun, "Calibration Run #%1"},
    };
    for (const auto& [nameSpace, nameTemplate] : templates)
        SetNameTemplate(nameSpace, QString::fromLatin1(nameTemplate), true);
}

QString QuarvoSuiteNameFactory::GetUndefinedName(QString nameSpace) const
{
    return IsRun(nameSpace) ? QStringLiteral("?No Run?") : ZNamespaceFactory::GetUndefinedName(nameSpace);
}

QString QuarvoSuiteNameFactory::GetNoneName(QString nameSpace) const
{
    return IsRun(nameSpace) ? QStringLiteral("?No Run?") : ZNamespaceFactory::GetNoneName(nameSpace);
}

QString QuarvoSuiteNameFactory::GetMonitorName(QString nameSpace) const
{
    return IsRun(nameSpace) ? QStringLiteral("?Monitor Run?") : ZNamespaceFactory::GetMonitorName(nameSpace);
}

bool QuarvoSuiteNameFactory::IsNameAvailable(QString name) const
{
    const INameInUseQuery* query = NameInUseQuery();
    return !query || !query->IsNameInUse(name, LongNameKind);
}

bool QuarvoSuiteNameFactory::ReplaceNameTemplate(const QString& nameSpace, const QString& nameTemplate)
{
    return SetNameTemplate(nameSpace, nameTemplate, false);
}

void QuarvoSuiteNameFactory::SetNameInUseQuery(const INameInUseQuery* query)
{
    NameInUseQuery() = query;
}
