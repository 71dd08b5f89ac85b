/*
 * Takes a reference cache through XML and back: a cache is loaded from an element or built
 * directly, saved with Saved, and another cache is loaded from the result. The stored references
 * are then read one at a time or as a block and compared with what went in. Each test declares its
 * StagingFolder before the first save, because a saved element names a file as well as carrying
 * attributes.
 */
#include <gtest/gtest.h>

#include "data/parameters/ZParameterReferenceCache.h"
#include "data/storage/CacheTestSupport.h"
#include "data/storage/StagingFolder.h"
#include "data/values/ZDataValue.h"

namespace {

TEST(ZParameterReferenceCacheTest, KeepsItsReferencesAndIdsThroughXml)
{
    TestSupport::StagingFolder staging;
    // The attributes listed here give neither a storage type nor an epsilon, so the 8 and 1e-9
    // expected below are the cache's own values.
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
    // Cache type 2 returns a single element as stored, so this read gives 3.0 with its reference
    // mark and looks up no run.
    ZDataValue reference;
    EXPECT_EQ(reloaded.GetValue(0, reference), ZDataResultCode::NoError);
    EXPECT_EQ(reference.GetAttributes(), ZDataValue::KindReal | ZDataValue::Reference);
    EXPECT_EQ(reference.GetStoredValue(), 3.0);

    // The cast shows that the new cache has the same class; it takes over the referenced id but
    // none of the elements.
    const std::unique_ptr<ZStorageCacheBase> empty = reloaded.CreateEmpty();
    const auto* sibling = dynamic_cast<const ZParameterReferenceCache*>(empty.get());
    ASSERT_NE(sibling, nullptr);
    EXPECT_EQ(sibling->GetReferencedID(), loaded.GetReferencedID());
    EXPECT_EQ(sibling->GetCount(), 0u);
}

// Older workbooks can carry the data cache's offset on a reference cache;
// adding it would point every reference at another row.
TEST(ZParameterReferenceCacheTest, IgnoresAStoredDataOffsetOnLoad)
{
    TestSupport::StagingFolder staging;
    ZParameterReferenceCache written(QUuid(QStringLiteral("{8f0c1a52-3c4e-4d7a-9a51-0e3d2b6c7f10}")), 1016, 2);
    ASSERT_EQ(written.AppendValue(ZDataValue(ZDataValue::Reference, 1.0)), ZDataResultCode::NoError);
    TestSupport::StorageElement saved = TestSupport::Saved(written);
    // Were the offset added, the stored 1 would read as 6.
    saved.element.setAttribute(QStringLiteral("DataOffsetValue"), QStringLiteral("5"));

    // The file's element, then the element the loaded cache saves again.
    ZParameterReferenceCache first;
    ASSERT_TRUE(first.LoadFromXml(saved.element));
    const TestSupport::StorageElement resaved = TestSupport::Saved(first);
    EXPECT_FALSE(resaved.element.hasAttribute(QStringLiteral("DataOffsetValue")));
    ZParameterReferenceCache second;
    ASSERT_TRUE(second.LoadFromXml(resaved.element));

    for (const ZParameterReferenceCache* loaded : {&first, &second}) {
        EXPECT_EQ(loaded->GetDataOffset(), 0.0);
        ZDataValue single;
        EXPECT_EQ(loaded->GetValue(0, single), ZDataResultCode::NoError);
        EXPECT_EQ(single.GetStoredValue(), 1.0);
        unsigned count = 1;
        QVector<ZDataValue> block;
        // The qualified call picks the base class's block read. The reference cache's own
        // GetValues resolves references even for cache type 2, and this test has no parameter to
        // resolve them against.
        ASSERT_EQ(loaded->ZDataCache::GetValues(0, count, block), ZDataResultCode::NoError);
        EXPECT_EQ(block.value(0).GetStoredValue(), 1.0);
    }
}

}  // namespace
