// Support for the test commands (scan bler, scan atip, perf): interrupts, confirmation and the
// report of the end.
#include "cli/commands/test_run.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "engines/journal/journal_file.h"
#include "system/console.h"
#include "system/pacing_stop.h"
#include "system/text.h"

namespace dorvex::cli {

namespace {

std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

// The handler stays: a second request while the test closes down must not end the program.
// After a stop the program is on its way out (a cancelled test ends the run): the requests
// still coming (a burst of Ctrl-C, `timeout` signalling the group) stay caught, so it ends
// with its own status rather than killed.
StopOnInterrupt::StopOnInterrupt()
    : watch_(stopRequested, InterruptKinds::kAnyStop, RepeatedInterrupt::kCaught) {}

void StopOnInterrupt::Run(TestSession& session, const PreparedTest& test,
                          ConsoleFollower& follower) {
  InterruptWatch::StartThreadShielded([&] { session.Start(test); });
  FollowToTheEnd(session, follower, stopRequested);
}

void FollowToTheEnd(TestSession& session, ConsoleFollower& follower,
                    const std::atomic<bool>& stop) {
  // A look 20 times a second: the progress line is drawn at most 10 times a second, and a
  // slow terminal only makes the looks fewer.
  constexpr auto kLookEvery = std::chrono::milliseconds(50);
  bool stopping = false;
  while (!session.WaitFor(kLookEvery)) {
    if (stop.load() && !stopping) {
      stopping = true;
      StopVirtualPacing();
      session.Stop();
    }
    follower.Follow(session);
  }
  session.Wait();
  follower.Follow(session);
}

bool StopRequested() {
  return stopRequested.load();
}

int NotPrepared() {
  return stopRequested.load() ? 130 : 1;
}

bool Confirm(const std::string& question) {
  std::cerr << question << " [y/N] " << std::flush;
  std::string answer;
  if (!TypedBeforeStop(stopRequested) || !std::getline(std::cin, answer)) {
    std::cerr << "\n";
    return false;
  }
  for (char& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return answer == "y" || answer == "yes";
}

bool ConfirmWrite(const std::string& question) {
  if (Confirm(question)) return true;
  std::cerr << "Nothing written.\n";
  return false;
}

std::string DriveName(AtapiDevice& dev) {
  const DriveRecord* drive = dev.CurrentDrive();
  return drive != nullptr ? drive->displayName : std::string("the drive");
}

std::optional<PreparedTest> PrepareOnConsole(AtapiDevice& dev, const TestRequest& request,
                                             StatusOutput& status, std::string* refusal) {
  // A Ctrl-C while the disc is measured (up to a minute on a real drive) ends the wait.
  Preparation preparation = PrepareTest(
      dev, request, [&status](const std::string& text) { status.SetStatusText(text); },
      &stopRequested);
  if (!preparation.test && stopRequested.load()) preparation.refusal = "Cancelled.";
  if (!preparation.test) {
    std::cerr << preparation.refusal << "\n";
    if (refusal != nullptr) *refusal = preparation.refusal;
  }
  return std::move(preparation.test);
}

void JournalTests(TestSession& session, AtapiDevice& dev) {
  const std::filesystem::path folder = JournalFolder();
  if (folder.empty()) std::cerr << kNoJournalFolder << " No journal is kept of this test.\n";
  session.KeepJournals(folder, DriveName(dev));
}

void ForgetJournalWhenSaved(const TestSession& session, bool filesAsked, bool saved) {
  if (!filesAsked || !saved || session.JournalFile().empty()) return;
  std::error_code ec;
  std::filesystem::remove(session.JournalFile(), ec);
}

bool Saved(const FileResult& result) {
  if (!result.ok) std::cerr << TerminalText(result.message) << "\n";
  return result.ok;
}

bool ScanRan(const TestOutcome& outcome) {
  return outcome.end == TestEnd::kDone || outcome.end == TestEnd::kCancelled;
}

int ScanNotRun(const TestOutcome& outcome, const StatusOutput& status) {
  const std::string reason = outcome.reason.empty() ? "The scan did not run." : outcome.reason;
  if (!status.Shown(reason)) std::cerr << reason << "\n";
  return 1;
}

int ScanEnded(const TestOutcome& outcome, bool saved, bool quiet) {
  const bool cancelled = outcome.end == TestEnd::kCancelled;
  // A scan whose files were not saved is not done: the reason is on standard error.
  if ((cancelled || saved) && !quiet)
    std::cout << (cancelled ? "Cancelled." : "Done.") << std::endl;
  if (!saved) return 1;
  return cancelled ? 130 : 0;
}

}  // namespace dorvex::cli
