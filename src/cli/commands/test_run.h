#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "cli/console/console_follower.h"
#include "cli/console/status_output.h"
#include "drive/atapi_device.h"
#include "engines/results/result_files.h"
#include "engines/session/test_session.h"
#include "system/interrupts.h"

// What the command-line test commands share around a running test thread: Ctrl-C asks the
// test to stop, a write asks for the user's word first, and the end is reported alike.
namespace dorvex::cli {

// While it lives, SIGINT, SIGTERM and SIGHUP (on Windows Ctrl-C, Ctrl-Break and closing the
// console) ask the test to stop, also its checks before it and a question to the user (so it
// is made before them). Further ones change nothing: the program ends only after the drive has
// left its measuring mode, a written disc is closed and the result files are written (SIGQUIT
// still ends it at once).
// A stop also ends the pacing of virtual drives, so the closing steps never wait on it.
class StopOnInterrupt {
 public:
  StopOnInterrupt();
  StopOnInterrupt(const StopOnInterrupt&) = delete;
  StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

  // Starts the test with the signals blocked on the session's thread, so they reach the
  // waiting thread, and follows it on this thread to its end (`follower` shows what it
  // reports), forwarding an interrupt as Stop.
  void Run(TestSession& session, const PreparedTest& test, ConsoleFollower& follower);

 private:
  InterruptWatch watch_;
};

// Follows a started test on this thread until it has ended and everything it reported has been
// shown; `stop` is looked at between looks (a stop asked for: Stop, and pacing ends).
void FollowToTheEnd(TestSession& session, ConsoleFollower& follower, const std::atomic<bool>& stop);

// A stop was asked for (by a signal while a StopOnInterrupt lives).
bool StopRequested();
// The exit status of a test that did not get past its checks: 130 when the user stopped them,
// otherwise 1.
int NotPrepared();

// Asks `question` followed by " [y/N] " on standard error and reads an answer from standard
// input; only "y" or "yes" (any case) agree. No answer (end of input) is a no.
bool Confirm(const std::string& question);
// Confirm, with "Nothing written." on standard error when the answer is no.
bool ConfirmWrite(const std::string& question);
// The selected drive's name as the drive list shows it ("the drive" when it has none).
std::string DriveName(AtapiDevice& dev);

// The checks before a test, with the status texts of measuring the disc on standard error;
// nothing, with the reason on standard error (and in `refusal` when given), when the test
// cannot run.
std::optional<PreparedTest> PrepareOnConsole(AtapiDevice& dev, const TestRequest& request,
                                             StatusOutput& status, std::string* refusal = nullptr);

// Journals the session's tests in the user's state folder under the drive's name.
void JournalTests(TestSession& session, AtapiDevice& dev);
// Said when neither XDG_STATE_HOME nor a home folder gives the journals a place.
inline constexpr const char* kNoJournalFolder =
    "No folder for the scan journals: set HOME or XDG_STATE_HOME to an absolute path.";
// Removes the last test's journal once the files the user asked for are written: they hold
// all it holds. A test whose files were not asked for, or not written, keeps its journal.
void ForgetJournalWhenSaved(const TestSession& session, bool filesAsked, bool saved);

// A result file: true when written, otherwise false with the reason on standard error.
bool Saved(const FileResult& result);

// The scan reached its end or was stopped by the user.
bool ScanRan(const TestOutcome& outcome);
// A scan that did not run to an end: its reason on standard error (unless `status` showed it
// already); the exit status, 1.
int ScanNotRun(const TestOutcome& outcome, const StatusOutput& status);
// A scan that ran: "Done." (only when its files were saved) or "Cancelled." on standard
// output (unless `quiet`: a JSON document says it); the exit status, 1 when a file was not
// saved, else 130 when cancelled and 0 when done.
int ScanEnded(const TestOutcome& outcome, bool saved, bool quiet = false);

}  // namespace dorvex::cli
