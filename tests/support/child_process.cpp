/*
 * Starts test programs as child processes with a merged environment and gathers their output.
 * RunChildSignalled forks, points the child's standard output and error at two pipes and execs the
 * program. It then polls both pipes until each reaches end of file, sending timed signals and one
 * SIGKILL past the deadline, and reaps the child. StartChild instead hands the read end of a
 * standard error pipe to the caller. ReadStderr drains that pipe, and WaitChild closes it and
 * reaps the child, so any reading must come before WaitChild.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

extern char** environ;

namespace dorvex::preload_test {

namespace {

// Keeps each inherited entry whose name is not a key of `env`, then appends each key that has a
// non-empty value. For example, {"LANG": ""} drops LANG and {"LANG": "C"} replaces it. An entry
// without '=' is matched by its whole text.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& env) {
  std::vector<std::string> merged;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (!env.count(name)) merged.push_back(entry);
  }
  for (const auto& [name, value] : env) {
    if (!value.empty()) merged.push_back(name + "=" + value);
  }
  return merged;
}

// envp points into the strings of `environment`, while argv points into the caller's program and
// args, which must outlive the exec.
struct Invocation {
  std::vector<std::string> environment;
  std::vector<char*> argv, envp;
};

// Built before fork, so the child allocates nothing between fork and execve.
Invocation InvocationOf(const std::string& program, const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& env) {
  Invocation call;
  call.environment = MergedEnvironment(env);
  call.argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) call.argv.push_back(const_cast<char*>(a.c_str()));
  // execve needs both arrays to end in a null pointer.
  call.argv.push_back(nullptr);
  for (auto& e : call.environment) call.envp.push_back(e.data());
  call.envp.push_back(nullptr);
  return call;
}

}  // namespace

StartedChild StartChild(const std::string& program, const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& env,
                        const std::string& stdoutFile, int stderrPipeBytes) {
  StartedChild child;
  Invocation call = InvocationOf(program, args, env);
  int err[2];
  if (pipe(err) != 0) return child;
  // The kernel may round this size up, so the pipe can hold somewhat more than asked.
  if (stderrPipeBytes > 0) fcntl(err[1], F_SETPIPE_SZ, stderrPipeBytes);
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // WaitChild reads exit 126 as an unopenable output file and 127 as a failed execve, like any
    // other exit status.
    if (out < 0) _exit(126);
    dup2(out, STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(err[0]);
    close(err[1]);
    execve(program.c_str(), call.argv.data(), call.envp.data());
    _exit(127);
  }
  // The parent drops its write end, so reads see end of file once the child side closes.
  close(err[1]);
  if (pid < 0) {
    close(err[0]);
    return child;
  }
  child.pid = pid;
  child.errFd = err[0];
  return child;
}

// Blocks until the child closes standard error or a read fails, returning whatever arrived before
// that.
std::string ReadStderr(StartedChild& child) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(child.errFd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

// The pipe is closed before waiting, so a child blocked writing to a full pipe gets an error
// rather than waiting forever. The result is -1 when the child was never started, when waitpid
// fails, or when a signal ended it. Resetting pid makes a second call return -1.
int WaitChild(StartedChild& child, int* signal) {
  if (child.errFd >= 0) close(child.errFd);
  child.errFd = -1;
  int status = 0;
  if (child.pid < 0 || waitpid(child.pid, &status, 0) != child.pid) return -1;
  child.pid = -1;
  if (signal != nullptr) *signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env, int limitSeconds,
                     int interruptAfterMs) {
  std::vector<TimedSignal> signals;
  if (interruptAfterMs >= 0) signals.push_back({interruptAfterMs, SIGINT});
  return RunChildSignalled(program, args, env, limitSeconds, signals);
}

ChildResult RunChildSignalled(const std::string& program, const std::vector<std::string>& args,
                              const std::map<std::string, std::string>& env, int limitSeconds,
                              const std::vector<TimedSignal>& signals, int stdoutLines) {
  ChildResult result;
  Invocation call = InvocationOf(program, args, env);

  int out[2];
  int err[2];
  // On pipe failure the default exitCode of -1 is returned with empty output.
  if (pipe(out) != 0 || pipe(err) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]);
    close(err[0]);
    close(out[1]);
    close(err[1]);
    execve(program.c_str(), call.argv.data(), call.envp.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);

  const auto started = std::chrono::steady_clock::now();
  const auto deadline = started + std::chrono::seconds(limitSeconds);
  size_t nextSignal = 0;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  bool killed = false;
  while (open > 0) {
    // SIGKILL is sent at most once. Both pipes then reach end of file, which ends the loop within
    // about one poll period after the deadline.
    if (!killed && std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      killed = true;
    }
    // Signals are taken strictly in list order, so an earlier time placed later waits. With {100
    // ms, SIGINT} then {50 ms, SIGTERM}, both go out at 100 ms.
    while (nextSignal < signals.size() &&
           std::chrono::steady_clock::now() >=
               started + std::chrono::milliseconds(signals[nextSignal].afterMs)) {
      kill(pid, signals[nextSignal++].signal);
    }
    // Polls in 5 ms steps while signals are pending, for timing, and otherwise in 1 s steps. A
    // poll error, an interruption included, ends reading.
    if (poll(fds, 2, nextSignal < signals.size() ? 5 : 1000) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP is accepted so a hung-up pipe is read to its zero-byte end and its slot is closed.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      }
      // Newlines are counted over all output so far, and the check runs after a whole chunk is
      // appended. With stdoutLines 2 and the chunk "a\nb\nc\n", all three lines are kept. With 0,
      // standard output closes after the first read.
      const bool enough = i == 0 && stdoutLines >= 0 &&
                          std::count(result.out.begin(), result.out.end(), '\n') >= stdoutLines;
      if (n <= 0 || enough) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// PATH directories are tried in order and the first executable match wins. An unset PATH falls
// back to /usr/bin:/bin, and no match gives an empty string.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Splits on newlines. An empty needle matches every line.
std::vector<std::string> LinesWith(const std::string& text, const std::string& needle) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find(needle) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

}  // namespace dorvex::preload_test
