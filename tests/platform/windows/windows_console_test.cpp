// The account as the Windows console tells it when standard output is not a
// console: a file or a pipe, here a pipe put in as the standard output handle.
// (A console's UTF-16 is seen in the end-to-end test, in Wine's console.)
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <string_view>

#include "platform/platform_console.h"

namespace savedit::test {
namespace {

constexpr std::string_view kAccount = "savedit: 8 bytes written to Z:\\Spielst\xc3\xa4nde.SAV\n";

class RedirectedAccount : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreatePipe(&reader_, &writer_, nullptr, 1 << 16));
    shownOutput_ = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, writer_);
  }
  void TearDown() override {
    SetStdHandle(STD_OUTPUT_HANDLE, shownOutput_);
    CloseReader();
    CloseWriter();
  }

  std::string ReadAll() {
    CloseWriter();
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(reader_, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      bytes.append(buffer, got);
    }
    return bytes;
  }
  void CloseReader() {
    if (reader_ != nullptr) CloseHandle(reader_);
    reader_ = nullptr;
  }
  void CloseWriter() {
    if (writer_ != nullptr) CloseHandle(writer_);
    writer_ = nullptr;
  }

 private:
  HANDLE reader_ = nullptr;
  HANDLE writer_ = nullptr;
  HANDLE shownOutput_ = nullptr;
};

TEST_F(RedirectedAccount, IsItsUtf8BytesWithWindowsLineEnds) {
  TellAccount(kAccount);
  EXPECT_EQ(ReadAll(), "savedit: 8 bytes written to Z:\\Spielst\xc3\xa4nde.SAV\r\n");
}

TEST_F(RedirectedAccount, IntoAPipeNobodyReadsAnyMore_IsGivenUpAtOnce) {
  CloseReader();
  auto told = std::async(std::launch::async, [] { TellAccount(kAccount); });
  EXPECT_EQ(told.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

}  // namespace
}  // namespace savedit::test
