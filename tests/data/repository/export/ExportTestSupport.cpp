/*
 * Destroys the repository after each test that SetUp created it for, and reads expected bytes from
 * the export fixtures.
 */
#include "data/repository/export/ExportTestSupport.h"
#include "support/Fixtures.h"


namespace ExportTests {

void ExportTest::TearDown()
{
    ZDataRepository::Destroy();
}

QByteArray ExportTest::Golden(const QString& name)
{
    return TestSupport::StagingFolder::Bytes(TestSupport::FixturePath(QStringLiteral("export/") + name));
}

}  // namespace ExportTests
