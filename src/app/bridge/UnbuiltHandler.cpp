/*
 * Logs a request whose object has no working handler and answers it at once.
 */
#include "app/bridge/UnbuiltHandler.h"

#include <QtCore/QtGlobal>

void UnbuiltHandler::OnDispatch(const JSONRPCRequest& request, HandlerCallback out)
{
    const std::string* name = request.MethodName();
    // Without a name the method holds a number, which std::get reads.
    const std::string method = name != nullptr ? *name : std::to_string(std::get<std::int32_t>(request.method));
    qWarning("%s: not built yet, %s", request.object.c_str(), method.c_str());
    JSONRPCResponse::For(request).SendResponse(out);
}
