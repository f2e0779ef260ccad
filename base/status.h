// The one way an operation tells that it failed: a small status value that
// is ok, or holds the errno-style code of what went wrong (ENOMEM when
// memory was refused, EISDIR for a directory given as a file, a read's
// errno). The caller that prints turns it into words (std::strerror).
#ifndef BASE_STATUS_H_
#define BASE_STATUS_H_

#include <errno.h>

class [[nodiscard]] Status {
 public:
  // Ok.
  constexpr Status() = default;
  // Failed with `code`; EIO when `code` is 0, so that a failure never
  // reads as ok.
  static constexpr Status failed(int code) {
    return Status(code != 0 ? code : EIO);
  }
  // Failed with the errno that the last call left.
  static Status from_errno() { return failed(errno); }

  constexpr bool ok() const { return code_ == 0; }
  // The errno-style code; 0 when ok.
  constexpr int code() const { return code_; }

 private:
  constexpr explicit Status(int code) : code_(code) {}

  int code_ = 0;
};

#endif  // BASE_STATUS_H_
