#include <gtest/gtest.h>
TEST(Placeholder, line_window) {}
