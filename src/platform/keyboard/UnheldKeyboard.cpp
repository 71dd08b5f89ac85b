#include "platform/keyboard/UnheldKeyboard.h"

#include <atomic>

namespace Platform {

namespace {
const UnheldKeyboard g_unheldKeyboard;
std::atomic<const IKeyboardState*> g_installedKeyboard{nullptr};
}  // namespace

const IKeyboardState& CurrentKeyboard()
{
    const IKeyboardState* installed = g_installedKeyboard.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : g_unheldKeyboard;
}

void InstallKeyboard(const IKeyboardState* keyboard)
{
    g_installedKeyboard.store(keyboard, std::memory_order_release);
}

}  // namespace Platform
