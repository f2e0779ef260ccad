// The terminal of `spellcheck-list -i`: its own screen (the alternate
// screen of xterm-like terminals) in raw mode, keys read one at a time, the
// size, and the terminal given back as it was on every way out: a normal
// end, SIGINT, SIGTERM and SIGHUP (after which the signal is raised again),
// and SIGTSTP, after which SIGCONT takes the screen back. It speaks the
// ECMA-48 sequences that every terminal in use understands (clear, move,
// reverse video), through termios and write(2), so that spellcheck-list
// links no terminal library, which would cost every run its loading.
#ifndef SPELLCHECK_LIST_TERMINAL_H_
#define SPELLCHECK_LIST_TERMINAL_H_

#include <signal.h>

#include <cstddef>
#include <string_view>

#include "base/byte_buffer.h"

class Terminal {
 public:
  // What read_key gives besides a byte: the size changed (or the screen
  // came back after a stop) and must be drawn again; a signal asked the
  // program to end (signal() says which); the input ended or failed.
  static constexpr int kRedraw = -1;
  static constexpr int kSignal = -2;
  static constexpr int kEnd = -3;

  Terminal() = default;
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Takes the terminal of `in_fd` and `out_fd`, which must both be
  // terminals: false, with errno set (ENOTTY when one is not), when it
  // cannot be had.
  bool open(int in_fd, int out_fd);
  // Gives the terminal back as it was; open() is undone by the destructor
  // too.
  void close();
  // After close(), ends the process by the signal that ended the session,
  // if one did.
  void raise_pending_signal();

  bool is_open() const { return open_; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int signal() const;

  // The next key: a byte (0 to 255), or one of the values above. An
  // escape sequence (an arrow key) is read whole and given as 27.
  int read_key();

  // The screen's next contents, written by flush() in one write.
  void put(std::string_view bytes) {
    screen_ok_ &= screen_.append(bytes.data(), bytes.size());
  }
  // Clears the screen and puts the cursor at its top left.
  void clear() { put("\x1b[H\x1b[2J"); }
  void move_to(int row, int column);
  void reverse(bool on) { put(on ? "\x1b[7m" : "\x1b[27m"); }
  void bold(bool on) { put(on ? "\x1b[1m" : "\x1b[22m"); }
  void show_cursor(bool on) { put(on ? "\x1b[?25h" : "\x1b[?25l"); }
  // Writes what was put; false when the terminal cannot be written.
  bool flush();

 private:
  void read_size();

  int in_ = -1;
  int out_ = -1;
  bool open_ = false;
  int rows_ = 24;
  int columns_ = 80;
  ByteBuffer screen_;
  bool screen_ok_ = true;
  // A key read after an escape that began no sequence, given next.
  int pending_ = -1;
};

// Holds back SIGHUP, SIGINT, SIGQUIT and SIGTERM while it lives (a file
// being replaced), so that they come after, to the terminal's handlers.
class HeldEndSignals {
 public:
  HeldEndSignals();
  ~HeldEndSignals();
  HeldEndSignals(const HeldEndSignals&) = delete;
  HeldEndSignals& operator=(const HeldEndSignals&) = delete;

 private:
  sigset_t previous_;
};

#endif  // SPELLCHECK_LIST_TERMINAL_H_
