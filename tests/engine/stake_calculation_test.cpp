#include <gtest/gtest.h>
// engine tests follow
TEST(Placeholder, Builds) {}
