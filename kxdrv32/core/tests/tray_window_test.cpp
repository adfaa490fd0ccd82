#include <gtest/gtest.h>
TEST(Placeholder, tray_window) {}
