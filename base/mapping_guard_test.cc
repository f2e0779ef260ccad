/*
 * Cuts a mapped file short and checks that a read of it ends the guarded call, not the process.
 * Each test installs the SIGBUS handler first, maps a file from a temporary directory, and passes
 * a reader through the guard. The reader records its progress in an object outside the guarded
 * call, so the test can still inspect it after a fault has abandoned the reader midway.
 */
#include "base/mapping_guard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include "tests/support/test_files.h"

using testing_support::TempDir;

namespace {

// A file of two pages mapped whole, which a test may cut short.
class MappedFile {
 public:
  explicit MappedFile(const TempDir& dir)
      : size_(2 * static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
    dir.write("mapped", std::string(size_, 'a'));
    // Opened for writing too, since ftruncate in cut() needs a writable descriptor although the
    // mapping is only read.
    fd_ = open(dir.file("mapped").c_str(), O_RDWR);
    map_ = mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd_, 0);
  }
  ~MappedFile() {
    if (map_ != MAP_FAILED) munmap(map_, size_);
    if (fd_ >= 0) close(fd_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool ok() const { return fd_ >= 0 && map_ != MAP_FAILED; }
  // Volatile, so that the compiler makes every read, including one whose value would not matter.
  const volatile char* bytes() const {
    return static_cast<const volatile char*>(map_);
  }
  std::size_t size() const { return size_; }
  // At length 0 both pages lie past the end of the file, so the very first read faults. The
  // mapping itself stays, and size() still gives the old length.
  void cut() const { ASSERT_EQ(0, ftruncate(fd_, 0)); }

 private:
  std::size_t size_;
  int fd_ = -1;
  void* map_ = MAP_FAILED;
};

struct Reads {
  const MappedFile* file;
  long sum = 0;
  bool done = false;
};

void read_all(void* context) {
  auto* reads = static_cast<Reads*>(context);
  for (std::size_t i = 0; i < reads->file->size(); ++i) {
    reads->sum += reads->file->bytes()[i];
  }
  // Reached only when no read faulted.
  reads->done = true;
}

TEST(MappingGuardTest, ACallThatReadsTheWholeMappingReturns) {
  ASSERT_TRUE(catch_mapping_faults());
  TempDir dir;
  const MappedFile file(dir);
  ASSERT_TRUE(file.ok());
  Reads reads{&file};
  EXPECT_TRUE(call_guarding_mapping(const_cast<const char*>(file.bytes()),
                                    file.size(), read_all, &reads));
  EXPECT_TRUE(reads.done);
  // With pages of 4096 bytes: 8192 * 97 = 794624.
  EXPECT_EQ(static_cast<long>(file.size()) * 'a', reads.sum);
}

TEST(MappingGuardTest, AFaultOnAFileCutShortEndsTheCall) {
  ASSERT_TRUE(catch_mapping_faults());
  TempDir dir;
  const MappedFile file(dir);
  ASSERT_TRUE(file.ok());
  file.cut();
  Reads reads{&file};
  EXPECT_FALSE(call_guarding_mapping(const_cast<const char*>(file.bytes()),
                                     file.size(), read_all, &reads));
  EXPECT_FALSE(reads.done);
}

// A fault in an inner guard ends the inner call alone; the outer guard is
// in force again after it and catches the next fault on its own mapping.
TEST(MappingGuardTest, AnInnerGuardEndsAloneAndTheOuterOneHoldsAfterIt) {
  ASSERT_TRUE(catch_mapping_faults());
  // Two directories, because each MappedFile writes the same file name.
  TempDir outer_dir;
  TempDir inner_dir;
  const MappedFile outer_file(outer_dir);
  const MappedFile inner_file(inner_dir);
  ASSERT_TRUE(outer_file.ok());
  ASSERT_TRUE(inner_file.ok());
  outer_file.cut();
  inner_file.cut();
  struct Nested {
    Reads outer;
    Reads inner;
    // Starts true, so that false shows the inner call came back and reported its fault.
    bool inner_returned = true;
  } nested{{&outer_file}, {&inner_file}};
  const bool returned = call_guarding_mapping(
      const_cast<const char*>(outer_file.bytes()), outer_file.size(),
      [](void* context) {
        auto* n = static_cast<Nested*>(context);
        n->inner_returned = call_guarding_mapping(
            const_cast<const char*>(n->inner.file->bytes()),
            n->inner.file->size(), read_all, &n->inner);
        // Runs after the inner fault, under the restored outer guard; its own fault then abandons
        // the lambda.
        read_all(&n->outer);
      },
      &nested);
  EXPECT_FALSE(nested.inner_returned);
  EXPECT_FALSE(nested.inner.done);
  EXPECT_FALSE(returned);
  EXPECT_FALSE(nested.outer.done);
}

}  // namespace
