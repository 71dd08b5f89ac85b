#pragma once

#include "app/engine/DataEngineController.h"
#include "app/viewmodels/ViewModelBase.h"
#include "app/viewmodels/ViewModelRequestError.h"

#include <gtest/gtest.h>

namespace ViewModelTestSupport {

// The view model's answer to a request carried out on the data-engine
// thread, as the registry carries it out: the result is true on entry.
inline JsonValue AskOnEngine(ViewModelBase& viewModel, const JsonObject& params)
{
    JSONRPCResponse reply;
    reply.result = true;
    EXPECT_TRUE(DataEngineController::PostWorkOnDataEngineThread([&] { viewModel.HandleRequest(params, reply); }));
    return reply.result;
}

// Whether the request raised the request error the registry answers.
inline bool RaisesRequestErrorOnEngine(ViewModelBase& viewModel, const JsonObject& params)
{
    bool raised = false;
    EXPECT_TRUE(DataEngineController::PostWorkOnDataEngineThread([&] {
        JSONRPCResponse reply;
        try {
            viewModel.HandleRequest(params, reply);
        } catch (const ViewModelRequestError&) {
            raised = true;
        }
    }));
    return raised;
}

}  // namespace ViewModelTestSupport
