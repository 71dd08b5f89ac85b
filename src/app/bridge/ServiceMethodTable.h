#pragma once

#include "app/bridge/JSONRPCInterface.h"

#include <QtCore/QHash>
#include <QtCore/QString>

// The scheme of the services that answer from a table of methods: each
// method fills the reply, which starts with a null result.
using ServiceMethod = void (*)(const JsonValue& params, JSONRPCResponse& reply);
using ServiceMethodTable = QHash<QString, ServiceMethod>;

// Calls the request's method from the table (names exact and case-sensitive)
// and sends the reply in every case. A method that is not in the table, or a
// numbered one, is logged ("<handlerName>: Can't find handler <method>") and
// answered null.
void AnswerFromMethodTable(const JSONRPCRequest& request, HandlerCallback& completion,
                           const ServiceMethodTable& methods, const char* handlerName);
