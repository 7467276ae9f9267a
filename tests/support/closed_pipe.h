#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_program.h"

namespace test_support {

struct ClosedPipeRun {
  bool finished;  // false when the program was still running at the time limit (it is then killed)
  int exitCode;   // as the shell sees it: 128 + the signal for a process ended by a signal
  std::string err;
};

// Runs `program` with `args` in `cwd`, its standard output a pipe whose
// reading end is already closed, as when the reader of a pipeline has gone.
// `ignoreSigpipe` starts it with SIGPIPE ignored, as some callers do; else
// with the default action.
inline ClosedPipeRun runIntoClosedPipe(const std::string& program, const std::vector<std::string>& args,
                                       const std::string& cwd, bool ignoreSigpipe) {
  int out[2];
  int err[2];
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
  close(out[0]);
  const pid_t pid = startProgram(program, args, cwd, [&] {
    signal(SIGPIPE, ignoreSigpipe ? SIG_IGN : SIG_DFL);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
  });
  close(out[1]);
  close(err[1]);

  ClosedPipeRun run{true, 0, ""};
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      run.finished = false;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The one message a program writes there fits the pipe, so it never blocks.
  char buffer[4096];
  for (ssize_t got; (got = read(err[0], buffer, sizeof buffer)) > 0;) run.err.append(buffer, static_cast<std::size_t>(got));
  close(err[0]);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// The reader of the pipe has gone: the default SIGPIPE ends the program, as
// it does any command-line tool; with SIGPIPE ignored the write fails and a
// run that would succeed ends with 1 and the one message on standard error.
// Neither hangs, neither ends with 0.
inline void expectClosedPipeHandled(const std::string& program, const std::vector<std::string>& args,
                                    const std::string& cwd) {
  ClosedPipeRun run = runIntoClosedPipe(program, args, cwd, false);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 128 + SIGPIPE);
  run = runIntoClosedPipe(program, args, cwd, true);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "*** Fehler beim Schreiben der Ausgabe!\n");
}

// A run that fails keeps its own exit code when its output is lost too.
inline void expectFailureKeepsItsCode(const std::string& program, const std::vector<std::string>& args,
                                      const std::string& cwd, int exitCode) {
  const ClosedPipeRun run = runIntoClosedPipe(program, args, cwd, true);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, exitCode);
  EXPECT_EQ(run.err, "");
}

}  // namespace test_support
