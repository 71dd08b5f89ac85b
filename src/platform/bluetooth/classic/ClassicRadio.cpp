/*
 * Picks the radio the process uses: the installed one if there is one, else a BlueZ radio built on
 * first use.
 */
#include "platform/bluetooth/classic/ClassicRadio.h"

#include <atomic>

#include "platform/bluetooth/classic/BlueZClassicRadio.h"

namespace Platform {

namespace {
std::atomic<ClassicRadio*> g_installedClassicRadio{nullptr};
}  // namespace

ClassicRadio& CurrentClassicRadio()
{
    if (ClassicRadio* installed = g_installedClassicRadio.load(std::memory_order_acquire))
        return *installed;
    static BlueZClassicRadio machineRadio;
    return machineRadio;
}

void InstallClassicRadio(ClassicRadio* radio)
{
    // Pairs with the acquire load, so a thread that sees the pointer also sees the writes made
    // before it.
    g_installedClassicRadio.store(radio, std::memory_order_release);
}

QString MaskedPin(const QString& pin)
{
    return QString(pin.size(), QLatin1Char('*'));
}

}  // namespace Platform
