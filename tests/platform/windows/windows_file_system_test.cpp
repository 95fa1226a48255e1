// The Windows file system on real files: what only Windows (or Wine) shows,
// devices named like files, hidden and system attributes, sharing with
// another program, both separators, paths past MAX_PATH and names outside
// ASCII, directly and through the save file and the chooser as the user meets
// them. What every file system promises is tested on this one too, in the
// file-system contract (tests/savefile/file_system_contract_test.cpp).
#include "platform/platform_file_system.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/screen_keyboard.h"
#include "driver/save_chooser.h"
#include "platform/windows/windows_utf16.h"
#include "savefile/save_changes.h"
#include "savefile/save_file.h"
#include "support/scoped_use.h"
#include "support/virtual_console.h"

namespace savedit::test {
namespace {

namespace fs = std::filesystem;

// "\\?\" in front lets the test, too, reach paths past MAX_PATH.
std::wstring Long(const std::wstring& path) {
  return LR"(\\?\)" + path;
}

fs::path Reachable(const std::wstring& path) {
  return fs::path(Long(path));
}

class HandleOf {
 public:
  explicit HandleOf(HANDLE handle) : handle_(handle) {}
  ~HandleOf() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HandleOf(const HandleOf&) = delete;
  HandleOf& operator=(const HandleOf&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The standard library cannot remove what lies past MAX_PATH, even behind "\\?\".
void RemoveAll(const std::wstring& path) {
  WIN32_FIND_DATAW entry{};
  const HANDLE search = FindFirstFileW(Long(path + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveAll(path + L"\\" + name);
      } else {
        SetFileAttributesW(Long(path + L"\\" + name).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(Long(path + L"\\" + name).c_str());
      }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  RemoveDirectoryW(Long(path).c_str());
}

// Another program's handle on a file, sharing it as asked.
HANDLE OpenAsAnotherProgram(const std::wstring& path, DWORD share) {
  return CreateFileW(Long(path).c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A directory of its own for each test, under the system's temporary one.
class WindowsFileSystem : public ::testing::Test {
 protected:
  WindowsFileSystem() : console_(std::vector<KeyText>(4, Enter())) {
    static int made = 0;
    dir_ = (fs::temp_directory_path() / ("savedit-test-" + std::to_string(GetCurrentProcessId()) +
                                         "-" + std::to_string(++made)))
               .wstring();
    fs::create_directory(Reachable(dir_));
  }
  ~WindowsFileSystem() override {
    CloseSaveFile();
    RemoveAll(dir_);
  }

  std::wstring WideOf(const std::wstring& name) const { return dir_ + L"\\" + name; }
  std::string PathOf(const std::wstring& name) const { return Utf8FromUtf16(WideOf(name)); }
  std::string Dir() const { return Utf8FromUtf16(dir_); }
  std::string Make(const std::wstring& name, const std::vector<std::uint8_t>& bytes = {1, 2, 3}) {
    std::ofstream out(Reachable(WideOf(name)), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good());
    return PathOf(name);
  }
  std::vector<std::uint8_t> BytesOf(const std::wstring& name) const {
    std::ifstream in(Reachable(WideOf(name)), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Sets the attribute and says whether the file system keeps it.
  bool Mark(const std::wstring& name, DWORD attribute) const {
    const std::wstring path = Long(WideOf(name));
    const DWORD before = GetFileAttributesW(path.c_str());
    return SetFileAttributesW(path.c_str(), before | attribute) &&
           (GetFileAttributesW(path.c_str()) & attribute) != 0;
  }
  std::string Message() const { return console_.TrimmedAt(22, 1, 80); }
  // The path may have lost its front to fit the row; the reason stays whole.
  testing::AssertionResult ToldCannotOpen(const std::string& reason) const {
    const std::string message = Message();
    if (message.starts_with("Cannot open ") && message.ends_with(": " + reason)) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "told: " << message;
  }

  VirtualConsole console_;
  ScopedConsole consoleInUse_{console_};
  ScopedFileSystem filesInUse_{PlatformFileSystem()};
  std::wstring dir_;
};

// The game may hold the save open, and cut or lengthen it, while savedit has it.
TEST_F(WindowsFileSystem, TheStatus_TellsTheLengthAnotherProgramSet) {
  const std::string path = Make(L"GAME1.SAV", {10, 20, 30, 40});
  FileError error;
  const std::unique_ptr<OpenFile> file = PlatformFileSystem().Open(path, error);
  ASSERT_TRUE(file) << error.reason;
  FileStatus status;
  ASSERT_TRUE(file->Status(status, error)) << error.reason;
  EXPECT_EQ(status.length, 4);
  EXPECT_FALSE(status.deleted);

  const HandleOf other(
      OpenAsAnotherProgram(WideOf(L"GAME1.SAV"), FILE_SHARE_READ | FILE_SHARE_WRITE));
  ASSERT_NE(other.get(), INVALID_HANDLE_VALUE) << "savedit's handle shares the file";
  for (const LONGLONG length : {2LL, 6LL}) {
    ASSERT_TRUE(
        SetFilePointerEx(other.get(), LARGE_INTEGER{.QuadPart = length}, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(other.get()));
    ASSERT_TRUE(file->Status(status, error)) << error.reason;
    EXPECT_EQ(status.length, length);
  }
}

// The name the open file was moved to names it even while another program
// holds it without sharing it for deletion: the check opens it for no access.
TEST_F(WindowsFileSystem, AnOpenFile_IsNamedByItsNewNameWhileAnotherProgramHoldsIt) {
  const std::string path = Make(L"GAME1.SAV");
  const std::wstring aside = WideOf(L"GAME1.BAK");
  FileError error;
  const std::unique_ptr<OpenFile> file = PlatformFileSystem().Open(path, error);
  ASSERT_TRUE(file) << error.reason;
  ASSERT_TRUE(MoveFileExW(Long(WideOf(L"GAME1.SAV")).c_str(), Long(aside).c_str(),
                          MOVEFILE_REPLACE_EXISTING))
      << GetLastError();
  const HandleOf other(OpenAsAnotherProgram(aside, FILE_SHARE_READ | FILE_SHARE_WRITE));
  ASSERT_NE(other.get(), INVALID_HANDLE_VALUE) << GetLastError();
  PathNames names = PathNames::kNothing;
  EXPECT_TRUE(file->WhatPathNames(Utf8FromUtf16(aside), names, error)) << error.reason;
  EXPECT_EQ(names, PathNames::kThisFile);
}

TEST_F(WindowsFileSystem, AFileAnotherProgramHoldsUnshared_IsRefusedAsBusy) {
  const std::string path = Make(L"GAME1.SAV");
  const HandleOf other(OpenAsAnotherProgram(WideOf(L"GAME1.SAV"), 0));
  ASSERT_NE(other.get(), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(OpenChosenFile(path));
  EXPECT_FALSE(SaveFileIsOpen());
  EXPECT_TRUE(ToldCannotOpen("Device or resource busy"));
}

TEST_F(WindowsFileSystem, ADevice_IsRefusedAsNotARegularFile) {
  for (const std::string device : {"NUL", "nul", R"(\\.\NUL)"}) {
    SCOPED_TRACE(device);
    EXPECT_FALSE(OpenChosenFile(device));
    EXPECT_FALSE(SaveFileIsOpen());
    EXPECT_TRUE(ToldCannotOpen("not a regular file"));
  }
  // Whether NUL in a directory names the device differs between versions of
  // Windows: refused either way.
  EXPECT_FALSE(OpenChosenFile(PathOf(L"NUL")));
  EXPECT_FALSE(SaveFileIsOpen());
}

// Hidden and system entries are left out as names starting with "." are; an
// attribute the file system cannot keep is not asked about.
TEST_F(WindowsFileSystem, Listings_LeaveOutHiddenAndSystemEntries) {
  Make(L"A.SAV");
  Make(L"HIDDEN.SAV");
  Make(L"SYSTEM.SAV");
  fs::create_directory(Reachable(WideOf(L"SaveGame")));
  fs::create_directory(Reachable(WideOf(L"HIDDEN")));
  std::set<std::string> files = {"A.SAV", "HIDDEN.SAV", "SYSTEM.SAV"};
  if (Mark(L"HIDDEN.SAV", FILE_ATTRIBUTE_HIDDEN)) files.erase("HIDDEN.SAV");
  if (Mark(L"SYSTEM.SAV", FILE_ATTRIBUTE_SYSTEM)) files.erase("SYSTEM.SAV");
  std::set<std::string> directories = {"SaveGame", "HIDDEN"};
  if (Mark(L"HIDDEN", FILE_ATTRIBUTE_HIDDEN)) directories.erase("HIDDEN");
  RecordProperty("attributes kept",
                 std::to_string(5 - files.size() - directories.size()) + " of 3");

  const std::vector<std::string> listed = PlatformFileSystem().RegularFiles(Dir(), 36);
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), files);
  const std::vector<std::string> subdirectories = PlatformFileSystem().Subdirectories(Dir());
  EXPECT_EQ(std::set<std::string>(subdirectories.begin(), subdirectories.end()), directories);
}

// A path may have "/" between its names as well as backslashes.
TEST_F(WindowsFileSystem, ADirectoryNamedWithSlashes_ListsAsWithBackslashes) {
  Make(L"A.SAV");
  Make(L"B.SAV");
  std::string slashed = Dir();
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  const std::vector<std::string> listed = PlatformFileSystem().RegularFiles(Dir(), 36);
  EXPECT_EQ(listed.size(), 2u);
  EXPECT_EQ(PlatformFileSystem().RegularFiles(slashed, 36), listed);
  EXPECT_EQ(PlatformFileSystem().RegularFiles(slashed + "/", 36), listed);
}

// The chooser forms the save directory with Windows' separator, and finds
// SAVEGAME under the name the directory has.
TEST_F(WindowsFileSystem, TheSaveDirectory_IsTheCurrentDirectoryAndSaveGameWithBackslashes) {
  fs::create_directory(Reachable(WideOf(L"SaveGame")));
  Make(L"SaveGame\\GAME1.SAV");
  const fs::path previous = fs::current_path();
  ASSERT_TRUE(SetCurrentDirectoryW(dir_.c_str()));
  const std::string current = PlatformFileSystem().CurrentDirectory();
  EXPECT_EQ(current, Dir());
  EXPECT_EQ(ListSaveFiles(), 1);
  EXPECT_EQ(SaveDirectory(), current + "\\SaveGame\\");
  EXPECT_EQ(FileList(), std::vector<std::string>{"GAME1.SAV"});
  EXPECT_TRUE(OpenChosenFile(FileListDirectory() + FileList().front())) << Message();
  CloseSaveFile();
  ForgetSaveFiles();
  fs::current_path(previous);
}

TEST_F(WindowsFileSystem, APathLongerThanMaxPath_ListsOpensAndWrites) {
  std::wstring deep = dir_;
  while (deep.size() <= MAX_PATH + 20) {
    deep += L"\\" + std::wstring(40, L'd');
    ASSERT_TRUE(CreateDirectoryW(Long(deep).c_str(), nullptr)) << GetLastError();
  }
  const std::wstring name = deep.substr(dir_.size() + 1) + L"\\GAME1.SAV";
  const std::string path = Make(name, {1, 2, 3});
  ASSERT_GT(path.size(), std::size_t{MAX_PATH});
  const std::string folder = Utf8FromUtf16(deep);
  EXPECT_EQ(PlatformFileSystem().RegularFiles(folder, 36), std::vector<std::string>{"GAME1.SAV"});
  EXPECT_EQ(PlatformFileSystem().Subdirectories(folder + "\\.."),
            std::vector<std::string>{std::string(40, 'd')});

  ASSERT_TRUE(OpenChosenFile(path)) << Message();
  EXPECT_EQ(ReadByteAt(2), 2);
  ASSERT_TRUE(SaveChanges({{.position = 2, .value = 9}})) << Message();
  EXPECT_EQ(BytesOf(name), (std::vector<std::uint8_t>{1, 9, 3}));
}

TEST_F(WindowsFileSystem, ANameOutsideAscii_ListsAsUtf8AndOpens) {
  const std::wstring wide = L"\u00d6lg\u00e5rd \u263a \U0001d11e.SAV";  // "Ölgård ☺ 𝄞.SAV"
  Make(wide, {5, 6});
  const std::string utf8 = "\xc3\x96lg\xc3\xa5rd \xe2\x98\xba \xf0\x9d\x84\x9e.SAV";
  EXPECT_EQ(PlatformFileSystem().RegularFiles(Dir(), 36), std::vector<std::string>{utf8});
  EXPECT_EQ(Utf8ToCp437(utf8), "\x99lg\x86rd \x01 ?.SAV") << "as the chooser shows it";
  ASSERT_TRUE(OpenChosenFile(Dir() + "\\" + utf8)) << Message();
  EXPECT_EQ(ReadByteAt(2), 6);
}

// Such names come from other systems (a folder shared from Linux); Windows
// would drop the dot or the blank and open A.SAV instead.
TEST_F(WindowsFileSystem, ANameEndingInADotOrABlank_OpensThatVeryFile) {
  Make(L"A.SAV", {1});
  Make(L"A.SAV.", {2, 2});
  Make(L"A.SAV ", {3, 3, 3});
  const std::vector<std::string> listed = PlatformFileSystem().RegularFiles(Dir(), 36);
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
            (std::set<std::string>{"A.SAV", "A.SAV.", "A.SAV "}));
  for (const std::string name : {"A.SAV.", "A.SAV "}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(OpenChosenFile(Dir() + "\\" + name)) << Message();
    EXPECT_EQ(SaveFileLength(), static_cast<FilePos>(name == "A.SAV." ? 2 : 3));
    ASSERT_TRUE(SaveChanges({{.position = 1, .value = 9}})) << Message();
  }
  EXPECT_EQ(BytesOf(L"A.SAV"), std::vector<std::uint8_t>{1});
  EXPECT_EQ(BytesOf(L"A.SAV."), (std::vector<std::uint8_t>{9, 2}));
  EXPECT_EQ(BytesOf(L"A.SAV "), (std::vector<std::uint8_t>{9, 3, 3}));
}

// A lone surrogate cannot be told in UTF-8: it reads as U+FFFD.
TEST(WindowsUtf16, TextNotValidInItsForm_ComesAcrossAsTheReplacementCharacter) {
  EXPECT_EQ(Utf8FromUtf16(L"a\xd800z"), "a\xef\xbf\xbdz");
  EXPECT_EQ(Utf8FromUtf16(L"\xdc00"), "\xef\xbf\xbd");
  EXPECT_EQ(Utf16FromUtf8("a\xff"), L"a\xfffd");
  EXPECT_EQ(Utf8FromUtf16(L""), "");
  EXPECT_EQ(Utf16FromUtf8(Utf8FromUtf16(L"\u00d6\U0001d11e")), L"\u00d6\U0001d11e");
}

}  // namespace
}  // namespace savedit::test
