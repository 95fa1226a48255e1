// Which paths go to Windows behind "\\?\" as they are, and which must be made
// full first.
#include "platform/windows/extended_path.h"

#include <gtest/gtest.h>

#include <string>

namespace savedit::test {
namespace {

struct PathCase {
  const wchar_t* path;
  const wchar_t* extended;  // empty: to be made full first
};

TEST(ExtendedPath, AFullPath_GoesBehindThePrefixAsItIs) {
  const PathCase cases[] = {
      {LR"(C:\GAME\SAVEGAME\GAME1.SAV)", LR"(\\?\C:\GAME\SAVEGAME\GAME1.SAV)"},
      {LR"(d:\)", LR"(\\?\d:\)"},
      {LR"(C:\GAME\SAVEGAME\)", LR"(\\?\C:\GAME\SAVEGAME\)"},
      // Names Windows would otherwise rewrite stay as they were listed.
      {LR"(C:\GAME\SAVEGAME\GAME1.SAV.)", LR"(\\?\C:\GAME\SAVEGAME\GAME1.SAV.)"},
      {LR"(C:\GAME\SAVEGAME\NUL)", LR"(\\?\C:\GAME\SAVEGAME\NUL)"},
      {LR"(C:\GAME\.hidden\..name)", LR"(\\?\C:\GAME\.hidden\..name)"},
      {LR"(\\server\share\GAME1.SAV)", LR"(\\?\UNC\server\share\GAME1.SAV)"},
      {LR"(\\?\C:\GAME)", LR"(\\?\C:\GAME)"},
      {LR"(\\?\UNC\server\share)", LR"(\\?\UNC\server\share)"},
      {LR"(\\.\NUL)", LR"(\\.\NUL)"},
  };
  for (const PathCase& each : cases) {
    SCOPED_TRACE(std::string(each.path, each.path + std::wstring_view(each.path).size()));
    EXPECT_EQ(ExtendedLengthPath(each.path), each.extended);
  }
}

// An empty result tells the caller to make the path full first. Behind the prefix Windows no
// longer resolves "..", "." or "/", so a path holding one would name something else or fail.
TEST(ExtendedPath, APathWindowsMustResolve_IsLeftToIt) {
  const wchar_t* const cases[] = {
      L"GAME1.SAV",
      L"NUL",
      LR"(SAVEGAME\GAME1.SAV)",
      LR"(\GAME\GAME1.SAV)",
      L"C:GAME1.SAV",
      L"C:",
      L"C:/GAME/GAME1.SAV",
      LR"(C:\GAME/SAVEGAME\GAME1.SAV)",
      LR"(C:\GAME\.\GAME1.SAV)",
      LR"(C:\GAME\..\GAME1.SAV)",
      LR"(C:\GAME\SAVEGAME\..)",
      LR"(C:\GAME\\GAME1.SAV)",
      LR"(\\server)",
      LR"(\\server\)",
      L"",
  };
  for (const wchar_t* path : cases) {
    // Copying wide characters one by one into a narrow string keeps the text because these paths
    // are plain ASCII.
    SCOPED_TRACE(std::string(path, path + std::wstring_view(path).size()));
    EXPECT_EQ(ExtendedLengthPath(path), L"");
  }
}

}  // namespace
}  // namespace savedit::test
