/*
 * Feeds known bytes through ByteReader by way of a descriptor and expects the same bytes back,
 * then -1; also tries open_input_file on a directory, a missing name and a device.
 */
#include "byte_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "test_util.h"

namespace {

TEST(ByteReaderTest, ReadsEveryByteAcrossBufferBoundaries) {
  std::string bytes;
  // Two full buffers and 7 bytes more, so the reader must refill in mid-input; as 31 is odd, each
  // 256 bytes in a row hold every value.
  for (std::size_t i = 0; i < ByteReader::kBufferSize * 2 + 7; ++i) {
    bytes.push_back(static_cast<char>(i * 31 % 256));
  }
  BytesFile file(bytes);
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
  BytesFile file(std::string("\xff\x1a\0", 3));
  ByteReader in(file.fd());
  // Taken as a signed char, 0xFF would be -1, the end mark.
  EXPECT_EQ(0xFF, in.get());
  EXPECT_EQ(0x1A, in.get());
  EXPECT_EQ(0, in.get());
  EXPECT_EQ(-1, in.get());
}

TEST(OpenInputFileTest, DirectoriesAndMissingFilesCannotBeOpened) {
  char dir[] = "/tmp/byte-reader-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  EXPECT_EQ(-1, open_input_file(dir));
  const std::string missing = std::string(dir) + "/missing";
  EXPECT_EQ(-1, open_input_file(missing.c_str()));
  const int fd = open_input_file("/dev/null");
  EXPECT_GE(fd, 0);
  if (fd >= 0) close(fd);
  rmdir(dir);
}

}  // namespace
