#include "base/byte_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tests/support/test_files.h"

using testing_support::MemoryFile;

namespace {

TEST(ByteReaderTest, ReadsEveryByteAcrossBufferBoundaries) {
  std::string bytes;
  for (std::size_t i = 0; i < ByteReader::kBufferSize * 2 + 7; ++i) {
    bytes.push_back(static_cast<char>(i * 31 % 256));
  }
  MemoryFile file(bytes);
  ByteReader in(file.fd());
  std::string got;
  for (;;) {
    const int peeked = in.peek();
    const int c = in.get();
    ASSERT_EQ(peeked, c) << "at byte " << got.size();
    if (c < 0) break;
    got.push_back(static_cast<char>(c));
  }
  EXPECT_EQ(bytes, got);
  EXPECT_EQ(-1, in.get());
  EXPECT_EQ(-1, in.peek());
}

TEST(ByteReaderTest, ByteOxFFIsNotTheEnd) {
  MemoryFile file(std::string("\xff\x1a\0", 3));
  ByteReader in(file.fd());
  EXPECT_EQ(0xFF, in.get());
  EXPECT_EQ(0x1A, in.get());
  EXPECT_EQ(0, in.get());
  EXPECT_EQ(-1, in.get());
}

// A source that hands out its bytes a few at a time, then an error.
struct Trickle {
  std::string bytes;
  std::size_t pos = 0;
  std::size_t calls = 0;
  static long read(void* context, unsigned char* buffer, std::size_t size) {
    auto* t = static_cast<Trickle*>(context);
    ++t->calls;
    if (t->pos == t->bytes.size()) return -1;
    std::size_t n = t->calls % 3 + 1;
    if (n > size) n = size;
    if (n > t->bytes.size() - t->pos) n = t->bytes.size() - t->pos;
    std::memcpy(buffer, t->bytes.data() + t->pos, n);
    t->pos += n;
    return static_cast<long>(n);
  }
};

TEST(ByteReaderTest, ReadFunctionDeliversEveryByteAndAnErrorEndsTheInput) {
  Trickle source{std::string("ab\0\xff\ncdefgh", 11)};
  ByteReader in(&Trickle::read, &source);
  std::string got;
  for (int c = in.get(); c >= 0; c = in.get())
    got.push_back(static_cast<char>(c));
  EXPECT_EQ(source.bytes, got);
  const std::size_t calls = source.calls;
  // The end stays the end: the source is not asked again.
  EXPECT_EQ(-1, in.peek());
  EXPECT_EQ(calls, source.calls);
}

TEST(ByteReaderTest, ANonBlockingPipeIsWaitedOn) {
  int ends[2];
  ASSERT_EQ(0, pipe2(ends, O_CLOEXEC | O_NONBLOCK));
  // The bytes come in two parts, each after a pause, and then the end.
  std::thread writer([&ends] {
    for (const char* part : {"the hel", "o cat\n"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (write(ends[1], part, std::strlen(part)) < 0) break;
    }
    close(ends[1]);
  });
  ByteReader in(ends[0]);
  std::string got;
  for (int c; (c = in.get()) >= 0;) got.push_back(static_cast<char>(c));
  writer.join();
  close(ends[0]);
  EXPECT_EQ("the helo cat\n", got);
  EXPECT_EQ(0, in.error());
}

// The whole file is appended across reads, up to the bound and no
// further; a read that fails is told with its errno.
TEST(ReadAllTest, AppendsEveryByteUpToTheBound) {
  std::string bytes(40000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>('a' + i % 26);
  }
  struct Case {
    std::size_t most;
    int code;
    std::size_t kept;  // of `bytes`, after the "x" that was there before
  };
  const Case cases[] = {
      {SIZE_MAX, 0, 40000},
      {40001, 0, 40000},
      {40000, EFBIG, 32768},  // whole blocks only, as far as they fit
      {0, EFBIG, 0},
  };
  for (const Case& c : cases) {
    MemoryFile file(bytes);
    ByteBuffer got;
    ASSERT_TRUE(got.append("x", 1));
    EXPECT_EQ(c.code, read_all(file.fd(), &got, c.most).code()) << c.most;
    std::string expected = "x";
    expected.append(bytes, 0, c.kept);
    EXPECT_EQ(expected, std::string(got.view())) << c.most;
  }
  ByteBuffer none;
  EXPECT_EQ(EBADF, read_all(-1, &none).code());
}

TEST(OpenInputFileTest, DirectoriesAndMissingFilesCannotBeOpened) {
  const testing_support::TempDir dir;
  EXPECT_EQ(-1, open_input_file(dir.path().c_str()));
  EXPECT_EQ(-1, open_input_file(dir.file("missing").c_str()));
  const int fd = open_input_file("/dev/null");
  EXPECT_GE(fd, 0);
  if (fd >= 0) close(fd);
}

}  // namespace
