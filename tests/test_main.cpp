// The main of every test binary: its folder's registration.cpp names the types its tests build
// worlds from, and they are registered before the first test runs.
#include <gtest/gtest.h>

void register_tested_types();

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    register_tested_types();
    return RUN_ALL_TESTS();
}
