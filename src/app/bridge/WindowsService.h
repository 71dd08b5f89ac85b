#pragma once

#include "app/bridge/JSONRPCInterface.h"
#include "app/bridge/ServiceMethodTable.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstddef>
#include <cstdint>
#include <string>

// The handler of the page object "WindowsService": what only the system can
// answer, the user's interface language and the file the program was started
// with. Static functions and a method table filled once on first use.
class WindowsService {
public:
    using Method = ServiceMethod;

    // The entry of the dispatcher's table. Method names are exact and
    // case-sensitive; an unknown one is logged and answered null.
    static void handle(const JSONRPCRequest& request, HandlerCallback completion);

    // The first of the system's interface languages (QLocale's list); the
    // host chooses its default language with it too.
    static std::string getSystemLanguageCode();
    // The same choice over a given list: "en-US" when it is empty or its
    // first entry is empty or the neutral locale "C".
    static std::string getSystemLanguageCode(const QStringList& uiLanguages);

    // The file the program was opened with, as the shell read it from its
    // command line; "" when there was none. Any thread may ask.
    static void SetFileActivation(const std::string& path);
    // That path as given: on this platform "\" is a character of a file
    // name, not a separator.
    static std::string FileActivation();

private:
    static const QHash<QString, Method>& Methods();

    static void getSystemLanguageCodeRequest(const JsonValue& params, JSONRPCResponse& reply);
    static void getFileActivationRequest(const JsonValue& params, JSONRPCResponse& reply);
};

// The tolerant decoder of data-URL payloads (the strict one of the stored
// files is core's). Characters outside the RFC 4648 alphabet, "=", blanks and
// line ends among them, are skipped inside a group; a zero byte where a group
// would start ends the text. A group of four characters gives three bytes,
// three give two, two give one, one gives none.
//
// On entry *length is the capacity of buffer, on return the number of bytes
// the whole text decodes to. Without a buffer, or when the capacity is too
// small, the answer is false; the groups that fit whole are written, nothing
// ever past the capacity. False too when data or length is null.
bool Base64Decode(const std::uint8_t* data, std::size_t size, std::uint8_t* buffer, std::size_t* length);
