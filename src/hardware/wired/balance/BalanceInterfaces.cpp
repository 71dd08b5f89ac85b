/*
 * Registers one maker for each balance type; each captures its code by value, because it can run
 * after the loop has ended.
 */
#include "hardware/wired/balance/BalanceInterfaces.h"

#include "hardware/wired/balance/OhausInterface.h"

void RegisterBalanceInterfaces(const RegisterInterfaceMaker& registerMaker)
{
    for (const int type : {OhausInterface::OhausType, OhausInterface::AdamType})
        registerMaker(type, [type](InterfaceEnvironment environment, bool) {
            return std::make_unique<OhausInterface>(type, environment);
        });
}
