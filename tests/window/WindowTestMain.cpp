// Entry of the window tests: the asset scheme must be known before the
// application object exists, and the web view needs a QApplication (the
// tests run under a virtual display). Every run gets a fresh home folder.
#include "app/shell/window/AssetScheme.h"
#include "support/TempHome.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    AssetScheme::Register();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    TestSupport::TempHome home;
    return RUN_ALL_TESTS();
}
