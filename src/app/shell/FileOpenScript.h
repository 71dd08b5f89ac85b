#pragma once

#include <QtCore/QString>

#include <string>

// The page's event for a file handed to the running program by a later
// start, whichever host carries the page.
constexpr const char* kFileOpenEvent = "OnFileOpen";

// "window.dispatchEvent(new CustomEvent('OnFileOpen',{detail:{filePath:'<path>'}}));"
std::string BuildFileOpenScript(const QString& filePath);
