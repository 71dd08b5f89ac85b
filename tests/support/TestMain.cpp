// Test entry point: queue threads and timers need a QCoreApplication, and every
// run gets a fresh home folder so no test sees another run's files.
#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include "support/TempHome.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    TestSupport::TempHome home;
    return RUN_ALL_TESTS();
}
