// A whole DVD+R DL error-rate scan at full virtual speed, run from the window (offscreen, real-time
// charts on and off) and with no window, in one run. The window reads the test about 30 times a
// second and never makes it wait, so the wall times should be close (goals: window with real-time
// charts / alone <= 1.1, real-time charts on / off <= 1.1).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <cstdio>
#include <ctime>
#include <map>

#include "engines/session/test_session.h"
#include "ui/main/main_window.h"
#include "virtual/virtual_backend.h"

namespace {

using dorvex::ui::MainWindow;

std::map<std::string, double> g_seconds;

// CPU seconds of the calling thread, or of the whole process.
double CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::unique_ptr<dorvex::AtapiDevice> VirtualDevice() {
  std::string error;
  dorvex::Backends backends;
  backends.extra.push_back(dorvex::MakeVirtualBackend({"dvd+r-dl"}, 0.0, error));
  auto dev = std::make_unique<dorvex::AtapiDevice>(dorvex::TransportMode::AspiPreferred,
                                                   std::move(backends));
  dev->SelectDrive(0);
  return dev;
}

void BM_ScanAlone(benchmark::State& state) {
  const int pifSum = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto dev = VirtualDevice();
    dorvex::TestSession session(*dev);
    dorvex::TestRequest request;
    request.piSum = pifSum == 1 ? 1 : 8;
    request.pifSum = 1;
    // As from the window: the second scan is measured.
    session.Start(request);
    session.Wait();
    QElapsedTimer timer;
    timer.start();
    const double cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    session.Start(request);
    session.Wait();
    g_seconds["alone/" + std::to_string(pifSum)] = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    g_seconds["alone-cpu/" + std::to_string(pifSum)] = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
  }
}

void BM_ScanFromWindow(benchmark::State& state) {
  const int pifSum = static_cast<int>(state.range(0));
  const bool realtime = state.range(1) != 0;
  for (auto _ : state) {
    dorvex::ui::WindowOptions options;
    options.source = dorvex::ui::DriveSource({"dvd+r-dl"}, 0.0, [] { return dorvex::Backends{}; });
    options.splash = false;
    options.dialogs.show = [](auto, const QString&) {};
    options.dialogs.ask = [](const QString&) { return true; };
    MainWindow window(std::move(options));
    window.Start();
    window.show();
    // Shown and laid out before the test, as a user sees it.
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    window.findChild<QCheckBox*>("chkRTChart0")->setChecked(realtime);
    window.findChild<QLineEdit*>("txtPISum0")->setText(pifSum == 1 ? "1" : "8");
    window.findChild<QLineEdit*>("txtPOSum0")->setText("1");
    bool ended = false;
    QObject::connect(&window, &MainWindow::TestFinished, [&ended] { ended = true; });
    const auto scan = [&window, &ended] {
      ended = false;
      window.StartTest();
      while (!ended) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    };
    // The first scan finds the window's one-time work (fonts, the charts' paint buffers) still
    // to do: the second one is measured, as a user's next scan.
    scan();
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    const double cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double uiCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    scan();
    const std::string sums = std::to_string(pifSum) + (realtime ? "" : "/off");
    g_seconds["window/" + sums] = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    g_seconds["ui-cpu/" + sums] = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - uiCpu;
    g_seconds["window-cpu/" + sums] = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
  }
}

// Sums 1/1 and 8/1.
BENCHMARK(BM_ScanAlone)
    ->Arg(1)
    ->Arg(8)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ScanFromWindow)
    ->Args({1, 1})
    ->Args({8, 1})
    ->Args({1, 0})
    ->Args({8, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  for (const char* sums : {"1", "8"}) {
    const double alone = g_seconds[std::string("alone/") + sums];
    const double window = g_seconds[std::string("window/") + sums];
    if (alone > 0 && window > 0) {
      std::printf("PI sum %s, PIF sum 1: window %.3f s, alone %.3f s, ratio %.3f (goal <= 1.1)\n",
                  sums, window, alone, window / alone);
      // What does not depend on the machine's load: the CPU the window's thread spends
      // during the test, against the CPU of the scan alone.
      const double ui = g_seconds[std::string("ui-cpu/") + sums];
      const double aloneCpu = g_seconds[std::string("alone-cpu/") + sums];
      const double windowCpu = g_seconds[std::string("window-cpu/") + sums];
      std::printf(
          "  CPU: scan alone %.3f s; from the window %.3f s, of which the window's "
          "thread %.3f s (%.0f %% of the scan alone)\n",
          aloneCpu, windowCpu, ui, aloneCpu > 0 ? 100.0 * ui / aloneCpu : 0.0);
    }
    const double off = g_seconds[std::string("window/") + sums + "/off"];
    if (off > 0 && window > 0) {
      std::printf("  real-time charts on %.3f s, off %.3f s, ratio %.3f (goal <= 1.1)\n", window,
                  off, window / off);
    }
  }
  benchmark::Shutdown();
  return 0;
}
