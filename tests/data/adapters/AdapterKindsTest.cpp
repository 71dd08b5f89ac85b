/*
 * Runs one parameterised check over a table of adapter kinds. A row holds a factory and the type,
 * rank, setting count and flags expected of what it builds. The test compares the new adapter's
 * getters and its settings record with the row, then does the same for the type and rank of a
 * clone. A changed type number or default rank therefore fails under the name of the row it
 * belongs to.
 */
#include "data/adapters/ZAdapterOffset.h"
#include "data/adapters/ZDataAdapterTypes.h"
#include "data/adapters/ZPreviewDataFixedStringValueAdapter.h"
#include "data/adapters/ZPreviewDataFixedValueAdapter.h"
#include "data/adapters/ZPreviewDataSlidingWindowAdapter.h"
#include "data/adapters/ZPreviewFixedLengthAdapter.h"
#include "data/adapters/ZSelectionAdapter.h"
#include "data/adapters/ZSmoothAdapter.h"
#include "data/adapters/ZUnitConverterAdapter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What every adapter kind says of itself, as the bundles rely on it.
struct KindCase {
    const char* name;
    // A factory instead of an instance, so the table owns no adapters and a test run builds its
    // own. The caller takes ownership of the raw pointer.
    std::function<ZDataAdapter*()> make;
    qint32 type;
    quint32 rank;
    qint32 settingCount;
    bool passesLiveData;
    bool cloneable;
};

class AdapterKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(AdapterKindTest, ReportsItsTypeRankAndSettings)
{
    const KindCase& kind = GetParam();
    std::unique_ptr<ZDataAdapter> adapter(kind.make());
    EXPECT_EQ(adapter->GetAdapterType(), kind.type);
    EXPECT_EQ(adapter->GetRank(), kind.rank);
    const ZAdapterSettings settings = adapter->GetAdapterSettings();
    EXPECT_EQ(settings.action, 0);
    EXPECT_EQ(settings.adapterType, kind.type);
    EXPECT_EQ(settings.rank, static_cast<int>(kind.rank));
    EXPECT_EQ(adapter->GetSettingCount(), kind.settingCount);
    EXPECT_EQ(adapter->PassesLiveData(), kind.passesLiveData);
    EXPECT_TRUE(adapter->IsOwnedByChain());
    std::unique_ptr<ZDataAdapter> clone(adapter->Clone());
    // Checked in both directions: a kind marked as not cloneable must return null, so gaining a
    // clone fails the test just as losing one does.
    EXPECT_EQ(clone != nullptr, kind.cloneable);
    if (clone) {
        EXPECT_EQ(clone->GetAdapterType(), kind.type);
        EXPECT_EQ(clone->GetRank(), kind.rank);
    }
}

// Three rows build the same class, ZAdapterOffset, and differ by type number (1007, 1012, 1017)
// while sharing rank 300. Smooth takes its rank from the constructor argument, hence 49 twice. Row
// names become test names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AdapterKindTest,
    ::testing::Values(
        KindCase{"Selection", [] { return new ZSelectionAdapter(QUuid(), ZDataToken(), QUuid()); }, 1002, 10, 0, true,
                 false},
        KindCase{"UnitConverter", [] { return new ZUnitConverterAdapter; }, 1003, 50, 0, true, true},
        KindCase{"UserOffset", [] { return new ZAdapterOffset; }, 1007, 300, 1, true, true},
        KindCase{"Smooth", [] { return new ZSmoothAdapter(49); }, 1010, 49, 1, false, false},
        KindCase{"ZeroOffset", [] { return new ZAdapterOffset(ZDataAdapterType::ZeroOffset, 4.0); }, 1012, 300, 1,
                 true, true},
        KindCase{"PreviewFixedValue", [] { return new ZPreviewDataFixedValueAdapter(1, 1, ZDataValue(1.0)); }, 1013, 1,
                 3, true, true},
        KindCase{"PreviewFixedLength", [] { return new ZPreviewFixedLengthAdapter(4, 0.0); }, 1014, 2, 2, true, true},
        KindCase{"PreviewSlidingWindow", [] { return new ZPreviewDataSlidingWindowAdapter(1, 3); }, 1015, 3, 2, true,
                 true},
        KindCase{"PreviewFixedStringValue",
                 [] { return new ZPreviewDataFixedStringValueAdapter(1, 1, ZStringDataValue(QStringLiteral("x"))); },
                 1016, 4, 3, true, true},
        KindCase{"DateTimeOffset", [] { return new ZAdapterOffset(ZDataAdapterType::DateTimeOffset, 0.0); }, 1017,
                 300, 1, true, true}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

}  // namespace
