#pragma once
// A child process that this one traces from system call to system call, so that a test can stop it, or kill
// it, at any point between two calls: before each call and after it. Every point is reached the same way on
// every run, whatever the clock.
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace VX::testing {

class SyscallStops {
public:
  // Starts work in a child, stopped before its first call. The child ends with work's result as its exit code
  // (without running the process's exit handlers).
  explicit SyscallStops(std::function<int()> const& work) {
    pid = ::fork();
    if (pid == 0) {
      if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(120);
      ::raise(SIGSTOP);
      ::_exit(work());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
      pid = -1;
      return;
    }
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
             reinterpret_cast<void*>(static_cast<long>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)));
  }
  SyscallStops(SyscallStops const&) = delete;
  SyscallStops& operator=(SyscallStops const&) = delete;
  ~SyscallStops() {
    if (pid > 0 && !ended) kill();
  }

  // Lets the child run to its next stop (before or after a call); false when it ended instead.
  bool step() {
    if (pid <= 0 || ended) return false;
    int signal = 0;
    for (;;) {
      int status = 0;
      if (::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal))) != 0 ||
          ::waitpid(pid, &status, 0) != pid)
        return end(-1);
      if (WIFEXITED(status)) return end(WEXITSTATUS(status));
      if (WIFSIGNALED(status)) return end(-WTERMSIG(status));
      if (WIFSTOPPED(status) && WSTOPSIG(status) == (SIGTRAP | 0x80)) return true;
      // A signal for the child itself: handed on.
      signal = WIFSTOPPED(status) ? WSTOPSIG(status) : 0;
    }
  }
  // Runs to the stop after count more (false when the child ended before).
  bool stopAfter(int count) {
    for (int k = 0; k < count; ++k)
      if (!step()) return false;
    return true;
  }
  // Kills the stopped child where it stands.
  void kill() {
    if (pid <= 0 || ended) return;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    end(-SIGKILL);
  }
  // Lets the child run to its end: its exit code, or minus the signal that ended it.
  int finish() {
    if (pid <= 0 || ended) return code;
    int status = 0;
    if (::ptrace(PTRACE_DETACH, pid, nullptr, nullptr) != 0 || ::waitpid(pid, &status, 0) != pid) {
      end(-1);
      return code;
    }
    end(WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? -WTERMSIG(status) : -1);
    return code;
  }
  bool started() const { return pid > 0; }
  bool done() const { return ended; }
  // The child's process id.
  pid_t id() const { return pid; }

private:
  bool end(int exitCode) {
    ended = true;
    code = exitCode;
    return false;
  }

  pid_t pid = -1;
  bool ended = false;
  int code = -1;
};

}  // namespace VX::testing
