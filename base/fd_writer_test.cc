#include "base/fd_writer.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/support/test_files.h"

namespace {

using testing_support::MemoryFile;
using testing_support::read_all;

// Everything put, in every way, comes out in order, also across the
// buffer's end and for pieces larger than the buffer.
TEST(FdWriterTest, WritesWhatIsPutInOrder) {
  const MemoryFile file("");
  FdWriter out(file.fd());
  std::string expected;
  const std::size_t sizes[] = {1,
                               FdWriter::kBufferSize - 2,
                               3,
                               FdWriter::kBufferSize,
                               FdWriter::kBufferSize + 1,
                               3 * FdWriter::kBufferSize + 5,
                               0,
                               7};
  char fill = 'a';
  for (const std::size_t size : sizes) {
    const std::string piece(size, fill++);
    out.put(piece);
    out.put('\n');
    expected += piece + "\n";
  }
  for (const std::uint64_t n :
       {std::uint64_t{0}, std::uint64_t{9}, std::uint64_t{10},
        std::uint64_t{1234567890}, UINT64_MAX}) {
    out.put_number(n);
    out.put(' ');
    expected += std::to_string(n) + " ";
  }
  char* room = out.reserve(40);
  ASSERT_NE(nullptr, room);
  std::memcpy(room, "at ", 3);
  out.commit(FdWriter::write_number(room + 3, 42));
  expected += "at 42";
  EXPECT_EQ(nullptr, out.reserve(FdWriter::kBufferSize + 1));
  EXPECT_TRUE(out.flush());
  EXPECT_FALSE(out.failed());
  EXPECT_EQ(expected, read_all(file.fd()));
}

// A write that fails keeps its errno, and flush says so from then on.
TEST(FdWriterTest, AFailedWriteIsKept) {
  struct Case {
    const char* name;
    int fd;
    int error;
  };
  const int full = open("/dev/full", O_WRONLY);
  const int read_only = open("/dev/null", O_RDONLY);
  ASSERT_GE(read_only, 0);
  const Case cases[] = {
      {"a full device", full, ENOSPC},
      {"a descriptor open for reading", read_only, EBADF},
      {"no descriptor", -1, EBADF},
  };
  for (const Case& c : cases) {
    if (c.fd == full && full < 0) continue;  // no /dev/full here
    FdWriter out(c.fd);
    out.put("some output\n");
    EXPECT_FALSE(out.flush()) << c.name;
    EXPECT_TRUE(out.failed()) << c.name;
    EXPECT_EQ(c.error, out.error()) << c.name;
    out.put(std::string(3 * FdWriter::kBufferSize, 'x'));
    EXPECT_FALSE(out.flush()) << c.name;
    EXPECT_EQ(c.error, out.error()) << c.name;
  }
  if (full >= 0) close(full);
  close(read_only);
}

// fail() counts as a failed write: nothing more is written, and the first
// error stays.
TEST(FdWriterTest, AfterAFailureNothingIsWritten) {
  const MemoryFile file("");
  FdWriter out(file.fd());
  out.put("before\n");
  ASSERT_TRUE(out.flush());
  out.fail(EIO);
  out.fail(ENOSPC);
  out.put("after\n");
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(EIO, out.error());
  EXPECT_EQ("before\n", read_all(file.fd()));
}

}  // namespace
