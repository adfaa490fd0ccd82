#include <gtest/gtest.h>
TEST(Placeholder, session_preparation) {}
