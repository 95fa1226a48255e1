// A pseudo-terminal for the tests of the real terminal console: the console
// runs on its slave side, and the test plays the terminal on the master side,
// reading what is drawn and typing keys.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "platform/posix/descriptor_wait.h"

namespace savedit::test {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
      slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    }
    SetSize(25, 80);
  }
  ~PseudoTerminal() {
    close(slave_);
    if (master_ >= 0) close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool Ready() const { return slave_ >= 0; }
  int Slave() const { return slave_; }

  void SetSize(unsigned short rows, unsigned short columns) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    ioctl(master_, TIOCSWINSZ, &size);
  }

  void Type(std::string_view bytes) const {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // All that the console has sent, read until nothing more comes for a while.
  std::string Output(std::chrono::milliseconds quiet = std::chrono::milliseconds(30)) const {
    std::string output;
    while (Ready(master_, ReadyFor::kReading, quiet)) {
      char buffer[4096];
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) break;
      output.append(buffer, static_cast<std::size_t>(got));
    }
    return output;
  }

  // Whether the slave side has input for a reader, such as the shell that
  // reads after the console: a line, in the modes the terminal was found in.
  bool InputWaiting() const {
    return Ready(slave_, ReadyFor::kReading, std::chrono::milliseconds(20));
  }

  // Whether the console's writes find room, or would block: the test, as
  // the terminal, reads nothing.
  bool OutputHasRoom() const {
    return Ready(slave_, ReadyFor::kWriting, std::chrono::milliseconds(0));
  }

  // The terminal goes away: reads and writes on the slave side fail.
  void CloseMaster() {
    close(master_);
    master_ = -1;
  }

  termios Modes() const {
    termios modes{};
    tcgetattr(slave_, &modes);
    return modes;
  }

 private:
  // Waited for as the terminal waits, with select(): macOS's poll() does not
  // work on a pseudo-terminal either.
  static bool Ready(int fd, ReadyFor what, std::chrono::milliseconds longest) {
    return WaitUntilReady({WatchedDescriptor{fd, what}, WatchedDescriptor{}}, longest).ready[0];
  }

  int master_ = -1;
  int slave_ = -1;
};

}  // namespace savedit::test
