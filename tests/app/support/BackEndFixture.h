#pragma once

#include "app/bridge/ThreadDispatcher.h"
#include "app/engine/DataEngineController.h"
#include "app/support/FakePage.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace AppTestSupport {

// A back end as the shell brings it up, with the test's main thread as the
// back-end thread: a data-engine controller whose thread runs (the engine
// itself is started only where a test lays out datasheets.xml), a request
// dispatcher and the page. The installation folder is a fresh one.
class BackEndFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the back-end loop until no request is in flight.
    bool WaitUntilDrained(int timeoutMs = 5000);
    // The folder that holds the datasheet database.
    QString SensorsFolder() const;

    virtual std::unique_ptr<IDataEngineLibraries> MakeLibraries();
    // With datasheets.xml in place, Initialize starts the engine.
    virtual bool WithDatasheets() const { return false; }
    // Runs the work on the data-engine thread and waits for it.
    static void OnEngine(const std::function<void()>& work);

    QTemporaryDir m_installation;
    std::unique_ptr<DataEngineController> m_controller;
    std::unique_ptr<ThreadDispatcher> m_dispatcher;
    std::unique_ptr<FakePage> m_page;
};

}  // namespace AppTestSupport
