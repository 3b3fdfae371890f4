#pragma once

#include <vector>

#include "ui/charts/bar.h"

// What the window's benchmarks share: a whole disc's bars and an offscreen application.
namespace dorvex::bench {

// The bars of a whole dual-layer DVD scan: 300,000 of them, heights spread by `seed`, with a
// green marker bar every 20,011 bars.
std::vector<ui::Bar> WholeDiscBars(int seed);

// Runs the benchmarks named on the command line inside an offscreen QApplication.
int RunOffscreenBenchmarks(int argc, char** argv);

}  // namespace dorvex::bench
