#pragma once

#include <string>

// Raises a page event of the data engine (the controller and the library
// shim): the sender is the live experiment-control view model, or the
// all-zero id; the registry is made when it does not exist yet. The body is
// the inside of a script object literal built with FormatEventBody.
void RaiseEnginePageEvent(const char* name, const std::string& body);
