#include <gtest/gtest.h>

#include "core/text/StringTable.h"

namespace {

// Nothing fills the table, so callers must always be able to fall back.
TEST(StringTable, StartsEmptyAndNotLoaded)
{
    EXPECT_FALSE(StringTable::IsLoaded());
    for (const int id : {0, 4, 10, 20202, -1})
        EXPECT_TRUE(StringTable::GetString(id).isNull()) << id;
}

}  // namespace
