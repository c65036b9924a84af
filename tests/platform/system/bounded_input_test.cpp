/*
 * Checks on real files and a device that a bounded read keeps at most the limit, flags longer
 * input and reports failures as errno values.
 */
#include "platform/system/bounded_input.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/system/real_files_fixture.h"

namespace zentrel {
namespace {

using BoundedInputTest = test::RealFilesTest;

TEST_F(BoundedInputTest, ReadsAFileUpToTheLimit) {
  Put("lines.txt", test::Bytes(1000, 'x'));
  // Size equals limit here: exactly 1000 bytes is not too long, one more would be.
  BoundedInput in = ReadBoundedInput("lines.txt", 1000);
  EXPECT_EQ(in.bytes, std::string(1000, 'x'));
  EXPECT_EQ(in.error, 0);
  EXPECT_FALSE(in.too_long);

  in = ReadBoundedInput("lines.txt", 999);
  EXPECT_EQ(in.bytes, std::string(999, 'x'));
  EXPECT_TRUE(in.too_long);
}

TEST_F(BoundedInputTest, AnEndlessDeviceStopsAtTheLimit) {
  // This device never reports an end, so only the limit stops the read.
  const BoundedInput in = ReadBoundedInput("/dev/zero", 100000);
  EXPECT_EQ(in.bytes.size(), 100000u);
  EXPECT_TRUE(in.too_long);
}

TEST_F(BoundedInputTest, SaysWhyItCannotBeRead) {
  EXPECT_EQ(ReadBoundedInput("missing.txt", 10).error, ENOENT);
  EXPECT_EQ(ReadBoundedInput(".", 10).error, EISDIR);
}

}  // namespace
}  // namespace zentrel
