// What only a real display shows: windows exposed and painted, focus, sizes. These tests run
// on the xcb platform, under Xvfb when the machine has no display (the test command starts
// xvfb-run).
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
