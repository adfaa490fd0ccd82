#include <gtest/gtest.h>
TEST(Placeholder, line_record) {}
