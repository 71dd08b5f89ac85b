#include "app/bridge/WindowsService.h"

#include "app/bridge/ServiceMethodTable.h"
#include <QtCore/QLocale>
#include <QtCore/QtGlobal>

#include <mutex>

namespace {

std::mutex g_fileActivationMutex;
std::string g_fileActivation;

// 0-63 for a character of the alphabet, -1 for any other.
int TolerantBase64Value(std::uint8_t character)
{
    if (character >= 'A' && character <= 'Z')
        return character - 'A';
    if (character >= 'a' && character <= 'z')
        return character - 'a' + 26;
    if (character >= '0' && character <= '9')
        return character - '0' + 52;
    if (character == '+')
        return 62;
    if (character == '/')
        return 63;
    return -1;
}

}  // namespace

const QHash<QString, WindowsService::Method>& WindowsService::Methods()
{
    // A function-local static is filled once, also when two first requests
    // arrive together on two workers.
    static const QHash<QString, Method> methods{
        {QStringLiteral("getSystemLanguageCode"), &WindowsService::getSystemLanguageCodeRequest},
        {QStringLiteral("getFileActivation"), &WindowsService::getFileActivationRequest},
    };
    return methods;
}

void WindowsService::handle(const JSONRPCRequest& request, HandlerCallback completion)
{
    AnswerFromMethodTable(request, completion, Methods(), "WindowsService::handle");
}

std::string WindowsService::getSystemLanguageCode()
{
    return getSystemLanguageCode(QLocale::system().uiLanguages());
}

std::string WindowsService::getSystemLanguageCode(const QStringList& uiLanguages)
{
    // Linux reports the neutral locale as "C" where other systems have no
    // preferred language at all.
    if (uiLanguages.isEmpty() || uiLanguages.first().isEmpty() || uiLanguages.first() == QLatin1String("C"))
        return "en-US";
    return uiLanguages.first().toStdString();
}

void WindowsService::SetFileActivation(const std::string& path)
{
    std::scoped_lock lock(g_fileActivationMutex);
    g_fileActivation = path;
}

std::string WindowsService::FileActivation()
{
    std::scoped_lock lock(g_fileActivationMutex);
    return g_fileActivation;
}

void WindowsService::getSystemLanguageCodeRequest(const JsonValue&, JSONRPCResponse& reply)
{
    reply.result = getSystemLanguageCode();
}

void WindowsService::getFileActivationRequest(const JsonValue&, JSONRPCResponse& reply)
{
    reply.result = FileActivation();
}

bool Base64Decode(const std::uint8_t* data, std::size_t size, std::uint8_t* buffer, std::size_t* length)
{
    if (data == nullptr || length == nullptr)
        return false;
    const std::size_t capacity = *length;
    bool overflow = buffer == nullptr;
    std::size_t total = 0;
    std::size_t position = 0;
    while (position < size && data[position] != 0) {
        std::uint32_t accumulator = 0;
        int bits = 0;
        int valid = 0;
        while (position < size && valid < 4) {
            const int value = TolerantBase64Value(data[position++]);
            if (value < 0)
                continue;
            accumulator = (accumulator << 6) | static_cast<std::uint32_t>(value);
            bits += 6;
            ++valid;
        }
        const std::size_t count = static_cast<std::size_t>(bits / 8);
        if (!overflow && capacity < total + count)
            overflow = true;
        if (count == 0)
            continue;
        if (!overflow) {
            accumulator <<= 24 - bits;
            for (std::size_t byte = 0; byte < count; ++byte)
                buffer[total + byte] = static_cast<std::uint8_t>(accumulator >> (16 - 8 * byte));
        }
        total += count;
    }
    *length = total;
    return !overflow;
}
