#include "data/repository/export/ExportTestSupport.h"

#include "data/bundles/ZSelectionManager.h"

namespace ExportTests {

void ExportTest::TearDown()
{
    ZDataRepository::Destroy();
    delete ZSelectionManager::Instance();
}

QByteArray ExportTest::Golden(const QString& name)
{
    return TestSupport::StagingFolder::Bytes(QStringLiteral(KELVANE_FIXTURES_DIR "/export/") + name);
}

}  // namespace ExportTests
