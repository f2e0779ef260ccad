#include "spellcheck_list/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// What the signal handlers need: one terminal per process.
int g_in = -1;
int g_out = -1;
termios g_saved;
// A pipe that the handlers write a byte into, so that read_key, waiting on
// the terminal, wakes.
int g_wake[2] = {-1, -1};
volatile sig_atomic_t g_signal = 0;  // the signal that asks to end
volatile sig_atomic_t g_redraw = 0;

constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l";
constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

// The terminal's raw mode: bytes as they are typed, no echo; the signal
// keys (^C, ^Z, ^\) keep their signals.
termios raw_mode(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | IXON | INLCR | IGNCR));
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void write_all(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Gives the terminal back; safe in a signal handler.
void restore() {
  write_all(g_out, kLeave, sizeof kLeave - 1);
  tcsetattr(g_in, TCSADRAIN, &g_saved);
}

// Takes the terminal (again); safe in a signal handler.
void take() {
  const termios raw = raw_mode(g_saved);
  tcsetattr(g_in, TCSADRAIN, &raw);
  write_all(g_out, kEnter, sizeof kEnter - 1);
}

void wake() {
  const int saved = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = ::write(g_wake[1], &byte, 1);
  errno = saved;
}

void on_end(int signal) {
  g_signal = signal;
  wake();
}

void on_resize(int) {
  g_redraw = 1;
  wake();
}

void on_stop(int) {
  const int saved = errno;
  restore();
  // Stopped as by default; the handler goes on here after SIGCONT.
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  struct sigaction again = {};
  again.sa_handler = on_stop;
  sigemptyset(&again.sa_mask);
  sigaction(SIGTSTP, &again, nullptr);
  take();
  g_redraw = 1;
  wake();
  errno = saved;
}

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void set_handler(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Each handler runs with the others held back, so that the terminal's
  // state changes one at a time.
  for (int s : kEndSignals) sigaddset(&action.sa_mask, s);
  sigaddset(&action.sa_mask, SIGWINCH);
  sigaction(signal, &action, nullptr);
}

}  // namespace

Terminal::~Terminal() { close(); }

bool Terminal::open(int in_fd, int out_fd) {
  if (!isatty(in_fd) || !isatty(out_fd)) {
    errno = ENOTTY;
    return false;
  }
  if (tcgetattr(in_fd, &g_saved) != 0) return false;
  if (pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  in_ = g_in = in_fd;
  out_ = g_out = out_fd;
  g_signal = 0;
  g_redraw = 0;
  for (int s : kEndSignals) set_handler(s, on_end);
  set_handler(SIGWINCH, on_resize);
  set_handler(SIGTSTP, on_stop);
  take();
  open_ = true;
  read_size();
  return true;
}

void Terminal::close() {
  if (!open_) return;
  open_ = false;
  flush();
  restore();
  for (int s : kEndSignals) ::signal(s, SIG_DFL);
  ::signal(SIGWINCH, SIG_DFL);
  ::signal(SIGTSTP, SIG_DFL);
  ::close(g_wake[0]);
  ::close(g_wake[1]);
  g_wake[0] = g_wake[1] = -1;
}

void Terminal::raise_pending_signal() {
  if (open_ || g_signal == 0) return;
  ::signal(g_signal, SIG_DFL);
  raise(g_signal);
}

int Terminal::signal() const { return g_signal; }

void Terminal::read_size() {
  winsize size = {};
  if (ioctl(out_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
      size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  }
}

int Terminal::read_key() {
  for (;;) {
    if (g_signal != 0) return kSignal;
    if (g_redraw != 0) {
      g_redraw = 0;
      read_size();
      return kRedraw;
    }
    if (pending_ >= 0) {
      const int key = pending_;
      pending_ = -1;
      return key;
    }
    pollfd wait[2] = {{in_, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
    if (::poll(wait, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return kEnd;
    }
    if (wait[1].revents != 0) {
      char drain[64];
      while (::read(g_wake[0], drain, sizeof drain) > 0) {
      }
      continue;
    }
    unsigned char byte;
    const ssize_t n = ::read(in_, &byte, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return kEnd;
    if (byte != 27) return byte;
    // An escape sequence comes whole at once; a lone escape does not.
    pollfd more = {in_, POLLIN, 0};
    if (::poll(&more, 1, 30) <= 0) return 27;
    unsigned char next;
    if (::read(in_, &next, 1) != 1) return 27;
    if (next != '[' && next != 'O') {
      // An escape typed alone, or with Alt held: the key after it comes
      // next.
      pending_ = next;
      return 27;
    }
    // The parameters and the final byte of a control sequence.
    for (;;) {
      if (::poll(&more, 1, 30) <= 0) return 27;
      unsigned char c;
      if (::read(in_, &c, 1) != 1) return 27;
      if (c >= 0x40 && c <= 0x7E) return 27;
    }
  }
}

void Terminal::move_to(int row, int column) {
  char sequence[32];
  const int n =
      std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row, column);
  put(std::string_view(sequence, static_cast<std::size_t>(n)));
}

bool Terminal::flush() {
  const bool ok = screen_ok_;
  const std::string_view bytes = screen_.view();
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  bool written = true;
  while (left > 0) {
    const ssize_t n = ::write(out_, p, left);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      written = false;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  screen_.clear();
  screen_ok_ = true;
  return ok && written;
}

HeldEndSignals::HeldEndSignals() {
  sigset_t held;
  sigemptyset(&held);
  for (int s : kEndSignals) sigaddset(&held, s);
  sigprocmask(SIG_BLOCK, &held, &previous_);
}

HeldEndSignals::~HeldEndSignals() {
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}
