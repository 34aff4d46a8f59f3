#include "platform/app/runner.h"

int main(int argc, char** argv) { return platform::run_main(argc, argv); }
