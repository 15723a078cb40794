// The main() of the test programs that need no display (the math module, the
// scene as data): GoogleTest's, run with DISPLAY unset whoever starts it, so
// that code which needs an X display or an OpenGL context fails here instead
// of quietly using the one the other suites run under.
#include <gtest/gtest.h>

#include <cstdlib>  // for: unsetenv()

int main(int argc, char** argv) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
