/*
 * Checks how the repository sizes storages and makes them. A sampling period is turned into an
 * initial capacity, a kind code into a numeric or text cache, and an existing storage into an
 * empty one of the same kind and settings. The tests read the settings back from the result and
 * measure reserved room by the size of the cache's file, at 12 bytes a value for numeric caches.
 * New storages arrive as raw pointers that the caller must delete, so the tests hold them in
 * unique_ptr.
 */
#include "data/repository/RepositoryFixture.h"

#include "data/storage/StagingFolder.h"
#include "data/storage/ZDataCache.h"
#include "data/storage/ZIndexCache.h"
#include "data/storage/ZIntervalCache.h"
#include "data/storage/ZModelRangeCache.h"
#include "data/storage/ZReferenceCache.h"
#include "data/storage/ZStringCache.h"

#include <QtCore/QFileInfo>

#include <limits>
#include <memory>

namespace TestSupport {
namespace {

class StorageFactoryTest : public RepositoryTest {
protected:
    // The cast is unchecked, so pass only storages derived from ZStorageCacheBase. QFileInfo gives
    // size 0 for a file that does not exist, so an absent file fails the size checks.
    static qint64 FileSize(IDataStorage* storage)
    {
        return QFileInfo(static_cast<ZStorageCacheBase*>(storage)->GenerateFilePath()).size();
    }

    // As a member it exists before the first cache of a test is made and outlives those held in
    // the test body.
    StagingFolder staging;
};

TEST_F(RepositoryTest, InitialCapacityHoldsSecondsOfSamplesByPeriodBand)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double period;
        bool flag;
        int capacity;
    };
    // Capacity is seconds times rate, with fewer seconds for faster sampling: 0.02 gives 120 s /
    // 0.02 = 6000, 0.01 gives 60 s / 0.01 = 6000, 0.001 gives 30 s / 0.001 = 30000. Tiny periods
    // stop at 1000000. Zero, negative and NaN periods fall back to 1000, while infinity gives 0.
    // The flag wins over the period: 1500 even for NaN.
    const Case cases[] = {
        {1.0, true, 1500},      {1.0, false, 120},         {0.02, false, 6000},       {0.01, false, 6000},
        {0.004, false, 15000},  {0.001, false, 30000},     {0.0005, false, 60000},    {0.0001, false, 150000},
        {0.00001, false, 1000000}, {1e-300, false, 1000000}, {0.0, false, 1000},      {-1.0, false, 1000},
        {nan, false, 1000},     {infinity, false, 0},      {nan, true, 1500},
    };
    for (const Case& c : cases)
        EXPECT_EQ(repository->GetInitialCapacity(c.period, c.flag), c.capacity) << c.period << " " << c.flag;
}

TEST_F(StorageFactoryTest, DataCachesOfTheTwoKindsTakeTheirSettings)
{
    std::unique_ptr<IDataStorage> numeric(repository->CreateDataCache(1, 2000, 1e-9, true, true));
    ASSERT_NE(numeric, nullptr);
    EXPECT_EQ(numeric->GetStorageType(), IDataStorage::DataCacheType);
    EXPECT_EQ(numeric->GetEpsilon(), 1e-9);
    const auto* numericCache = static_cast<ZStorageCacheBase*>(numeric.get());
    EXPECT_EQ(numericCache->GetKeepTrailingEmptyFlag(), 1);
    EXPECT_TRUE(numericCache->GetDeleteFileOnClose());
    EXPECT_EQ(FileSize(numeric.get()), 2000 * 12);

    std::unique_ptr<IDataStorage> text(repository->CreateDataCache(-1, 10, 1e-6, false, true));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetStorageType(), IDataStorage::StringCacheType);
    EXPECT_EQ(text->GetEpsilon(), 1e-6);
    EXPECT_EQ(static_cast<ZStorageCacheBase*>(text.get())->GetKeepTrailingEmptyFlag(), 0);

    // Kinds 1 and -1 made caches above; these neighbours give null instead of a default cache.
    for (int kind : {0, 2, -2})
        EXPECT_EQ(repository->CreateDataCache(kind, 1000, 1e-9, false, true), nullptr) << kind;
}

TEST_F(StorageFactoryTest, StorageCopiesAreEmptyAndOfTheModelsKindAndSettings)
{
    std::unique_ptr<IDataStorage> numeric(repository->CreateDataCache(1, 1000, 1e-7, true, true));
    // The model was made for 1000 values and now holds 3000. The copy counts 0 values, yet its
    // file has 3000 * 12 = 36000 bytes: it takes over the grown size, not the contents.
    ASSERT_EQ(numeric->AppendValues(QVector<ZDataValue>(3000, ZDataValue(1.0))), ZDataResultCode::NoError);
    std::unique_ptr<IDataStorage> numericCopy(repository->CreateStorageCache(numeric.get()));
    ASSERT_NE(numericCopy, nullptr);
    EXPECT_EQ(numericCopy->GetStorageType(), IDataStorage::DataCacheType);
    EXPECT_EQ(numericCopy->GetCount(), 0u);
    EXPECT_EQ(numericCopy->GetEpsilon(), 1e-7);
    EXPECT_EQ(static_cast<ZStorageCacheBase*>(numericCopy.get())->GetKeepTrailingEmptyFlag(), 1);
    EXPECT_TRUE(static_cast<ZStorageCacheBase*>(numericCopy.get())->GetDeleteFileOnClose());
    EXPECT_EQ(FileSize(numericCopy.get()), 3000 * 12);

    std::unique_ptr<IDataStorage> text(repository->CreateDataCache(-1, 1000, 1e-5, false, true));
    std::unique_ptr<IDataStorage> textCopy(repository->CreateStorageCache(text.get()));
    ASSERT_NE(textCopy, nullptr);
    EXPECT_EQ(textCopy->GetStorageType(), IDataStorage::StringCacheType);
    EXPECT_EQ(textCopy->GetEpsilon(), 1e-5);

    ZIntervalCache interval(0.25);
    std::unique_ptr<IDataStorage> intervalCopy(repository->CreateStorageCache(&interval));
    ASSERT_NE(intervalCopy, nullptr);
    EXPECT_EQ(intervalCopy->GetStorageType(), IDataStorage::IntervalCacheType);
    EXPECT_EQ(intervalCopy->GetInterval(), 0.25);

    ZModelRangeCache range(0.0, 10.0, 5u);
    std::unique_ptr<IDataStorage> rangeCopy(repository->CreateStorageCache(&range));
    ASSERT_NE(rangeCopy, nullptr);
    // The range getters belong to the concrete class, and the checked cast also proves the kind of
    // the copy.
    const auto* rangeCache = dynamic_cast<const ZModelRangeCache*>(rangeCopy.get());
    ASSERT_NE(rangeCache, nullptr);
    EXPECT_EQ(rangeCache->GetBegin(), 0.0);
    EXPECT_EQ(rangeCache->GetEnd(), 10.0);
    EXPECT_EQ(rangeCache->GetSteps(), 5u);

    ZIndexCache index;
    std::unique_ptr<IDataStorage> indexCopy(repository->CreateStorageCache(&index));
    ASSERT_NE(indexCopy, nullptr);
    EXPECT_EQ(indexCopy->GetStorageType(), IDataStorage::IndexCacheType);

    EXPECT_EQ(repository->CreateStorageCache(nullptr), nullptr);
}

TEST_F(StorageFactoryTest, StoragesThatCannotBeMadeEmptyAreNotCopied)
{
    ZReferenceCache reference(nullptr);
    EXPECT_EQ(repository->CreateStorageCache(&reference), nullptr);
}

}  // namespace
}  // namespace TestSupport
