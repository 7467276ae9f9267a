/*
 * Runs a program by fork and exec and collects its output and exit code. runProgram hands
 * startProgram a callback that points the child's standard streams at pipes or a file, then drains
 * the pipes to their end before it waits for the child.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace test_support {

namespace {

// Serves whichever pipe has data, because reading one to its end first could leave the child
// blocked on the other, full one. Closes both descriptors.
void drain(int outFd, int errFd, std::string& out, std::string& err) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = (outFd >= 0) + (errFd >= 0);
  if (outFd < 0) fds[0].fd = -1;
  char buffer[65536];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) throw std::runtime_error("poll failed");
    for (int n = 0; n < 2; ++n) {
      // Tests for any event, not just POLLIN: a closed write end may show as POLLHUP alone.
      if (fds[n].fd < 0 || fds[n].revents == 0) continue;
      const ssize_t got = read(fds[n].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[n]->append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds[n].fd);
        fds[n].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

pid_t startProgram(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                   const std::function<void()>& prepare) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    prepare();
    // Comes after `prepare`, so relative paths opened there start from the caller's directory,
    // while a relative `program` is looked up from `cwd`.
    if (chdir(cwd.c_str()) != 0) _exit(127);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd, const std::string& stdoutPath,
                     const std::vector<std::pair<std::string, std::string>>& environment) {
  int outPipe[2] = {-1, -1};
  int errPipe[2];
  if ((stdoutPath.empty() && pipe(outPipe) != 0) || pipe(errPipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t pid = startProgram(program, args, cwd, [&] {
    if (stdoutPath.empty()) {
      dup2(outPipe[1], STDOUT_FILENO);
    } else {
      const int fd = open(stdoutPath.c_str(), O_WRONLY);
      if (fd < 0) _exit(127);
      dup2(fd, STDOUT_FILENO);
    }
    dup2(errPipe[1], STDERR_FILENO);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
  });
  // While the parent holds a write end open, drain would never see end of file.
  if (stdoutPath.empty()) close(outPipe[1]);
  close(errPipe[1]);
  RunResult result;
  drain(stdoutPath.empty() ? outPipe[0] : -1, errPipe[0], result.out, result.err);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by signal 9 gives 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace test_support
