// The Windows file system on real files: what only Windows (or Wine) shows,
// devices named like files, hidden and system attributes, sharing with
// another program, paths past MAX_PATH and names outside ASCII, directly and
// through the save file and the chooser as the user meets them.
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
#include "editors/file_work.h"
#include "platform/windows/windows_utf16.h"
#include "savefile/save_file.h"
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

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Another program's handle on a file, sharing it as asked.
HANDLE OpenAsAnotherProgram(const std::wstring& path, DWORD share) {
  return CreateFileW(Long(path).c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A directory of its own for each test, under the system's temporary one.
class WindowsFileSystem : public ::testing::Test {
 protected:
  WindowsFileSystem() : console_(std::vector<KeyText>(4, Enter())) {
    UseConsole(console_);
    UseFileSystem(PlatformFileSystem());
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
  std::wstring dir_;
};

TEST_F(WindowsFileSystem, AnOpenFile_ReadsWritesAndSyncs) {
  const std::string path = Make(L"GAME1.SAV", {10, 20, 30, 40});
  FileError error;
  const std::unique_ptr<OpenFile> file = PlatformFileSystem().Open(path, error);
  ASSERT_TRUE(file) << error.reason;
  ASSERT_TRUE(file->WriteByteAt(2, 99, error)) << error.reason;
  ASSERT_TRUE(file->Sync(error)) << error.reason;
  std::vector<std::uint8_t> bytes(8, 0);
  EXPECT_EQ(file->ReadAt(1, bytes, error), 3);
  EXPECT_EQ(bytes[0], 20);
  EXPECT_EQ(bytes[1], 99);
  EXPECT_EQ(bytes[2], 40);
  EXPECT_EQ(BytesOf(L"GAME1.SAV"), (std::vector<std::uint8_t>{10, 20, 99, 40}));
  EXPECT_EQ(file->ReadAt(4, bytes, error), 0) << "at the end";
  EXPECT_EQ(file->ReadAt(1000, bytes, error), 0) << "past the end";
  EXPECT_FALSE(file->WriteByteAt(-1, 7, error)) << "before the start";
  EXPECT_EQ(BytesOf(L"GAME1.SAV"), (std::vector<std::uint8_t>{10, 20, 99, 40}));
}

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

// Once another program deletes a file that savedit holds open, Windows opens
// its name no more (the name is gone, or waits for the last handle) and the
// handle's status tells it. Wine deletes the file only when its last handle
// closes, opens it as before until then and tells no handle: there the test
// says so and skips.
TEST_F(WindowsFileSystem, TheStatus_TellsWhenAnotherProgramDeletedTheFile) {
  const std::string path = Make(L"GAME1.SAV");
  FileError error;
  const std::unique_ptr<OpenFile> file = PlatformFileSystem().Open(path, error);
  ASSERT_TRUE(file) << error.reason;
  ASSERT_TRUE(DeleteFileW(Long(WideOf(L"GAME1.SAV")).c_str())) << GetLastError();
  if (const HandleOf again(OpenAsAnotherProgram(WideOf(L"GAME1.SAV"), kShareAll));
      again.get() != INVALID_HANDLE_VALUE) {
    GTEST_SKIP() << "this system keeps an open file that was deleted as if it were not";
  }
  FileStatus status;
  ASSERT_TRUE(file->Status(status, error)) << error.reason;
  EXPECT_TRUE(status.deleted);
}

// A path names the open file only while it leads to that very file: the
// name it was moved to does, even while another program holds it without
// sharing it for deletion; its old name with another file there, or with
// nothing there, does not.
TEST_F(WindowsFileSystem, AnOpenFile_IsNamedByAPathOnlyWhileThePathLeadsToIt) {
  const std::string path = Make(L"GAME1.SAV");
  const std::wstring wide = WideOf(L"GAME1.SAV");
  const std::wstring aside = WideOf(L"GAME1.BAK");
  FileError error;
  const std::unique_ptr<OpenFile> file = PlatformFileSystem().Open(path, error);
  ASSERT_TRUE(file) << error.reason;
  const auto found = [&](const std::string& by) {
    PathNames names = PathNames::kNothing;
    EXPECT_TRUE(file->WhatPathNames(by, names, error)) << by << ": " << error.reason;
    return names;
  };
  using enum PathNames;
  EXPECT_EQ(found(path), kThisFile);
  EXPECT_EQ(found(Make(L"OTHER.SAV", {1, 2, 3})), kAnotherFile) << "another file of the same bytes";

  ASSERT_TRUE(MoveFileExW(Long(wide).c_str(), Long(aside).c_str(), MOVEFILE_REPLACE_EXISTING))
      << GetLastError();
  EXPECT_EQ(found(path), kNothing) << "nothing there";
  EXPECT_EQ(found(Utf8FromUtf16(aside)), kThisFile);
  {
    const HandleOf other(OpenAsAnotherProgram(aside, FILE_SHARE_READ | FILE_SHARE_WRITE));
    ASSERT_NE(other.get(), INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_EQ(found(Utf8FromUtf16(aside)), kThisFile);
  }
  Make(L"GAME1.SAV");
  EXPECT_EQ(found(path), kAnotherFile) << "another file in its place";
  EXPECT_EQ(found(Utf8FromUtf16(WideOf(L"NOWHERE\\GAME1.SAV"))), kNothing)
      << "a folder that is not there";
  ASSERT_TRUE(MoveFileExW(Long(aside).c_str(), Long(wide).c_str(), MOVEFILE_REPLACE_EXISTING))
      << GetLastError();
  EXPECT_EQ(found(path), kThisFile) << "moved back over the other";
}

TEST_F(WindowsFileSystem, AFileAnotherProgramHoldsUnshared_IsRefusedAsBusy) {
  const std::string path = Make(L"GAME1.SAV");
  const HandleOf other(OpenAsAnotherProgram(WideOf(L"GAME1.SAV"), 0));
  ASSERT_NE(other.get(), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(OpenChosenFile(path));
  EXPECT_FALSE(SaveFileIsOpen());
  EXPECT_TRUE(ToldCannotOpen("Device or resource busy"));
}

TEST_F(WindowsFileSystem, ADirectory_IsRefused) {
  EXPECT_FALSE(OpenChosenFile(Dir()));
  EXPECT_FALSE(SaveFileIsOpen());
  EXPECT_TRUE(ToldCannotOpen("Is a directory"));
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

TEST_F(WindowsFileSystem, AMissingFile_IsRefusedAndNotCreated) {
  const std::string missing = PathOf(L"GONE.SAV");
  EXPECT_FALSE(OpenChosenFile(missing));
  EXPECT_TRUE(ToldCannotOpen("No such file or directory"));
  EXPECT_FALSE(fs::exists(Reachable(WideOf(L"GONE.SAV"))));
}

TEST_F(WindowsFileSystem, AFileOf2GiBOrMore_IsRefused) {
  const std::string huge = Make(L"HUGE.SAV");
  {
    const HandleOf other(OpenAsAnotherProgram(WideOf(L"HUGE.SAV"), 0));
    ASSERT_NE(other.get(), INVALID_HANDLE_VALUE);
    DWORD ignored = 0;
    DeviceIoControl(other.get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    ASSERT_TRUE(
        SetFilePointerEx(other.get(), LARGE_INTEGER{.QuadPart = 1LL << 31}, nullptr, FILE_BEGIN));
    if (!SetEndOfFile(other.get())) GTEST_SKIP() << "no room for a file of 2 GiB";
  }
  EXPECT_FALSE(OpenChosenFile(huge));
  EXPECT_FALSE(SaveFileIsOpen());
  EXPECT_NE(Message().find("2 GiB or larger"), std::string::npos) << Message();
}

// Hidden and system files are left out as names starting with "." are; an
// attribute the file system cannot keep is not asked about.
TEST_F(WindowsFileSystem, RegularFiles_AreTheVisibleOnesInTheDirectorysOrder) {
  Make(L"A.SAV");
  Make(L"B.SAV");
  Make(L".hidden");
  Make(L"HIDDEN.SAV");
  Make(L"SYSTEM.SAV");
  fs::create_directory(Reachable(WideOf(L"SUBDIR")));
  std::set<std::string> expected = {"A.SAV", "B.SAV", "HIDDEN.SAV", "SYSTEM.SAV"};
  if (Mark(L"HIDDEN.SAV", FILE_ATTRIBUTE_HIDDEN)) expected.erase("HIDDEN.SAV");
  if (Mark(L"SYSTEM.SAV", FILE_ATTRIBUTE_SYSTEM)) expected.erase("SYSTEM.SAV");
  RecordProperty("attributes kept", std::to_string(4 - expected.size()) + " of 2");

  const std::vector<std::string> listed = PlatformFileSystem().RegularFiles(Dir(), 36);
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected);
  std::vector<std::string> inOrder;
  for (const auto& entry : fs::directory_iterator(Reachable(dir_))) {
    const std::string name = Utf8FromUtf16(entry.path().filename().wstring());
    if (expected.contains(name)) inOrder.push_back(name);
  }
  EXPECT_EQ(listed, inOrder);
}

TEST_F(WindowsFileSystem, RegularFiles_AreTheFirstTheDirectoryGives) {
  for (int n = 1; n <= 40; ++n) Make(L"F" + std::to_wstring(n) + L".SAV");
  std::vector<std::string> first;
  for (const auto& entry : fs::directory_iterator(Reachable(dir_))) {
    first.push_back(Utf8FromUtf16(entry.path().filename().wstring()));
  }
  first.resize(36);
  EXPECT_EQ(PlatformFileSystem().RegularFiles(Dir() + "\\", 36), first);
  EXPECT_EQ(PlatformFileSystem().RegularFiles(Dir() + "/", 36), first) << "\"/\" as well";
  EXPECT_TRUE(PlatformFileSystem().RegularFiles(Dir(), 0).empty());
  EXPECT_TRUE(PlatformFileSystem().RegularFiles(PathOf(L"MISSING"), 36).empty());
}

TEST_F(WindowsFileSystem, Subdirectories_AreTheVisibleOnes) {
  fs::create_directory(Reachable(WideOf(L"SaveGame")));
  fs::create_directory(Reachable(WideOf(L".hidden")));
  fs::create_directory(Reachable(WideOf(L"HIDDEN")));
  Make(L"SAVEGAME.TXT");
  std::set<std::string> expected = {"SaveGame", "HIDDEN"};
  if (Mark(L"HIDDEN", FILE_ATTRIBUTE_HIDDEN)) expected.erase("HIDDEN");
  const std::vector<std::string> listed = PlatformFileSystem().Subdirectories(Dir());
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected);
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
