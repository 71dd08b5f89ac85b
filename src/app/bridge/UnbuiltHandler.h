#pragma once

#include "app/bridge/JSONRPCInterface.h"

// The entry of the page objects whose handlers are not in this program yet:
// each request is logged ("<object>: not built yet, <method>") and answered
// with a null result, so the page never waits for a reply.
namespace UnbuiltHandler {

void OnDispatch(const JSONRPCRequest& request, HandlerCallback out);

}  // namespace UnbuiltHandler
