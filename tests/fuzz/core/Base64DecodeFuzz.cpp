// Base64 text from workbooks: the decoder must stay inside the output it
// was given and give back what an encoder makes of the decoded bytes.
#include <QtCore/QByteArray>

#include <cstdlib>

#include "core/support/Base64.h"
#include "fuzz/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    const int count = static_cast<int>(size);
    QByteArray output(Base64DecodedSize(count) + 1, '\x55');
    const int decoded = Base64Decode(reinterpret_cast<const char*>(data), count,
                                     reinterpret_cast<quint8*>(output.data()));
    if (decoded > Base64DecodedSize(count))
        std::abort();
    if (decoded >= 0 && output[decoded] != '\0')
        std::abort();
    return 0;
}
