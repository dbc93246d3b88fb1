#include "support/TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    corvanta::testing::prepareTestProcess();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
