// Running part of a test as a user to whom file modes apply: the tests may
// run as root, who reads and writes every file whatever its mode.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace pelko::testing {

// Runs `body` in a forked child, which first becomes the unprivileged user
// 65534 when this process runs as root. `body` returns the failures it saw;
// they come back here, one per element, with a line of their own when the
// child did not end normally. Files and folders the body uses must be its
// own (made after the switch) or open to that user.
inline std::vector<std::string> run_as_unprivileged(const std::function<std::vector<std::string>()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return {"pipe failed"};
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return {"fork failed"};
  if (pid == 0) {
    ::close(fds[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    std::string text;
    for (const std::string& failure : body()) text.append(failure).push_back('\n');
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) ::_exit(3);
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  std::vector<std::string> failures;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) failures.push_back(line);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failures.push_back("the child did not end normally");
  return failures;
}

}  // namespace pelko::testing
