// Peak memory of `dorvex-cli compare` on two 64 MB saved CD scans: the command runs as a child
// and its largest resident size (getrusage's ru_maxrss) is reported, with the file's size for
// scale. The saved-scan reader keeps no samples, so the peak must stay below the file's size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kFileBytes = 64u * 1024 * 1024;

// A CD scan as the command line saves it: a sample each 75 sectors, C1 and C2 counts.
fs::path WriteScan(const fs::path& file, unsigned seed) {
  std::ofstream out(file, std::ios::binary);
  std::string line;
  std::uintmax_t written = 0;
  for (int32_t position = 0; written < kFileBytes; position += 75) {
    const unsigned c1 = (static_cast<unsigned>(position) / 75 * 2654435761u + seed) % 400;
    line = std::to_string(position) + "," + std::to_string(c1) + "," + std::to_string(c1 / 300) +
           "\r\n";
    out << line;
    written += line.size();
  }
  return file;
}

// Runs the command line on the two files; its peak resident size in bytes, -1 on failure.
long long PeakOfCompare(const fs::path& a, const fs::path& b) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    execl(DORVEX_CLI, DORVEX_CLI, "compare", a.c_str(), b.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return -1;
  }
  return static_cast<long long>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}

void BM_CompareSavedScansPeakMemory(benchmark::State& state) {
  const fs::path dir =
      fs::temp_directory_path() / ("dorvex-compare-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path a = WriteScan(dir / "a.csv", 1);
  const fs::path b = WriteScan(dir / "b.csv", 7);
  long long peak = 0;
  for (auto _ : state) {
    peak = PeakOfCompare(a, b);
    if (peak < 0) {
      state.SkipWithError("dorvex-cli compare failed");
      break;
    }
  }
  state.counters["file_MB"] = static_cast<double>(fs::file_size(a)) / (1024.0 * 1024.0);
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  fs::remove_all(dir);
}
BENCHMARK(BM_CompareSavedScansPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
