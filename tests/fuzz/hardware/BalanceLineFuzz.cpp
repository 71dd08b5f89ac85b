// A balance's serial line carries any bytes: cut into lines they stay within
// 31 characters, and every line parses to a finite reading or to none.
#include "hardware/wired/balance/BalanceLineAssembler.h"
#include "hardware/wired/balance/BalanceReading.h"
#include "hardware/wired/balance/OhausBalanceDriver.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    const char* bytes = reinterpret_cast<const char*>(data);
    const int length = static_cast<int>(size);

    BalanceLineAssembler assembler;
    // Chunks of varying size, as reads of a line deliver them.
    for (int offset = 0, chunk = 1; offset < length; offset += chunk, chunk = chunk % 7 + 1) {
        assembler.Feed(bytes + offset, std::min(chunk, length - offset), [](const QString& line) {
            if (line.isEmpty() || line.size() > BalanceLineAssembler::MaxLineLength ||
                line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
                std::abort();
            if (const std::optional<double> grams = ParseBalanceReading(line); grams && !std::isfinite(*grams))
                std::abort();
        });
    }
    if (const std::optional<double> grams = ParseBalanceReading(QString::fromLatin1(bytes, length));
        grams && !std::isfinite(*grams))
        std::abort();

    // The driver's receiving side with nobody waiting for a reply.
    OhausBalanceDriver driver;
    driver.OnDataReceived(bytes, length);
    return 0;
}
