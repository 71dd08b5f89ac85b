#include "app/displays/graph/BarGraphViewModel.h"
#include "app/displays/graph/FFTViewModel.h"
#include "app/displays/graph/GraphViewModel.h"
#include "app/displays/graph/ScopeViewModel.h"
#include "app/displays/meters/DigitsMeterViewModel.h"
#include "app/displays/meters/MultiMeterViewModel.h"
#include "app/displays/table/TableViewModel.h"
#include "app/viewmodels/ViewModelHandler.h"
#include "app/viewmodels/experiment/ExperimentControlViewModel.h"
#include "app/viewmodels/map/GISMapViewModel.h"
#include "app/viewmodels/updates/UpdateManagerViewModel.h"
#include "app/viewmodels/video/VideoSnapshotViewModel.h"

namespace {

ViewModelFactory DigitsMeter(int type)
{
    return ViewModelFactory{[type](const QUuid& id) { return std::make_unique<DigitsMeterViewModel>(id, type); }};
}

}  // namespace

// One row per built-in type, in the order the registry enters them; each
// view model's class fills its own row.
std::vector<std::pair<int, ViewModelFactory>> BuiltInViewModelFactories()
{
    constexpr bool kOneInstance = true;
    return {
        {8, {[](const QUuid& id) { return std::make_unique<FFTViewModel>(id); }}},  // FFT view
        {4, {[](const QUuid& id) { return std::make_unique<TableViewModel>(id); }}},  // table
        {5, DigitsMeter(5)},             // digits meter
        {6, DigitsMeter(6)},             // digits meter
        {9, {[](const QUuid& id) { return std::make_unique<UpdateManagerViewModel>(id); }, kOneInstance}},  // software update
        {7,
         {[](const QUuid& id) { return std::make_unique<ExperimentControlViewModel>(id); },
          kOneInstance}},  // experiment control
        {10,
         {[](const QUuid& id) -> std::unique_ptr<ViewModelBase> { return std::make_unique<GraphViewModel>(id, 10); },
          false}},  // graph
        {11, {[](const QUuid& id) { return std::make_unique<BarGraphViewModel>(id); }}},  // bar graph
        {12, {[](const QUuid& id) { return std::make_unique<MultiMeterViewModel>(id); }}},  // multi-meter
        {2, {[](const QUuid& id) { return std::make_unique<ScopeViewModel>(id); }}},  // scope
        {13, {[](const QUuid& id) { return std::make_unique<GISMapViewModel>(id); }}},  // map
        {14, DigitsMeter(14)},           // digits meter with an auxiliary value
        {17, {[](const QUuid& id) { return std::make_unique<VideoSnapshotViewModel>(id); }}},  // video snapshot
    };
}
