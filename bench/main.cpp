// The benchmarks' main: the game's types and the benchmarks' own are registered before any
// benchmark builds a world.
#include "bot/autoplay.h"
#include "game_types.h"

#include <benchmark/benchmark.h>

namespace bench
{
void register_core_bench_types();
}

int main(int argc, char** argv)
{
    game::register_game_types();
    bench::register_core_bench_types();
    game::install_autoplay(); // the whole-program runs play with the bot at the controls
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
