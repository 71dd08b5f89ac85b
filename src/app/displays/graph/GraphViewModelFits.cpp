/*
 * Starts, replaces and removes curve fits on the graph's data interfaces and sends finished
 * results to the page. SetCurveFit builds a function and a fit bundle, subscribes to the bundle
 * and starts it; when the bundle later signals completion, OnCurveFitComplete orders, formats and
 * pushes the parameters. m_curveFits ties the two together, with at most one fit per interface id,
 * and owns the function the bundle points to. Because of that bare pointer, removal must detach
 * the function from the bundle before the function is destroyed.
 */
#include "app/displays/graph/GraphViewModel.h"

#include "app/bridge/PageScriptText.h"
#include "app/displays/graph/GraphCurveFitTypes.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/viewmodels/JsonKeys.h"
#include "core/events/ZDelegate.h"
#include "core/text/ZNumberFormatter.h"
#include "data/analysis/IDataCurveFitFunction.h"
#include "data/analysis/ZCurveFitFunctions.h"
#include "data/bundles/base/ZBundleEventArgs.h"
#include "data/bundles/kinds/IDataBundleCurveFit.h"
#include "data/repository/IRepository.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

using GraphCurveFitChangedDelegate = ZTwoArgDelegate<GraphViewModel, GraphViewModel, ZData::IDataBundle&,
                                                ZData::ZBundleDataChangedEventArgs&>;

constexpr int kGraphFitFinishedOrigin = 10;
constexpr int kGraphCurveFitBundleKind = 4;
constexpr int kGraphNoFitFunction = 22;
constexpr int kGraphNoFitBundle = 23;
// Statuses 4 to 11, both ends included, count as failed; 3 and 12 are successes.
constexpr int kGraphFirstFailedFitStatus = 4;
constexpr int kGraphLastFailedFitStatus = 11;
constexpr double kGraphTwoPi = 6.283185307179586;

// One entry of "CurveFitParams": a value with its uncertainty, NaN for the
// derived values, which have none.
struct GraphCurveFitEntry {
    double value = 0.0;
    double uncertainty = std::numeric_limits<double>::quiet_NaN();
};

// The parameters in the order the page lists them for the model.
std::vector<GraphCurveFitEntry> CurveFitEntriesInPageOrder(int model, const QVector<ZCurveFitParameter>& parameters)
{
    // A missing index yields value 0 with no uncertainty, so the lists picked by fixed index keep
    // their length even when the fit has fewer parameters.
    const auto parameter = [&](int index) {
        return index < parameters.size() ? GraphCurveFitEntry{parameters[index].value, parameters[index].uncertainty}
                                         : GraphCurveFitEntry{};
    };
    const auto these = [&](std::initializer_list<int> indices) {
        std::vector<GraphCurveFitEntry> entries;
        for (int index : indices)
            entries.push_back(parameter(index));
        return entries;
    };
    switch (model) {
    // Highest index first: p0, p1, p2 go out as p2, p1, p0, so a straight line lists its slope
    // before its intercept.
    case ZCurveFitType::Polynomial: {
        std::vector<GraphCurveFitEntry> entries;
        for (int index = parameters.size() - 1; index >= 0; --index)
            entries.push_back(parameter(index));
        return entries;
    }
    case ZCurveFitType::Power:
        // Four parameters become three entries: p1, p3, p0. The one at index 2 is not sent.
        return these({1, 3, 0});
    case ZCurveFitType::Inverse:
    case ZCurveFitType::InverseSquare:
        return these({1, 0});
    case ZCurveFitType::ExponentialNatural:
        return these({1, 2, 0});
    case ZCurveFitType::LogNatural:
        return these({0, 1, 2, 3});
    case ZCurveFitType::Sine: {
        // Amplitude, period 2π / p2, phase −p3 / p2 (the shift in x), offset.
        const double angular = parameter(2).value;
        return {parameter(1), GraphCurveFitEntry{kGraphTwoPi / angular}, GraphCurveFitEntry{-parameter(3).value / angular},
                parameter(0)};
    }
    case ZCurveFitType::CosineSquared:
        // The offset at index 0 moves to the end; the rest keep their order.
        return these({1, 2, 3, 0});
    default: {
        std::vector<GraphCurveFitEntry> entries;
        for (int index = 0; index < parameters.size(); ++index)
            entries.push_back(parameter(index));
        return entries;
    }
    }
}

// The fitted data's X offset as the page reads it: a whole number, 0 when
// it is not one, held at the 64-bit range's ends.
long long GraphCurveFitOffset(double offset)
{
    // Infinity and NaN have no whole-number form.
    if (!std::isfinite(offset))
        return 0;
    // The limit is 2 to the power 63, one above the largest 64-bit integer. Both ends are tested
    // before the cast, because casting a double outside the range is undefined behaviour in C++.
    // Inside it the fraction is cut toward zero: -3.7 becomes -3.
    if (offset >= 9.2233720368547758e18)
        return std::numeric_limits<long long>::max();
    if (offset <= -9.2233720368547758e18)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(std::trunc(offset));
}

}  // namespace

// The key is the id of the fitted source interface, not of the fit bundle. Returns null when that
// interface has no fit.
ZData::IDataBundleCurveFit* GraphViewModel::CurveFitOf(const QUuid& interfaceId) const
{
    const auto fit = m_curveFits.find(interfaceId);
    return fit == m_curveFits.end() ? nullptr : fit->second.bundle;
}

QList<QUuid> GraphViewModel::CurveFitInterfaceIds() const
{
    QList<QUuid> ids;
    for (const auto& fit : m_curveFits)
        ids.append(fit.first);
    return ids;
}

// An unknown interface or axis gets an empty reply and leaves existing fits alone. Past that check
// the old fit goes first, so a request that then fails with an error leaves the interface without
// a fit. The axis id is checked for existence and not used further.
void GraphViewModel::SetCurveFit(const QUuid& axisId, const QUuid& interfaceId, int fitType, bool midPoint,
                                 bool lockIntercept, JSONRPCResponse& reply)
{
    ZData::IDataBundle2D* dataInterface = GetDataInterfaceById(interfaceId);
    if (dataInterface == nullptr || !m_yAxes.contains(axisId)) {
        reply.result = JsonObject{};
        return;
    }
    // Type 0 means no fit: the request ends with the removal.
    if (fitType == 0) {
        reply.result = JsonObject{{JsonKeys::CurveFitType, 0.0}};
        RemoveCurveFit(interfaceId);
        return;
    }
    RemoveCurveFit(interfaceId);
    const std::optional<GraphCurveFitType> type = GraphCurveFitTypeOf(fitType);
    // A page type outside the table and a model without a function both end in the same error.
    std::unique_ptr<ZData::IDataCurveFitFunction> function = type ? CreateCurveFitFunction(type->model) : nullptr;
    if (function == nullptr) {
        SetConnectError(reply, SetCurveFitFunction, kGraphNoFitFunction);
        return;
    }
    ZData::IRepository* repository = ZData::IRepository::Instance();
    // A missing repository is reported like a bundle that could not be created.
    ZData::IDataBundleCurveFit* fit = repository == nullptr ? nullptr : repository->CreateBundleCurveFit(this);
    if (fit == nullptr) {
        SetConnectError(reply, SetCurveFitFunction, kGraphNoFitBundle);
        return;
    }
    fit->SetSourceBundle(dataInterface);
    fit->DataChanged.AddHandler(GraphCurveFitChangedDelegate(this, &GraphViewModel::OnCurveFitComplete));
    QVector<ZCurveFitParameter> parameters;
    ConfigureCurveFitBundle(*function, fitType, parameters);
    constexpr int kLinePageType = 2;
    // Page type 2 is the straight line, whose parameter 0 is the intercept. Holding it at 0 forces
    // the line through the origin; for other types the flag has no effect.
    if (lockIntercept && fitType == kLinePageType && parameters.size() == 2) {
        parameters[0].value = 0.0;
        parameters[0].fixed = true;
    }
    // The bundle gets a plain pointer and the unique_ptr stays here. Moving it into the map below
    // does not move the function, so the pointer remains valid.
    fit->SetFitFunction(function.get());
    fit->SetParameters(parameters);
    fit->StartFit();
    // OnCurveFitComplete compares its sender with this entry, so the entry decides whose results
    // are accepted.
    m_curveFits[interfaceId] = CurveFit{fit, std::move(function)};
    JsonObject result{{JsonKeys::CurveFitType, static_cast<double>(fitType)}};
    if (midPoint)
        AddPointToResult(interfaceId, result);
    reply.result = std::move(result);
}

// Expects an empty list, as the new parameters are inserted in front of whatever it holds. They
// begin as guesses; the type's table then supplies start values and possibly one fixed parameter.
void GraphViewModel::ConfigureCurveFitBundle(ZData::IDataCurveFitFunction& function, int fitType,
                                             QVector<ZCurveFitParameter>& parameters)
{
    // For polynomials the page's type number is itself the order passed on. The order is set
    // before the parameter count is read, so the list matches the configured function.
    if (function.GetType() == ZCurveFitType::Polynomial)
        function.SetOrder(static_cast<unsigned>(fitType));
    else if (function.GetType() == ZCurveFitType::Sine)
        function.SetOrder(1);
    const int count = function.GetParameterCount();
    ZCurveFitParameter fresh;
    fresh.guess = true;
    parameters.insert(0, count, fresh);
    const std::optional<GraphCurveFitType> type = GraphCurveFitTypeOf(fitType);
    if (!type)
        return;
    // Stops at the shorter of the two lists; parameters without a table value keep their default.
    for (int index = 0; index < count && index < static_cast<int>(type->startValues.size()); ++index)
        parameters[index].value = type->startValues[static_cast<std::size_t>(index)];
    // A negative index means that the type fixes none.
    if (type->fixedParameter >= 0 && type->fixedParameter < count)
        parameters[type->fixedParameter].fixed = true;
}

// Does nothing for an interface without a fit, which lets SetCurveFit call it unconditionally.
void GraphViewModel::RemoveCurveFit(const QUuid& interfaceId)
{
    auto entry = m_curveFits.find(interfaceId);
    if (entry == m_curveFits.end())
        return;
    // The local copy keeps the function alive until the method ends, although the map entry is
    // erased first. With the entry gone, a late signal from this bundle no longer matches in
    // OnCurveFitComplete.
    CurveFit fit = std::move(entry->second);
    m_curveFits.erase(entry);
    fit.bundle->DataChanged.RemoveHandler(GraphCurveFitChangedDelegate(this, &GraphViewModel::OnCurveFitComplete));
    fit.bundle->StopFit();
    // After this the fit no longer reaches the function, which may go.
    fit.bundle->SetFitFunction(nullptr);
    ReleaseBundle(fit.bundle);
}

void GraphViewModel::OnCurveFitComplete(ZData::IDataBundle& bundle, ZData::ZBundleDataChangedEventArgs& args)
{
    auto* fit = dynamic_cast<ZData::IDataBundleCurveFit*>(&bundle);
    // Of the bundle's change signals, only the finishing one from a fit that has stopped running
    // goes further.
    if (fit == nullptr || args.ChangeKind != kGraphFitFinishedOrigin || fit->GetBundleKind() != kGraphCurveFitBundleKind ||
        fit->IsFitRunning())
        return;
    const QUuid interfaceId = fit->GetSourceBundleId();
    // Ignores a bundle that is no longer the current fit of its source, for example one replaced
    // by a newer request.
    if (CurveFitOf(interfaceId) != fit)
        return;

    ZNumberFormatter formatter;
    formatter.SetOutputFormatMode(ZNumberFormatter::kSignificantFigures);
    formatter.SetSignificantFigures(3);
    formatter.SetZLWindow(-1e-6, 1e-6);
    formatter.SetZLThresholdAllowed(false);
    // NaN marks an uncertainty that does not exist and is shown as empty text.
    const auto text = [&formatter](double value) {
        return std::isnan(value) ? QString() : formatter.Format(value);
    };

    const int model = fit->GetFitFunctionType();
    std::vector<GraphCurveFitEntry> entries = CurveFitEntriesInPageOrder(model, fit->GetParameters());
    const int status = fit->GetFitStatus();
    const bool success = status < kGraphFirstFailedFitStatus || status > kGraphLastFailedFitStatus;
    // A failed fit still sends its parameters, but without the two quality figures that otherwise
    // close the list.
    if (success) {
        const double meanSquaredError = fit->GetMeanSquaredError();
        // A straight line reports its correlation where other models report the mean squared
        // error. The root follows in both cases: an error of 0.04 gives 0.2.
        const bool straightLine = model == ZCurveFitType::Polynomial && fit->GetParameterCount() == 2;
        entries.push_back(GraphCurveFitEntry{straightLine ? fit->GetCorrelation() : meanSquaredError});
        entries.push_back(GraphCurveFitEntry{std::sqrt(meanSquaredError)});
    }
    std::string list;
    for (const GraphCurveFitEntry& entry : entries) {
        if (!list.empty())
            list += ',';
        // The value in full: a page that checks or reuses the fit must not
        // get it rounded to six digits; the text is for display.
        list += FormatEventBody("{currentValue: %1, stringValue: '%2', uncertaintyValue: '%3'}",
                                {ScriptNumber{entry.value}, text(entry.value), text(entry.uncertainty)});
    }
    PushEvent("CurveFitComplete",
              FormatEventBody("CurveFitParams:[%1],CurveFitSuccess:%2,DataInterfaceID:'%3',CurveFitXValueOffset:%4",
                              {ScriptFragment{list}, ScriptFragment{success ? "true" : "false"},
                               HandlerParams::EuidText(interfaceId), GraphCurveFitOffset(fit->GetXValueOffset(0))}));
}
