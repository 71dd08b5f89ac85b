// The file handler's dialogs over the dispatcher's pooled workers: one
// dialog at a time, each reply with its own id.
#include "app/support/BackEndFixture.h"
#include "platform/dialogs/IFileDialogs.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

using AppTestSupport::RequestText;

// Dialogs that stay open until the test closes them, answering the title.
class HeldOpenFileDialogs final : public Platform::IFileDialogs {
public:
    std::string Show(const Platform::FileDialogRequest& request) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_shown;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_closed >= m_shown; });
        return "/chosen/" + request.title;
    }
    int Shown() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_shown;
    }
    void CloseOne()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_closed;
        m_changed.notify_all();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_shown = 0;
    int m_closed = 0;
};

// Runs the back-end loop until the condition holds or the time is up.
template <typename Condition>
bool ProcessEventsUntil(Condition condition, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

class FileHandlerThreadsTest : public AppTestSupport::BackEndFixture {
protected:
    void SetUp() override
    {
        BackEndFixture::SetUp();
        Platform::InstallFileDialogs(&m_dialogs);
    }
    void TearDown() override
    {
        Platform::InstallFileDialogs(nullptr);
        BackEndFixture::TearDown();
    }

    HeldOpenFileDialogs m_dialogs;
};

TEST_F(FileHandlerThreadsTest, ASecondDialogWaitsUntilTheFirstReplyIsOut)
{
    const char* saveParams =
        R"({"title":"first","initialLocation":"/","defaultFileName":"a",)"
        R"("fileExtensions":[{"fileExtension":"*.vrlab","description":"Labs","mimeType":""}]})";
    ASSERT_EQ(m_page->Send(RequestText("save", "FileHandler", "saveFileDialog", saveParams)), 0);
    ASSERT_TRUE(ProcessEventsUntil([this] { return m_dialogs.Shown() == 1; }));
    ASSERT_EQ(m_page->Send(RequestText("open", "FileHandler", "openFileDialog",
                                       R"({"title":"second","initialLocation":"/","fileExtensions":[]})")),
              0);
    // Other file requests go on meanwhile.
    EXPECT_EQ(m_page->AskResult("FileHandler", "exists", R"({"filePath":"/"})"), JsonValue(true));
    EXPECT_EQ(m_dialogs.Shown(), 1) << "the second dialog waits at the gate";

    m_dialogs.CloseOne();
    const std::optional<AppTestSupport::DecodedReply> first = m_page->WaitReply("save");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->result, JsonValue(JsonObject{{"filePath", "/chosen/first"}}));
    ASSERT_TRUE(ProcessEventsUntil([this] { return m_dialogs.Shown() == 2; }));
    m_dialogs.CloseOne();
    const std::optional<AppTestSupport::DecodedReply> second = m_page->WaitReply("open");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->result, JsonValue(JsonObject{{"filePath", "/chosen/second"}}));
    EXPECT_TRUE(WaitUntilDrained());
}

}  // namespace
