// File existence, deletion and the program's own path, on real files.
#include "FileSystem.h"

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "TextFile.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace vexa {
namespace {

class FileSystemTest : public test::TempFolderTest {};

TEST_F(FileSystemTest, FileExists) {
  WriteBytes(Path("file.txt"), "x");
  // An empty file still counts as existing, and its non-ASCII name must survive the conversion to
  // the system's own form.
  WriteBytes(Path("空.txt"), "");
  fs::create_directory(Path("folder"));
  EXPECT_TRUE(FileExists(U16("file.txt")));
  EXPECT_TRUE(FileExists(U16("空.txt")));
  EXPECT_FALSE(FileExists(U16("folder")));
  EXPECT_FALSE(FileExists(U16("missing.txt")));
  EXPECT_FALSE(FileExists(U16("folder/missing.txt")));
  EXPECT_FALSE(FileExists(u""));
  // The name ends in an embedded NUL. Handed on as a C string it would be cut to file.txt and
  // found, so the whole name has to be refused.
  EXPECT_FALSE(FileExists(U16("file.txt") + std::u16string(1, u'\0')));
}

TEST_F(FileSystemTest, RemoveFile) {
  WriteBytes(Path("file.txt"), "x");
  WriteBytes(Path("データ.txt"), "x");
  fs::create_directory(Path("folder"));
  EXPECT_TRUE(RemoveFile(U16("file.txt")));
  EXPECT_FALSE(fs::exists(Path("file.txt")));
  EXPECT_TRUE(RemoveFile(U16("データ.txt")));
  EXPECT_FALSE(fs::exists(Path("データ.txt")));
  EXPECT_FALSE(RemoveFile(U16("file.txt")));  // gone now
  // The folder is empty, so a general remove call such as fs::remove would delete it; RemoveFile
  // must refuse folders even then.
  EXPECT_FALSE(RemoveFile(U16("folder")));
  EXPECT_TRUE(fs::is_directory(Path("folder")));
  EXPECT_FALSE(RemoveFile(u""));
  EXPECT_FALSE(RemoveFile(U16("folder") + std::u16string(1, u'\0')));
  EXPECT_TRUE(fs::is_directory(Path("folder")));
}

#ifdef _WIN32
TEST_F(FileSystemTest, RemoveFileInUseFails) {
  WriteBytes(Path("busy.txt"), "x");
  // Share mode 0 denies every other open, including one for deletion, until the handle is closed.
  HANDLE h = CreateFileW(Path("busy.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(RemoveFile(U16("busy.txt")));
  CloseHandle(h);
  // Succeeding now shows that the open handle caused the refusal and that the failed attempt left
  // the file in place.
  EXPECT_TRUE(RemoveFile(U16("busy.txt")));
}
#else
TEST_F(FileSystemTest, SymbolicLinksAreFollowed) {
  WriteBytes(Path("file.txt"), "x");
  fs::create_directory(Path("folder"));
  fs::create_symlink(Path("file.txt"), Path("to-file"));
  fs::create_symlink(Path("folder"), Path("to-folder"));
  fs::create_symlink(Path("missing.txt"), Path("dangling"));
  EXPECT_TRUE(FileExists(U16("to-file")));
  EXPECT_FALSE(FileExists(U16("to-folder")));
  EXPECT_FALSE(FileExists(U16("dangling")));
  // Deleting a link deletes the link, not what it points to.
  EXPECT_TRUE(RemoveFile(U16("to-file")));
  EXPECT_TRUE(fs::exists(Path("file.txt")));
  // symlink_status looks at the link itself, whereas fs::exists would follow it and report on
  // file.txt.
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(Path("to-file"))));
}

TEST_F(FileSystemTest, RemoveFileDeniedFails) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser is never denied";
  fs::create_directory(Path("locked"));
  WriteBytes(Path("locked") / "file.txt", "x");
  // Deleting a name needs write permission on its folder, not on the file. Read and execute stay,
  // so the path can still be resolved.
  fs::permissions(Path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(RemoveFile(U16("locked/file.txt")));
  // Restored before the check because TearDown adds permissions to the test's top folder only; a
  // locked subfolder would keep its file from being removed.
  fs::permissions(Path("locked"), fs::perms::owner_all);
  EXPECT_TRUE(fs::exists(Path("locked") / "file.txt"));
}

TEST_F(FileSystemTest, PipesAndDevicesAreNotFiles) {
  // Opening a FIFO for reading normally blocks until a writer appears, so a loader that opened it
  // that way would hang the test.
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  EXPECT_FALSE(FileExists(U16("pipe")));
  EXPECT_FALSE(FileExists(u"/dev/null"));
  // Loading must not wait for a writer that never comes.
  std::vector<std::u16string> lines;
  bool bom = false;
  EXPECT_FALSE(LoadTextLines(U16("pipe"), lines, bom));
  // /dev/zero never reaches an end, so reading it to the end would not return.
  EXPECT_FALSE(LoadTextLines(u"/dev/zero", lines, bom));
}
#endif

TEST(ProgramPathTest, NamesThisProgram) {
  const std::u16string path = ProgramPath();
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(FileExists(path));
  const fs::path p(path);
  EXPECT_TRUE(p.is_absolute());
  // stem() drops the extension, so test_platform.exe and test_platform both match; renaming the
  // test program breaks this check.
  EXPECT_EQ(p.stem().string(), "test_platform");
}

}  // namespace
}  // namespace vexa
