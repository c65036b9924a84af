/*
 * Runs PosixFileSystem against real files in the fresh current directory that RealFilesTest sets
 * up, which is why bare names work. Put and Get go round the class under test, while Save chains
 * its Create, Write and Close and answers the first error. Tests then compare the result code, the
 * bytes under the target name and the full list of names, so a stray temporary fails them. Cases
 * that change process-wide limits or identity run in a forked child, and its exit status carries
 * the result back.
 */
#include "platform/system/posix_file_system.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>

#include "platform/system/real_files_fixture.h"

namespace zentrel {
namespace {

using namespace test;

class PosixFileSystemTest : public RealFilesTest {};

TEST_F(PosixFileSystemTest, SavedRecordReadsBackAndNothingElseIsLeft) {
  ASSERT_EQ(Save("ZENTREL.CFG", Record(1)), 0);
  EXPECT_EQ(Names(), std::set<std::string>{"ZENTREL.CFG"});

  FileSystem::Handle h = -1;
  ASSERT_EQ(files_.OpenExisting("ZENTREL.CFG", h), 0);
  // 290 is Record's default size, so this read takes the whole saved file and leaves the handle at
  // its end.
  Bytes back(290);
  EXPECT_EQ(files_.Read(h, back.data(), back.size()), 0);
  EXPECT_EQ(back, Record(1));
  // With all 290 bytes taken, asking for one more must give kShortRead, which proves that the file
  // is not longer than the record.
  uint8_t more = 0;
  EXPECT_EQ(files_.Read(h, &more, 1), FileSystem::kShortRead);
  EXPECT_EQ(files_.Close(h), 0);
}

TEST_F(PosixFileSystemTest, AShortFileReadsAsShortRead) {
  // One byte less than the 290 asked for below, the smallest shortfall there can be.
  Put("ZENTREL.CFG", Record(0, 289));
  FileSystem::Handle h = -1;
  ASSERT_EQ(files_.OpenExisting("ZENTREL.CFG", h), 0);
  Bytes back(290);
  EXPECT_EQ(files_.Read(h, back.data(), back.size()), FileSystem::kShortRead);
  EXPECT_EQ(files_.Close(h), 0);
}

TEST_F(PosixFileSystemTest, OpeningAMissingFileFails) {
  FileSystem::Handle h = -1;
  EXPECT_EQ(files_.OpenExisting("ZENTREL.CFG", h), ENOENT);
  EXPECT_TRUE(Names().empty());
}

TEST_F(PosixFileSystemTest, TheOldFileStaysUntilTheSaveIsClosed) {
  // The old file differs from the new one in size as well as bytes, so the comparison after Close
  // would also catch 10 old bytes left at the end.
  Put("ZENTREL.CFG", Record(7, 300));
  FileSystem::Handle h = -1;
  ASSERT_EQ(files_.Create("ZENTREL.CFG", h), 0);
  const Bytes rec = Record(9);
  ASSERT_EQ(files_.Write(h, rec.data(), rec.size()), 0);
  EXPECT_EQ(Get("ZENTREL.CFG"), Record(7, 300));
  ASSERT_EQ(files_.Close(h), 0);
  EXPECT_EQ(Get("ZENTREL.CFG"), rec);
  EXPECT_EQ(Names(), std::set<std::string>{"ZENTREL.CFG"});
}

TEST_F(PosixFileSystemTest, ReplacementKeepsThePermissionBits) {
  Put("ZENTREL.CFG", Record(0));
  // Under the common umask 022 a new file would get 0644, so finding 0640 afterwards shows that
  // the bits came from the old file.
  ASSERT_EQ(chmod("ZENTREL.CFG", 0640), 0);
  ASSERT_EQ(Save("ZENTREL.CFG", Record(5)), 0);
  EXPECT_EQ(ModeOf("ZENTREL.CFG"), 0640u);
  EXPECT_EQ(Get("ZENTREL.CFG"), Record(5));
}

TEST_F(PosixFileSystemTest, ANewFileGetsTheUsualModeLessTheUmask) {
  const mode_t old_mask = umask(027);
  const int result = Save("ZENTREL.CFG", Record(5));
  // The umask belongs to the whole process, so it goes back before an assertion can leave the test
  // early. The expected mode is 0666 with the bits of 027 removed, which is 0640.
  umask(old_mask);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(ModeOf("ZENTREL.CFG"), 0640u);
}

TEST_F(PosixFileSystemTest, ASymbolicLinkIsSavedThroughAndStaysALink) {
  fs::create_directory("door");
  Put("door/zentrel.cfg", Record(0));
  fs::create_symlink("door/zentrel.cfg", "ZENTREL.CFG");
  ASSERT_EQ(Save("ZENTREL.CFG", Record(3)), 0);
  // Had the save replaced the link itself, this name would now be a plain file and
  // door/zentrel.cfg would still hold Record(0).
  EXPECT_TRUE(fs::is_symlink("ZENTREL.CFG"));
  EXPECT_EQ(Get("door/zentrel.cfg"), Record(3));
  EXPECT_EQ(Names(), (std::set<std::string>{"ZENTREL.CFG", "door"}));
  EXPECT_EQ(Names("door"), std::set<std::string>{"zentrel.cfg"});
}

TEST_F(PosixFileSystemTest, ALinkToAMissingFileMakesThatFile) {
  fs::create_directory("door");
  fs::create_symlink("door/new.cfg", "ZENTREL.CFG");
  ASSERT_EQ(Save("ZENTREL.CFG", Record(4)), 0);
  EXPECT_TRUE(fs::is_symlink("ZENTREL.CFG"));
  EXPECT_EQ(Get("door/new.cfg"), Record(4));
}

// Another user's link is followed only when that user owns the directory it is in too.
TEST_F(PosixFileSystemTest, AnotherUsersLinkIsNeverFollowedUnlessTheDirectoryIsTheirs) {
  if (!Root()) GTEST_SKIP() << "needs root to give a link to another user";
  struct Case {
    const char* name;
    const char* link_path;  // the link that is another user's
    bool directory_theirs;
    bool followed;
  };
  // In the third case ZENTREL.CFG is our own link, and the foreign one is the second hop, so
  // ownership has to be checked at each link of the chain and not just the first.
  const Case cases[] = {{"their link in our directory", "ZENTREL.CFG", false, false},
                        {"their link in their directory", "ZENTREL.CFG", true, true},
                        {"our link to their link in our directory", "door/next", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("door");
    fs::remove("ZENTREL.CFG");
    fs::remove("victim");
    fs::create_directory("door");
    Put("victim", Record(1, 2000));
    // Set on each pass, because the case before may have given the directory to the other user.
    chown(".", c.directory_theirs ? kNobody : 0, 0);
    if (std::string(c.link_path) == "ZENTREL.CFG") {
      fs::create_symlink("victim", "ZENTREL.CFG");
    } else {
      // A relative link target is resolved from the directory the link is in, so door/next needs
      // the "../" to reach victim.
      fs::create_symlink("../victim", c.link_path);
      fs::create_symlink(c.link_path, "ZENTREL.CFG");
    }
    // lchown changes the link itself; chown would follow it and give victim away instead.
    ASSERT_EQ(lchown(c.link_path, kNobody, kNobody), 0);
    PosixFileSystem files;
    const FileSystem::Facts facts = files.Examine("ZENTREL.CFG");
    FileSystem::Handle h = -1;
    const int opened = files.OpenExisting("ZENTREL.CFG", h);
    if (opened == 0) files.Close(h);
    const int saved = Save(files, "ZENTREL.CFG", Record(9));
    if (c.followed) {
      EXPECT_EQ(facts.kind, FileSystem::Kind::kRegular);
      EXPECT_EQ(opened, 0);
      EXPECT_EQ(saved, 0);
      EXPECT_EQ(Get("victim"), Record(9));
      continue;
    }
    EXPECT_EQ(facts.kind, FileSystem::Kind::kForeignLink);
    EXPECT_EQ(facts.link, c.link_path);
    // link_target is the text stored in the link, not a resolved path, so the link in door keeps
    // its "../".
    EXPECT_EQ(facts.link_target, std::string(c.link_path) == "ZENTREL.CFG" ? "victim" : "../victim");
    EXPECT_EQ(facts.link_owner, "nobody");
    EXPECT_EQ(opened, EPERM);
    EXPECT_EQ(saved, EPERM);
    EXPECT_EQ(files.FailedStep(), "following " + std::string(c.link_path) + ", a link of nobody to " +
                                      facts.link_target);
    EXPECT_EQ(Get("victim"), Record(1, 2000));
    EXPECT_EQ(files.Lock("ZENTREL.CFG"), FileSystem::LockState::kHeld);  // the directory only
  }
  chown(".", 0, 0);
}

TEST_F(PosixFileSystemTest, ALinkLoopIsRefused) {
  fs::create_symlink("B", "ZENTREL.CFG");
  fs::create_symlink("ZENTREL.CFG", "B");
  FileSystem::Handle h = -1;
  EXPECT_EQ(files_.Create("ZENTREL.CFG", h), ELOOP);
  EXPECT_EQ(Names(), (std::set<std::string>{"B", "ZENTREL.CFG"}));
}

// Root may write any file whatever its bits, so these cases drop to a plain user first.
TEST_F(PosixFileSystemTest, AFileWeMayNotWriteIsRefusedAndLeftAsItWas) {
  Put("ZENTREL.CFG", Record(2));
  ASSERT_EQ(chmod("ZENTREL.CFG", 0444), 0);
  // AsPlainUser opens the directory to everyone, so the refusal must come from the file's own
  // bits: replacing a file by rename needs write permission only on its directory and would
  // otherwise succeed on a read-only file.
  const int created = AsPlainUser([] {
    PosixFileSystem files;
    FileSystem::Handle h = -1;
    return files.Create("ZENTREL.CFG", h);
  });
  if (created == kCannotDropRoot) GTEST_SKIP() << "cannot run as a plain user here";
  EXPECT_EQ(created, EACCES);
  // It may still be read.
  const int opened = AsPlainUser([] {
    PosixFileSystem files;
    FileSystem::Handle h = -1;
    return files.OpenExisting("ZENTREL.CFG", h);
  });
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(Get("ZENTREL.CFG"), Record(2));
  EXPECT_EQ(ModeOf("ZENTREL.CFG"), 0444u);
  EXPECT_EQ(Names(), std::set<std::string>{"ZENTREL.CFG"});
}

TEST_F(PosixFileSystemTest, AFailedWriteTakesTheTemporaryAwayAtOnce) {
  Put("ZENTREL.CFG", Record(6));
  // A file size limit makes the write fail for root as well; the program then stops
  // without closing, as it does after a failed write.
  const int written = InChild([] {
    // By default SIGXFSZ ends the process; once it is ignored, a write past the limit fails with
    // EFBIG instead.
    signal(SIGXFSZ, SIG_IGN);
    // The limit is below the record's 290 bytes, so the record cannot be written in full.
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    PosixFileSystem files;
    FileSystem::Handle h = -1;
    if (files.Create("ZENTREL.CFG", h) != 0) return 1;
    const Bytes rec = Record(8);
    const int e = files.Write(h, rec.data(), rec.size());
    // _exit runs no destructors and Close is not called, so only Write itself can have removed the
    // temporary.
    _exit(e);
  });
  EXPECT_EQ(written, EFBIG);
  EXPECT_EQ(Get("ZENTREL.CFG"), Record(6));
  EXPECT_EQ(Names(), std::set<std::string>{"ZENTREL.CFG"});
}

TEST_F(PosixFileSystemTest, AFailedRenameLeavesNoStrayFile) {
  Put("ZENTREL.CFG", Record(0));
  FileSystem::Handle h = -1;
  ASSERT_EQ(files_.Create("ZENTREL.CFG", h), 0);
  const Bytes rec = Record(1);
  ASSERT_EQ(files_.Write(h, rec.data(), rec.size()), 0);
  // Swapping the target for a non-empty directory after Create has accepted it makes the final
  // rename fail, for root too.
  fs::remove("ZENTREL.CFG");
  fs::create_directory("ZENTREL.CFG");
  fs::create_directory("ZENTREL.CFG/inside");  // a directory that is not empty
  const int closed = files_.Close(h);
  EXPECT_NE(closed, 0);
  EXPECT_TRUE(closed == EISDIR || closed == ENOTEMPTY || closed == EEXIST) << closed;
  EXPECT_EQ(Names(), std::set<std::string>{"ZENTREL.CFG"});
}

TEST_F(PosixFileSystemTest, OnlyAPlainFileIsReplaced) {
  // A blocking open of a FIFO for writing waits for a reader, and there is none here, so a Create
  // that opened it that way would hang instead of answering EINVAL.
  ASSERT_EQ(mkfifo("ZENTREL.CFG", 0644), 0);
  FileSystem::Handle h = -1;
  EXPECT_EQ(files_.Create("ZENTREL.CFG", h), EINVAL);
  EXPECT_TRUE(fs::is_fifo("ZENTREL.CFG"));
  fs::remove("ZENTREL.CFG");
  fs::create_directory("ZENTREL.CFG");
  EXPECT_EQ(files_.Create("ZENTREL.CFG", h), EISDIR);
  EXPECT_EQ(Names(), std::set<std::string>{"ZENTREL.CFG"});
}

TEST_F(PosixFileSystemTest, CreatingInAMissingDirectoryFailsAndMakesNothing) {
  FileSystem::Handle h = -1;
  EXPECT_EQ(files_.Create("nowhere/ZENTREL.CFG", h), ENOENT);
  EXPECT_TRUE(Names().empty());
}

TEST_F(PosixFileSystemTest, ASaveNeverClosedReplacesNothing) {
  Put("ZENTREL.CFG", Record(0));
  {
    // A local object, so that its destructor runs with the save still open before the checks
    // below; files_ would outlive them.
    PosixFileSystem files;
    FileSystem::Handle h = -1;
    ASSERT_EQ(files.Create("ZENTREL.CFG", h), 0);
    const Bytes rec = Record(1);
    ASSERT_EQ(files.Write(h, rec.data(), rec.size()), 0);
  }
  EXPECT_EQ(Get("ZENTREL.CFG"), Record(0));
  EXPECT_EQ(Names(), std::set<std::string>{"ZENTREL.CFG"});
}

}  // namespace
}  // namespace zentrel
