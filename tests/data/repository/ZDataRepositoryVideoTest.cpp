/*
 * Checks the three repository factories for video columns and who has to register their result.
 * The live camera column is handed to the caller unregistered, while snapshot and analysis columns
 * can be looked up by id straight away.
 */
#include "data/repository/RepositoryFixture.h"

#include "data/measurements/video/ZVideoAnalysisMeasurement.h"
#include "data/measurements/video/ZVideoDataSource.h"
#include "data/measurements/video/ZVideoSnapshotDataSource.h"
#include "data/values/DataSourceTypes.h"
#include "hardware/api/FakeVideoHardware.h"

#include <memory>

namespace TestSupport {
namespace {

TEST_F(RepositoryTest, ALiveCameraColumnIsNamedAndLeftForTheCallerToAdd)
{
    // The test owns this column, since the repository does not list it; the unique_ptr frees it at
    // the end.
    std::unique_ptr<ZData::IVideoDataSource> source(repository->CreateVideoDataSource(QStringLiteral("Camera")));
    ASSERT_NE(dynamic_cast<ZVideoDataSource*>(source.get()), nullptr);
    EXPECT_EQ(source->GetDataSourceType(), ZDataSourceType::Video);
    EXPECT_EQ(source->GetLongName(), QStringLiteral("Camera"));
    EXPECT_FALSE(source->GetEUID().isNull());
    EXPECT_EQ(repository->GetDataSource(source->GetEUID()), nullptr);
}

TEST_F(RepositoryTest, ASnapshotPictureColumnIsNamedAndRegistered)
{
    for (const bool noSensor : {false, true}) {
        // Held as a plain pointer because the column is registered with the repository, as the
        // lookup below confirms.
        ZData::IVideoDataSource* source =
            repository->CreateVideoSnapshotDataSource(QStringLiteral("Pictures"), noSensor);
        auto* pictures = dynamic_cast<ZVideoSnapshotDataSource*>(source);
        ASSERT_NE(pictures, nullptr);
        // The factory's argument is the negation of what the column reports: false gives a column
        // with a sensor, true one without.
        EXPECT_EQ(pictures->HasSensor(), !noSensor);
        EXPECT_EQ(source->GetLongName(), QStringLiteral("Pictures"));
        EXPECT_EQ(repository->GetDataSource(source->GetEUID()), source);
    }
}

// The camera outlives the repository that holds the column.
class VideoAnalysisFactoryTest : public RepositoryTest {
protected:
    FakeVideoSensor camera;
    // Only the address matters: the column hands it back as its caller context, and the value is
    // not read here.
    int context = 0;
};

TEST_F(VideoAnalysisFactoryTest, AVideoAnalysisColumnTakesItsCameraContextAndObject)
{
    const ZDataToken token = repository->CreateVideoAnalysisMeasurement(
        7, QStringLiteral("Ball X"), QStringLiteral("ball"), 1, &camera, &context);
    auto* column = dynamic_cast<ZVideoAnalysisMeasurement*>(repository->GetDataSource(token.GetEUID()));
    ASSERT_NE(column, nullptr);
    // The leading 7 arrives as the generic type and the later 1 as the independent variable type;
    // distinct numbers reveal a swap of the two.
    EXPECT_EQ(column->GetGenericType(), 7);
    EXPECT_EQ(column->GetIndependentVariableType(), 1);
    EXPECT_EQ(column->GetLongName(), QStringLiteral("Ball X"));
    EXPECT_EQ(column->GetObjectName(), QStringLiteral("ball"));
    // Camera and context are compared by address, as both are members of the fixture that the
    // column refers to.
    EXPECT_EQ(column->GetVideoSensor(), &camera);
    EXPECT_EQ(column->GetCallerContext(), &context);
}

}  // namespace
}  // namespace TestSupport
