/*
 * Builds a running back end around each test and takes it apart again. The controller comes up
 * first, then the dispatcher, then the page wired to it, and teardown drops them in reverse.
 */
#include "app/support/BackEndFixture.h"

#include "app/support/FakeEngineLibraries.h"

#include "platform/folders/StandardFolders.h"
#include "support/EventLoop.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace AppTestSupport {

void BackEndFixture::SetUp()
{
    ASSERT_TRUE(m_installation.isValid());
    Platform::SetInstallationFolder(m_installation.path());
    if (WithDatasheets()) {
        QDir().mkpath(SensorsFolder());
        // Opening for writing creates the file empty; it closes at the end of this block, before
        // Initialize runs.
        QFile file(SensorsFolder() + QStringLiteral("datasheets.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    m_controller = std::make_unique<DataEngineController>(MakeLibraries());
    m_controller->Initialize(QStringLiteral("en-US"));
    m_dispatcher = std::make_unique<ThreadDispatcher>();
    m_page = std::make_unique<FakePage>(m_dispatcher.get());
}

void BackEndFixture::TearDown()
{
    WaitUntilDrained();
    // The page keeps a raw pointer to the dispatcher, so it goes first.
    m_page.reset();
    m_dispatcher.reset();
    m_controller->StopDataEngineThread();
    m_controller.reset();
    Platform::SetInstallationFolder(QString());
}

bool BackEndFixture::WaitUntilDrained(int timeoutMs)
{
    return TestSupport::ProcessEventsUntil([this] { return m_dispatcher->RequestsInFlight() == 0; }, timeoutMs);
}

QString BackEndFixture::SensorsFolder() const
{
    return m_installation.path() + QStringLiteral("/Assets/BundleResources/Sensors/");
}

void BackEndFixture::OnEngine(const std::function<void()>& work)
{
    // A failed assertion returns from this function only; the calling test goes on with the
    // failure recorded.
    ASSERT_TRUE(DataEngineController::PostWorkOnDataEngineThread(work));
}

std::unique_ptr<IDataEngineLibraries> BackEndFixture::MakeLibraries()
{
    return std::make_unique<NoExtraEngineLibraries>();
}

}  // namespace AppTestSupport
