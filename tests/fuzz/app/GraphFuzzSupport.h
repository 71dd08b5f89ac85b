#pragma once

// What the graph family's fuzz targets share: a request asked as the
// registry asks it, and the checks that every view of the family must pass
// after any request.
#include "app/bridge/JSONRPCInterface.h"
#include "app/displays/graph/GraphViewModel.h"
#include "fuzz/app/ViewModelFuzzSupport.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace GraphFuzzSupport {

using ViewModelFuzzSupport::IdText;

// The reply's result; a request error is answered by the dispatcher with
// null.
inline JsonValue Ask(GraphViewModel& graph, const JsonObject& params)
{
    return ViewModelFuzzSupport::AskViewModel(graph, params).value_or(JsonValue());
}

// Every interface an axis lists is one the graph holds, every scale finite;
// aborts otherwise.
inline void CheckAxesWhole(const GraphViewModel& graph)
{
    const QList<QUuid> held = graph.DataInterfaceIds();
    for (const QList<QUuid>& listed : graph.AxisInterfaces()) {
        for (const QUuid& id : listed) {
            if (!held.contains(id))
                std::abort();
        }
    }
    if (!std::isfinite(graph.XAxis().scale))
        std::abort();
    for (const GraphAxis& axis : graph.YAxes()) {
        if (!std::isfinite(axis.scale))
            std::abort();
    }
}

}  // namespace GraphFuzzSupport
