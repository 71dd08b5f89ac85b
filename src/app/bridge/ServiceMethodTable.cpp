/*
 * Answers a request by looking up its method name in a table, and sends one reply whether or not a
 * function was found.
 */
#include "app/bridge/ServiceMethodTable.h"

#include <QtCore/QtGlobal>

void AnswerFromMethodTable(const JSONRPCRequest& request, HandlerCallback& completion,
                           const ServiceMethodTable& methods, const char* handlerName)
{
    JSONRPCResponse reply = JSONRPCResponse::For(request);
    const std::string* name = request.MethodName();
    const QString method = name != nullptr ? QString::fromStdString(*name) : QString();
    // A null name means the method was given by number, so the table is not asked.
    const ServiceMethod function = name != nullptr ? methods.value(method, nullptr) : nullptr;
    if (function != nullptr)
        function(request.params, reply);
    else
        qDebug("%s: Can't find handler %s", handlerName, qUtf8Printable(method));
    reply.SendResponse(completion);
}
