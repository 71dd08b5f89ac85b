/*
 * Checks the byte counts that ZSavedStorageFiles collects while caches are saved. Between Begin
 * and Take, a save notes how many bytes of its file hold stored values, keyed by the file's path;
 * Take hands the counts over and ends the collection. One test compares the counts with known
 * record sizes, and the other cuts a file to its count and loads it again.
 */
#include "data/storage/ZSavedStorageFiles.h"

#include "data/storage/CacheTestSupport.h"
#include "data/storage/StagingFolder.h"
#include "data/storage/ZDataCache.h"
#include "data/storage/ZStringCache.h"
#include "data/values/ZDataValue.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace {

using TestSupport::Saved;
using TestSupport::StagingFolder;

class SavedStorageFilesTest : public testing::Test {
protected:
    QString PathOf(const ZStorageCacheBase& cache) const
    {
        // The counts are keyed by clean absolute paths. A path in another form would not be found,
        // and QHash::value would then answer 0.
        return QDir::cleanPath(QFileInfo(m_staging.PathOf(Saved(cache).element.attribute("FileName"))).absoluteFilePath());
    }

    StagingFolder m_staging;
};

TEST_F(SavedStorageFilesTest, ASaveLearnsTheStoredBytesOfEachFileAndNothingOutsideASave)
{
    ZDataCache numbers(0);
    ASSERT_TRUE(numbers.ReserveAhead(100000, 1000));
    ASSERT_EQ(numbers.AppendValues({ZDataValue(1.0), ZDataValue(2.0), ZDataValue(3.0)}), ZDataResultCode::NoError);
    ZStringCache texts(0);
    ASSERT_EQ(texts.AppendString(ZStringDataValue(QStringLiteral("ab"))), ZDataResultCode::NoError);
    // The file is laid out for the whole run, far beyond its three values.
    ASSERT_GT(QFileInfo(PathOf(numbers)).size(), 36);

    (void)Saved(numbers);
    EXPECT_TRUE(ZSavedStorageFiles::Take().isEmpty()) << "no save was collecting";

    ZSavedStorageFiles::Begin();
    (void)Saved(numbers);
    (void)Saved(texts);
    const QHash<QString, quint64> noted = ZSavedStorageFiles::Take();
    // Three numbers at 12 bytes each make 36, whatever room was laid out ahead.
    EXPECT_EQ(noted.value(PathOf(numbers)), 36u);
    // One text record: an 8-byte head and two UTF-16 characters.
    EXPECT_EQ(noted.value(PathOf(texts)), 12u);
    EXPECT_EQ(noted.size(), 2);
    EXPECT_TRUE(ZSavedStorageFiles::Take().isEmpty()) << "the collection ended with its Take";
}

TEST_F(SavedStorageFilesTest, AFileCutToItsStoredBytesLoadsTheSameValues)
{
    // The file has to outlive the cache that wrote it, as it is cut and loaded after the block
    // below.
    SetRemoveStorageFilesOnClose(false);
    TestSupport::StorageElement saved;
    QString path;
    quint64 stored = 0;
    {
        ZDataCache numbers(0);
        ASSERT_TRUE(numbers.ReserveAhead(100000, 1000));
        ASSERT_EQ(numbers.AppendValues({ZDataValue(1.5), ZDataValue(), ZDataValue(-4.0)}), ZDataResultCode::NoError);
        ZSavedStorageFiles::Begin();
        saved = Saved(numbers);
        const QHash<QString, quint64> noted = ZSavedStorageFiles::Take();
        path = PathOf(numbers);
        stored = noted.value(path);
    }
    // The cut waits until the writing cache is destroyed, so the file does not shrink under its
    // mapping.
    ASSERT_TRUE(QFile::resize(path, static_cast<qint64>(stored)));
    ZDataCache loaded;
    ASSERT_TRUE(loaded.LoadFromXml(saved.element));
    ASSERT_EQ(loaded.GetCount(), 3u);
    ZDataValue value;
    loaded.GetValue(0, value);
    EXPECT_EQ(value.GetStoredValue(), 1.5);
    loaded.GetValue(1, value);
    EXPECT_FALSE(value.IsPresent());
    loaded.GetValue(2, value);
    EXPECT_EQ(value.GetStoredValue(), -4.0);
    // Removal on close is switched off above, so this cache is told to delete its file.
    loaded.SetDeleteFileOnClose(true);
}

}  // namespace
