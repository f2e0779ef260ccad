// The framing of the protocol's messages on a byte stream: each message is
// a header of "Name: value" lines ended by "\r\n", an empty line, and a
// body of exactly Content-Length bytes. MessageReader takes them from a
// descriptor, holding only the message at hand and what has been read
// past it; write_message writes one whole.
#ifndef SPELLCHECK_LSP_MESSAGE_STREAM_H_
#define SPELLCHECK_LSP_MESSAGE_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

class MessageReader {
 public:
  // The longest header taken, and the longest body.
  static constexpr std::size_t kMaxHeader = 4096;
  static constexpr std::uint64_t kMaxBody = std::uint64_t{512} << 20;

  // Reads from descriptor `fd`.
  explicit MessageReader(int fd) : fd_(fd) {}
  ~MessageReader();
  MessageReader(const MessageReader&) = delete;
  MessageReader& operator=(const MessageReader&) = delete;

  enum class Event {
    kMessage,    // *body is the next message's body
    kBadHeader,  // a header that is not the protocol's: skipped up to
                 // the next "Content-Length:"
    kTooLarge,   // a body longer than kMaxBody: its bytes are skipped
    kNoMemory,   // a body that could not be held: its bytes are skipped
    kEnd,        // the stream ended
    kReadError,  // reading failed (error() tells the errno)
  };
  // Waits for the next message. *body stays valid until the next call.
  Event next(std::string_view* body);
  // Whether more input is at hand: a header read and not yet taken, or
  // bytes that the descriptor can give at once.
  bool input_waiting();
  int error() const { return error_; }

 private:
  // Reads once more into the buffer, growing it to hold `want` bytes past
  // begin_ at least. False at the end or on an error (error_ set).
  bool fill(std::size_t want);
  // Drops the bytes up to the next "Content-Length:" that begins `from`
  // bytes or more after begin_.
  void skip_to_next_header(std::size_t from);
  // Reads and drops `count` bytes of the stream. False at its end.
  bool discard(std::uint64_t count);

  int fd_;
  char* data_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;  // of the bytes not yet taken
  std::size_t end_ = 0;    // of the bytes read
  int error_ = 0;
  bool ended_ = false;
  // Skipping the bytes after a bad header: what is left of them at the end
  // is not told again.
  bool resyncing_ = false;
};

// Writes the message `body` with its header to descriptor `fd`, whole
// (retrying on EINTR, waiting when the descriptor is non-blocking).
// Returns 0, or the errno of the write that failed.
int write_message(int fd, std::string_view body);

#endif  // SPELLCHECK_LSP_MESSAGE_STREAM_H_
