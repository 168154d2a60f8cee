#include <QCoreApplication>
#include <gtest/gtest.h>

// Qt needs its application object before any test touches files, locales or signals.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
