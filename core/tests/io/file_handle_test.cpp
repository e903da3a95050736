#include "io/file_handle.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_file.h"

namespace lumacel {
namespace {

TEST(FileHandle, ReadsAtOffsetsAndReportsIdentity) {
  const testing::TempFile file("hello, workbook");
  auto handle = FileHandle::open(file.path());
  ASSERT_TRUE(handle) << handle.error();
  uint8_t buffer[8] = {};
  auto n = handle->read_at(7, buffer);
  ASSERT_TRUE(n);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), *n), "workbook");
  auto identity = handle->identity();
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->size, 15u);
  ASSERT_TRUE(identity->modified.has_value());
  EXPECT_GT(*identity->modified, kUnixEpochTicks);  // after 1970, in ticks since 1601
}

TEST(FileHandle, RefusesWhatIsNotAFileWithoutWaiting) {
  EXPECT_FALSE(FileHandle::open("/nonexistent/book.xlsx"));
  EXPECT_FALSE(FileHandle::open(std::filesystem::temp_directory_path().string()));
  // A FIFO with no writer would block a plain open for ever.
  const std::string fifo =
      (std::filesystem::temp_directory_path() / ("lumacel-fifo-" + std::to_string(::getpid())))
          .string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto handle = FileHandle::open(fifo);
  ::unlink(fifo.c_str());
  ASSERT_FALSE(handle);
  EXPECT_EQ(handle.error(), "not a regular file");
}

}  // namespace
}  // namespace lumacel
