/*
 * Searches the generated target table in order by exact name, handing out pointers into the table
 * itself.
 */
#include "fuzz/support/FuzzTargets.h"

#include <cstdio>

namespace FuzzSupport {

const FuzzTarget* FindFuzzTarget(std::string_view name)
{
    for (const FuzzTarget& target : FuzzTargets()) {
        if (target.name == name)
            return &target;
    }
    return nullptr;
}

void ReportUnknownTarget(std::string_view name)
{
    // A string_view need not end in a null, so the precision bounds what is printed.
    std::fprintf(stderr, "no fuzz target named '%.*s'; the targets are:\n", static_cast<int>(name.size()),
                 name.data());
    for (const FuzzTarget& target : FuzzTargets())
        std::fprintf(stderr, "  %.*s\n", static_cast<int>(target.name.size()), target.name.data());
}

}  // namespace FuzzSupport
