// Test entry point: queue threads and timers need a QCoreApplication, and every
// run gets a fresh home folder so no test sees another run's files. The main
// thread stands in for the data-engine thread, so it gets a queue too: workers'
// completions and other threads' notices come back to it through its event
// loop, which the tests run while they wait.
#include <QtCore/QCoreApplication>

#include "core/threads/WinThreadWithMessageQueue.h"

#include <gtest/gtest.h>

#include "support/TempHome.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    WinThreadWithMessageQueue mainQueue;
    mainQueue.GetQueue()->AdoptCurrentThread();
    TestSupport::TempHome home;
    return RUN_ALL_TESTS();
}
