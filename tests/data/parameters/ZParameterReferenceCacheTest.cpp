#include <gtest/gtest.h>

#include "data/parameters/ZParameterReferenceCache.h"
#include "data/storage/CacheTestSupport.h"
#include "data/storage/StagingFolder.h"
#include "data/values/ZDataValue.h"

namespace {

TEST(ZParameterReferenceCacheTest, KeepsItsReferencesAndIdsThroughXml)
{
    TestSupport::StagingFolder staging;
    const TestSupport::StorageElement element =
        TestSupport::ElementWith({{"EUID", "{8f0c1a52-3c4e-4d7a-9a51-0e3d2b6c7f10}"},
                                  {"DataMeasSourceType", "1016"},
                                  {"DataParamCacheType", "2"}});
    ZParameterReferenceCache loaded;
    ASSERT_TRUE(loaded.LoadFromXml(element.element));
    EXPECT_EQ(loaded.GetStorageType(), 8);
    EXPECT_EQ(loaded.GetEpsilon(), 1e-9);
    EXPECT_EQ(loaded.GetSourceType(), 1016);
    EXPECT_EQ(loaded.GetCacheType(), 2);
    EXPECT_EQ(loaded.Clone(), nullptr) << "references are not copied";

    ASSERT_EQ(loaded.AppendValue(ZDataValue(ZDataValue::Reference, 3.0)), ZDataResultCode::NoError);
    const TestSupport::StorageElement saved = TestSupport::Saved(loaded);
    EXPECT_EQ(saved.element.attribute(QStringLiteral("EUID")),
              QStringLiteral("{8f0c1a52-3c4e-4d7a-9a51-0e3d2b6c7f10}"));
    EXPECT_EQ(saved.element.attribute(QStringLiteral("DataMeasSourceType")), QStringLiteral("1016"));
    EXPECT_EQ(saved.element.attribute(QStringLiteral("DataParamCacheType")), QStringLiteral("2"));
    EXPECT_EQ(saved.element.attribute(QStringLiteral("DataCacheDataSize")), QStringLiteral("1"));
    EXPECT_TRUE(saved.element.hasAttribute(QStringLiteral("FileName")));
    EXPECT_FALSE(saved.element.hasAttribute(QStringLiteral("DataOffsetValue")));

    ZParameterReferenceCache reloaded;
    ASSERT_TRUE(reloaded.LoadFromXml(saved.element));
    EXPECT_EQ(reloaded.GetReferencedID(), loaded.GetReferencedID());
    ZDataValue reference;
    EXPECT_EQ(reloaded.GetValue(0, reference), ZDataResultCode::NoError);
    EXPECT_EQ(reference.GetAttributes(), ZDataValue::KindReal | ZDataValue::Reference);
    EXPECT_EQ(reference.GetStoredValue(), 3.0);

    const std::unique_ptr<ZStorageCacheBase> empty = reloaded.CreateEmpty();
    const auto* sibling = dynamic_cast<const ZParameterReferenceCache*>(empty.get());
    ASSERT_NE(sibling, nullptr);
    EXPECT_EQ(sibling->GetReferencedID(), loaded.GetReferencedID());
    EXPECT_EQ(sibling->GetCount(), 0u);
}

}  // namespace
