#include <gtest/gtest.h>
TEST(Placeholder, engine_process) {}
