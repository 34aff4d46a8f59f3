#include "platform/app/runner.h"
#include "platform/app/window.h"

int main(int argc, char** argv)
{
    platform::install_window_backends(); // the window, the offscreen renderer and scripted clicks
    return platform::run_main(argc, argv);
}
