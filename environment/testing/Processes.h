#pragma once
// For tests of processes racing side by side on one folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace VX::testing {

// Forks processes children, the p-th (from 0) running body(p) and exiting 0 when it returns true, and waits for
// them all: a failure when a fork fails or a child exits otherwise.
inline void inProcesses(int processes, std::function<bool(int)> const& body) {
  std::vector<pid_t> children;
  for (int p = 0; p < processes; ++p) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(body(p) ? 0 : 1);
    ASSERT_GT(pid, 0);
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

}  // namespace VX::testing
