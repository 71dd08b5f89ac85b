#include "data/repository/export/ExportTestSupport.h"


namespace ExportTests {

void ExportTest::TearDown()
{
    ZDataRepository::Destroy();
}

QByteArray ExportTest::Golden(const QString& name)
{
    return TestSupport::StagingFolder::Bytes(QStringLiteral(KELVANE_FIXTURES_DIR "/export/") + name);
}

}  // namespace ExportTests
