// The two ways of a save (replacing and in place), why each is taken, and what a failure
// at each step leaves: real files, with one system call made to fail.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <map>
#include <utility>
#include <ostream>

#include "platform/system/posix_file_system.h"
#include "platform/system/real_files_fixture.h"

namespace zentrel {
namespace {

using namespace test;
using Way = PosixFileSystem::Way;

// The system calls of a save, by what they are for.
enum class Call {
  kOpenUnnamed,    // the new file, without a name
  kOpenNamed,      // the new file under its temporary name
  kOpenInPlace,    // the old file, to write it in place
  kOpenDirectory,  // to flush the directory
  kWrite,
  kWriteHalf,  // half of it is written, then the rest fails
  kSync,
  kSyncDirectory,
  kTruncate,
  kChangeOwner,
  kChangeMode,
  kLink,
  kRename,
  kClose,
  kRead,  // reading the file as it is loaded
  kSyncFileSystem,
  kUnlink,
};

const char* NameOf(Call c) {
  static const char* const names[] = {"open unnamed", "open named", "open in place", "open directory",
                                      "write", "write half", "sync", "sync directory", "truncate",
                                      "change owner", "change mode", "link", "rename", "close", "read",
                                      "sync file system", "unlink"};
  return names[static_cast<int>(c)];
}

// Sync and Close get only a descriptor, so this is how they tell the directory from the file being
// saved. A descriptor that fstat refuses counts as not a directory.
bool IsDirectory(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

// The real calls, except that each call named in `failures` fails once with its error.
class FaultyCalls : public FileCalls {
 public:
  // Maps a call to the errno it fails with. An entry is erased when it is used, so a second try of
  // the same call reaches the real system; the fallbacks and the restoring of old content depend
  // on that.
  std::map<Call, int> failures;

  std::function<void()> before_open_in_place;  // another program's move, just in time
  std::map<std::string, uint64_t> attributes;   // inode flags by path, as statx tells them

  int Open(const char* path, int flags, mode_t mode) override {
    const Call c = (flags & O_TMPFILE) == O_TMPFILE ? Call::kOpenUnnamed
                   : (flags & O_CREAT)              ? Call::kOpenNamed
                   : (flags & O_DIRECTORY)          ? Call::kOpenDirectory
                   : (flags & O_ACCMODE) != O_RDONLY ? Call::kOpenInPlace
                                                     : Call::kClose;  // a read: never failed
    if (c == Call::kOpenInPlace && before_open_in_place) std::exchange(before_open_in_place, nullptr)();
    if (Fails(c)) return -1;
    return FileCalls::Open(path, flags, mode);
  }
  ssize_t Read(int fd, void* data, std::size_t size, off_t offset) override {
    return Fails(Call::kRead) ? -1 : FileCalls::Read(fd, data, size, offset);
  }
  ssize_t Write(int fd, const void* data, std::size_t size, off_t offset) override {
    if (Fails(Call::kWrite)) return -1;
    if (half_error_ == 0 && failures.count(Call::kWriteHalf)) {
      half_error_ = failures[Call::kWriteHalf];
      failures.erase(Call::kWriteHalf);
      return FileCalls::Write(fd, data, size / 2, offset);
    }
    if (half_error_ > 0) {
      errno = half_error_;
      half_error_ = -1;
      return -1;
    }
    return FileCalls::Write(fd, data, size, offset);
  }
  int Sync(int fd) override {
    if (Fails(IsDirectory(fd) ? Call::kSyncDirectory : Call::kSync)) return -1;
    return FileCalls::Sync(fd);
  }
  int SyncFileSystem(int fd) override { return Fails(Call::kSyncFileSystem) ? -1 : FileCalls::SyncFileSystem(fd); }
  int Truncate(int fd, off_t size) override { return Fails(Call::kTruncate) ? -1 : FileCalls::Truncate(fd, size); }
  int ChangeOwner(int fd, uid_t uid, gid_t gid) override {
    return Fails(Call::kChangeOwner) ? -1 : FileCalls::ChangeOwner(fd, uid, gid);
  }
  int ChangeMode(int fd, mode_t mode) override { return Fails(Call::kChangeMode) ? -1 : FileCalls::ChangeMode(fd, mode); }
  int Link(int fd, const char* path) override { return Fails(Call::kLink) ? -1 : FileCalls::Link(fd, path); }
  int Attributes(const char* path, uint64_t& flags) override {
    auto it = attributes.find(path);
    if (it == attributes.end()) return FileCalls::Attributes(path, flags);
    flags = it->second;
    return 0;
  }
  int Unlink(const char* path) override { return Fails(Call::kUnlink) ? -1 : FileCalls::Unlink(path); }
  int Rename(const char* from, const char* to) override {
    return Fails(Call::kRename) ? -1 : FileCalls::Rename(from, to);
  }
  int Close(int fd) override {
    if (!IsDirectory(fd) && Fails(Call::kClose)) {
      FileCalls::Close(fd);  // gone all the same, as on Linux
      return -1;
    }
    return FileCalls::Close(fd);
  }

 private:
  // Answers whether the call is to fail now. If so it sets errno, as the real call would, and uses
  // the entry up.
  bool Fails(Call c) {
    auto it = failures.find(c);
    if (it == failures.end()) return false;
    errno = it->second;
    failures.erase(it);
    return true;
  }
  // 0: no half write yet; above 0: the errno for the next write; -1: the failure has been given
  // and writes are real again.
  int half_error_ = 0;
};

// Which step of the save answers the error.
enum class Step { kNone, kCreate, kWrite, kClose };

// What ZENTREL.CFG holds afterwards.
enum class Content { kOld, kNew };

// One row for either table below: the calls that fail, and what the save must answer and leave
// behind. With no failures it describes an ordinary save.
struct Case {
  const char* name;
  std::map<Call, int> failures;
  Step failing_step;
  int error;
  Content content;
  Way way;  // as it ended; kNone: the file stays the old inode whatever was tried
};

// Lets the test framework print a row readably, with the failing calls and their errno values,
// when its test fails.
std::ostream& operator<<(std::ostream& out, const Case& c) {
  out << c.name << " (";
  for (const auto& [call, error] : c.failures) out << NameOf(call) << " " << error << " ";
  return out << ")";
}

// "the write fails" -> "the_write_fails", as test names must be.
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string name;
  // Each run of other characters becomes one underscore, and none is put at the start: "write
  // fails: in place" gives "write_fails_in_place". Names within one table must still differ after
  // this, as the framework refuses duplicates.
  for (const char* p = info.param.name; *p; ++p) {
    const bool word = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9');
    if (word)
      name += *p;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

// One save of rec as the program makes it (create, write, close); answers the step that
// failed (kNone when none did) and its error.
std::pair<Step, int> SaveSteps(PosixFileSystem& files, const Bytes& rec) {
  FileSystem::Handle h = -1;
  Step step = Step::kCreate;
  int error = files.Create("ZENTREL.CFG", h);
  if (!error) {
    step = Step::kWrite;
    error = files.Write(h, rec.data(), rec.size());
  }
  if (!error) {
    step = Step::kClose;
    error = files.Close(h);
  }
  return {error ? step : Step::kNone, error};
}

class SaveWayTest : public RealFilesTest, public testing::WithParamInterface<Case> {
 protected:
  // Runs one save of Record(9) through faulty calls; answers the error and the step.
  std::pair<Step, int> SaveThrough(FaultyCalls& calls, Way& way) {
    PosixFileSystem files(calls);
    const auto result = SaveSteps(files, Record(9));
    way = files.LastSaveWay();
    return result;
  }
};

// A file of 300 bytes (so that the cut to 290 shows) in a directory we may write.
class ReplacingSaveTest : public SaveWayTest {};

TEST_P(ReplacingSaveTest, EndsAsTheTableSays) {
  const Case& c = GetParam();
  Put("ZENTREL.CFG", Record(1, 300));
  ASSERT_EQ(chmod("ZENTREL.CFG", 0640), 0);
  // Root's saves give the new file the old owner; a file of someone else shows it.
  if (Root()) {
    ASSERT_EQ(chown("ZENTREL.CFG", kNobody, kNobody), 0);
  }
  if (c.failures.count(Call::kChangeOwner) && !Root()) GTEST_SKIP() << "only root gives files away";
  // Taken after the mode and owner are set, so that it holds exactly what the save has to
  // preserve.
  const struct stat before = StatOf("ZENTREL.CFG");
  FaultyCalls calls;
  calls.failures = c.failures;
  Way way = Way::kNone;
  const auto [step, error] = SaveThrough(calls, way);
  EXPECT_EQ(step, c.failing_step);
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(Get("ZENTREL.CFG"), c.content == Content::kOld ? Record(1, 300) : Record(9));
  EXPECT_EQ(Names(), std::set<std::string>{"ZENTREL.CFG"}) << "nothing else is left";
  const struct stat after = StatOf("ZENTREL.CFG");
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  const bool same_inode = after.st_ino == before.st_ino;
  // Replacing puts a new file under the name, so the inode changes only where the way is kReplace
  // and the content is new. A failed write, for instance, has kNone and kOld and must leave the
  // old inode.
  EXPECT_EQ(same_inode, c.way != Way::kReplace || c.content == Content::kOld);
  // For kNone the way is left unchecked; the inode and the content already tell what became of the
  // file.
  if (c.way != Way::kNone) {
    EXPECT_EQ(way, c.way);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ReplacingSaveTest,
    testing::Values(
        Case{"replaced", {}, Step::kNone, 0, Content::kNew, Way::kReplace},
        Case{"no unnamed files: a temporary name from the start", {{Call::kOpenUnnamed, EOPNOTSUPP}},
             Step::kNone, 0, Content::kNew, Way::kReplace},
        Case{"no way to name an unnamed file: the content again, named", {{Call::kLink, ENOENT}},
             Step::kNone, 0, Content::kNew, Way::kReplace},
        Case{"the directory takes no new file: in place",
             {{Call::kOpenUnnamed, EACCES}, {Call::kOpenNamed, EACCES}}, Step::kNone, 0, Content::kNew,
             Way::kInPlace},
        Case{"the owner cannot be given: in place", {{Call::kChangeOwner, EPERM}}, Step::kNone, 0,
             Content::kNew, Way::kInPlace},
        Case{"the mode cannot be given: in place", {{Call::kChangeMode, EPERM}}, Step::kNone, 0, Content::kNew,
             Way::kInPlace},
        Case{"the rename is refused (a file mounted on its own): in place", {{Call::kRename, EBUSY}},
             Step::kNone, 0, Content::kNew, Way::kInPlace},
        Case{"write fails", {{Call::kWrite, ENOSPC}}, Step::kWrite, ENOSPC, Content::kOld, Way::kNone},
        Case{"write stops half-way", {{Call::kWriteHalf, EFBIG}}, Step::kWrite, EFBIG, Content::kOld,
             Way::kNone},
        Case{"flushing fails", {{Call::kSync, EIO}}, Step::kClose, EIO, Content::kOld, Way::kNone},
        Case{"it cannot be named at all: in place", {{Call::kLink, ENOENT}, {Call::kOpenNamed, ENOSPC}},
             Step::kNone, 0, Content::kNew, Way::kInPlace},
        Case{"the rename fails and so does writing in place", {{Call::kRename, EBUSY}, {Call::kOpenInPlace, EIO}},
             Step::kClose, EIO, Content::kOld, Way::kNone},
        // Once renamed the new file is there; what fails after is still reported.
        Case{"closing after the rename fails", {{Call::kClose, EIO}}, Step::kClose, EIO, Content::kNew,
             Way::kReplace},
        Case{"flushing the directory fails", {{Call::kSyncDirectory, EIO}}, Step::kClose, EIO, Content::kNew,
             Way::kReplace},
        // A directory that may not be read (mode 0311): the file system is flushed instead,
        // and a save that has lost nothing is no failure.
        Case{"the directory cannot be opened for its flush", {{Call::kOpenDirectory, EACCES}}, Step::kNone, 0,
             Content::kNew, Way::kReplace},
        Case{"nor can the file system be flushed", {{Call::kOpenDirectory, EACCES}, {Call::kSyncFileSystem, EIO}},
             Step::kNone, 0, Content::kNew, Way::kReplace}),
    CaseName);

// chattr +a and +i, which not every file system keeps: the flags as statx would tell them,
// and the calls failing as they do then.
TEST_F(SaveWayTest, AppendOnlyAndImmutableLeaveNoTemporaryAndNameTheStep) {
  struct FlagCase {
    const char* name;
    std::map<std::string, uint64_t> attributes;
    std::map<Call, int> failures;
    Step failing_step;
    int error;
    std::string step;  // as the report names it
    Content content;
  };
  const FlagCase cases[] = {
      // Names can be added there but never renamed or removed: in place at once.
      {"an append-only directory", {{".", STATX_ATTR_APPEND}}, {{Call::kRename, EPERM}, {Call::kUnlink, EPERM}},
       Step::kNone, 0, "", Content::kNew},
      {"a rename refused where the flags cannot be seen", {}, {{Call::kRename, EPERM}}, Step::kNone, 0, "",
       Content::kNew},
      {"an append-only file", {{"ZENTREL.CFG", STATX_ATTR_APPEND}}, {}, Step::kCreate, EPERM,
       "replacing the append-only ZENTREL.CFG", Content::kOld},
      {"an immutable file", {{"ZENTREL.CFG", STATX_ATTR_IMMUTABLE}}, {}, Step::kCreate, EPERM,
       "replacing the immutable ZENTREL.CFG", Content::kOld},
      {"an append-only file whose flags cannot be seen", {}, {{Call::kRename, EPERM}, {Call::kOpenInPlace, EPERM}},
       Step::kClose, EPERM, "writing ZENTREL.CFG in place after its replacement was refused", Content::kOld},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.name);
    Put("ZENTREL.CFG", Record(1, 300));
    const ino_t inode = StatOf("ZENTREL.CFG").st_ino;
    FaultyCalls calls;
    calls.attributes = c.attributes;
    calls.failures = c.failures;
    PosixFileSystem files(calls);
    // What the start-up warning is told: such a file cannot be saved.
    EXPECT_EQ(files.Examine("ZENTREL.CFG").write_error, c.attributes.count("ZENTREL.CFG") ? EPERM : 0);
    const Bytes rec = Record(9);
    const auto [step, error] = SaveSteps(files, rec);
    EXPECT_EQ(step, c.failing_step);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(files.FailedStep(), c.step);
    EXPECT_EQ(Get("ZENTREL.CFG"), c.content == Content::kOld ? Record(1, 300) : rec);
    EXPECT_EQ(Names(), std::set<std::string>{"ZENTREL.CFG"}) << "nothing else is left";
    if (c.content == Content::kNew && !c.attributes.empty()) {
      EXPECT_EQ(StatOf("ZENTREL.CFG").st_ino, inode);
      EXPECT_EQ(files.LastSaveWay(), Way::kInPlace);
    }
  }
}

// A file with a second name: always written in place, both names see the new record.
class InPlaceSaveTest : public SaveWayTest {};

TEST_P(InPlaceSaveTest, EndsAsTheTableSays) {
  const Case& c = GetParam();
  Put("ZENTREL.CFG", Record(1, 300));
  // Replacing would give ZENTREL.CFG a new inode and leave door.cfg with the old record, which is
  // why a second name forces the save in place.
  ASSERT_EQ(link("ZENTREL.CFG", "door.cfg"), 0);
  const struct stat before = StatOf("ZENTREL.CFG");
  FaultyCalls calls;
  calls.failures = c.failures;
  Way way = Way::kNone;
  const auto [step, error] = SaveThrough(calls, way);
  EXPECT_EQ(step, c.failing_step);
  EXPECT_EQ(error, c.error);
  // Both names must show the same bytes, after a failure too: all 300 old ones or the 290 new
  // ones, never a mixture.
  const Bytes expected = c.content == Content::kOld ? Record(1, 300) : Record(9);
  EXPECT_EQ(Get("ZENTREL.CFG"), expected);
  EXPECT_EQ(Get("door.cfg"), expected);
  EXPECT_EQ(Names(), (std::set<std::string>{"ZENTREL.CFG", "door.cfg"}));
  const struct stat after = StatOf("ZENTREL.CFG");
  EXPECT_EQ(after.st_ino, before.st_ino);
  // Together with the unchanged inode this shows that the two names still belong to one file.
  EXPECT_EQ(after.st_nlink, 2u);
  if (c.way != Way::kNone) {
    EXPECT_EQ(way, c.way);
  }
}

// Here the file is opened for writing in Create, so that failure is reported at kCreate; in the
// table above the same call fails at kClose, because there writing in place is the last resort.
// The cut from 300 to 290 bytes and the flush belong to Close, and if either fails the old 300
// bytes come back. That restoring works because a failure strikes once only.
INSTANTIATE_TEST_SUITE_P(
    Steps, InPlaceSaveTest,
    testing::Values(Case{"written in place", {}, Step::kNone, 0, Content::kNew, Way::kInPlace},
                    Case{"opening fails", {{Call::kOpenInPlace, EIO}}, Step::kCreate, EIO, Content::kOld, Way::kNone},
                    Case{"the write fails", {{Call::kWrite, EIO}}, Step::kWrite, EIO, Content::kOld, Way::kNone},
                    // A file size limit lets half of the record through: the old half goes back.
                    Case{"the write stops half-way", {{Call::kWriteHalf, EFBIG}}, Step::kWrite, EFBIG, Content::kOld,
                         Way::kNone},
                    Case{"cutting it to the record fails", {{Call::kTruncate, EIO}}, Step::kClose, EIO,
                         Content::kOld, Way::kNone},
                    Case{"flushing fails", {{Call::kSync, EIO}}, Step::kClose, EIO, Content::kOld, Way::kNone},
                    // Flushed already: the new record is on disk, the failure still reported.
                    Case{"closing fails", {{Call::kClose, EIO}}, Step::kClose, EIO, Content::kNew, Way::kInPlace}),
    CaseName);

// The reasons for writing in place that come from the file itself, with real permissions.
class SaveReasonTest : public RealFilesTest {
 protected:
  // Saves Record(9) as nobody (in the extra group if given); answers the error.
  int SaveAsPlainUser(gid_t extra_group = 0) {
    return AsPlainUser(
        [] {
          PosixFileSystem files;
          return Save(files, "ZENTREL.CFG", Record(9));
        },
        extra_group);
  }
};

TEST_F(SaveReasonTest, AWritableFileInADirectoryWeMayNotWriteIsWrittenInPlace) {
  if (!Root()) GTEST_SKIP() << "needs root to set up the owners";
  Put("ZENTREL.CFG", Record(1, 300));
  ASSERT_EQ(chown("ZENTREL.CFG", kNobody, kNobody), 0);
  const ino_t inode = StatOf("ZENTREL.CFG").st_ino;
  // Mode 0755 on a directory that is not nobody's: the user can enter it but make no file there,
  // neither an unnamed nor a temporary one.
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  const int error = InChild([] {
    setgroups(0, nullptr);
    // Groups go first and the user last, since after setuid the process no longer has the right to
    // change its groups.
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) return kCannotDropRoot;
    PosixFileSystem files;
    return Save(files, "ZENTREL.CFG", Record(9));
  });
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Get("ZENTREL.CFG"), Record(9));
  // The same inode proves that the bytes were written into the old file.
  EXPECT_EQ(StatOf("ZENTREL.CFG").st_ino, inode);
  EXPECT_EQ(Names(), std::set<std::string>{"ZENTREL.CFG"});
}

TEST_F(SaveReasonTest, SomeoneElsesFileWeMayWriteKeepsItsOwnerAndGroup) {
  if (!Root()) GTEST_SKIP() << "needs root to set up the owners";
  constexpr gid_t kDoorGroup = 4242;
  Put("ZENTREL.CFG", Record(1));
  // Owned by root with mode 0664, the file is writable for the plain user only through the extra
  // group. Such a user cannot give a new file to root, so a replacement would change the owner;
  // writing in place keeps it.
  ASSERT_EQ(chown("ZENTREL.CFG", 0, kDoorGroup), 0);
  ASSERT_EQ(chmod("ZENTREL.CFG", 0664), 0);
  const ino_t inode = StatOf("ZENTREL.CFG").st_ino;
  EXPECT_EQ(SaveAsPlainUser(kDoorGroup), 0);
  const struct stat after = StatOf("ZENTREL.CFG");
  EXPECT_EQ(Get("ZENTREL.CFG"), Record(9));
  EXPECT_EQ(after.st_ino, inode);
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(after.st_gid, kDoorGroup);
  EXPECT_EQ(after.st_mode & 07777, 0664u);
  EXPECT_EQ(Names(), std::set<std::string>{"ZENTREL.CFG"});
}

TEST_F(SaveReasonTest, AFileWithExtendedAttributesIsWrittenInPlaceAndKeepsThem) {
  Put("ZENTREL.CFG", Record(1));
  // The value is stored as 4 bytes without a terminating zero, which is the size getxattr must
  // answer below.
  if (setxattr("ZENTREL.CFG", "user.zentrel", "door", 4, 0) != 0)
    GTEST_SKIP() << "no user attributes on this file system";
  const ino_t inode = StatOf("ZENTREL.CFG").st_ino;
  ASSERT_EQ(Save("ZENTREL.CFG", Record(9)), 0);
  // A new file would come without the attribute, so its presence decides for writing in place.
  EXPECT_EQ(files_.LastSaveWay(), Way::kInPlace);
  EXPECT_EQ(StatOf("ZENTREL.CFG").st_ino, inode);
  char value[8] = {};
  EXPECT_EQ(getxattr("ZENTREL.CFG", "user.zentrel", value, sizeof value), 4);
  EXPECT_EQ(Get("ZENTREL.CFG"), Record(9));
}

TEST_F(SaveReasonTest, ANewFileIsMadeWithItsNameInOneStep) {
  FaultyCalls calls;
  calls.failures = {{Call::kRename, EIO}};  // a rename would fail: there is none
  PosixFileSystem files(calls);
  ASSERT_EQ(Save(files, "ZENTREL.CFG", Record(9)), 0);
  // A save that made a new file also counts as kReplace, although there was nothing to replace.
  EXPECT_EQ(files.LastSaveWay(), Way::kReplace);
  EXPECT_EQ(Get("ZENTREL.CFG"), Record(9));
  EXPECT_EQ(Names(), std::set<std::string>{"ZENTREL.CFG"});
}

TEST_F(SaveReasonTest, ANewFileWhoseNameCannotBeGivenDirectlyIsRenamedIntoPlace) {
  FaultyCalls calls;
  // Without the link the unnamed file cannot get its name, so the content goes into a named
  // temporary that is renamed. The last check shows that the temporary is gone.
  calls.failures = {{Call::kLink, ENOENT}};
  PosixFileSystem files(calls);
  ASSERT_EQ(Save(files, "ZENTREL.CFG", Record(9)), 0);
  EXPECT_EQ(Get("ZENTREL.CFG"), Record(9));
  EXPECT_EQ(Names(), std::set<std::string>{"ZENTREL.CFG"});
}

TEST_F(SaveReasonTest, ANewFileInADirectoryWeMayNotWriteIsRefused) {
  if (!Root()) GTEST_SKIP() << "needs root to set up the owners";
  fs::create_directory("door");
  // The plain user can make no file in this directory, and there is no old file to write in place
  // instead, so the error has to reach the caller.
  fs::permissions("door", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  const int error = AsPlainUser([] {
    PosixFileSystem files;
    return Save(files, "door/ZENTREL.CFG", Record(9));
  });
  EXPECT_EQ(error, EACCES);
  EXPECT_TRUE(Names("door").empty());
}

TEST_F(SaveReasonTest, ALinkSwappedInAfterTheCheckIsNotWrittenThrough) {
  Put("ZENTREL.CFG", Record(1));
  ASSERT_EQ(link("ZENTREL.CFG", "door.cfg"), 0);  // written in place
  Put("victim", Record(2, 2000));
  FaultyCalls calls;
  calls.before_open_in_place = [] {
    unlink("ZENTREL.CFG");
    symlink("victim", "ZENTREL.CFG");
  };
  PosixFileSystem files(calls);
  EXPECT_EQ(Save(files, "ZENTREL.CFG", Record(9)), ELOOP);
  EXPECT_EQ(Get("victim"), Record(2, 2000));
  EXPECT_EQ(Get("door.cfg"), Record(1));
}

// --- Leftovers of killed saves ---

TEST_F(SaveReasonTest, ASaveRemovesOnlyTheLeftoversOfKilledSaves) {
  const std::string prefix = PosixFileSystem::TemporaryPrefix("ZENTREL.CFG");
  // Spelled out in full because the search for leftovers goes by this name: a changed prefix would
  // no longer match files left by earlier saves.
  EXPECT_EQ(prefix, ".ZENTREL.CFG.zentrel-setup-save-");
  Put("ZENTREL.CFG", Record(1));
  // Names that must survive: some lack the prefix, one has a letter after its digits, and one has
  // no digits at all. The one ending in 77 has the right form but is locked below. Only 123,
  // digits and unlocked, may go.
  const std::set<std::string> kept = {".ZENTREL.CFG.backup", ".ZENTREL.CFG.a1B2c3", prefix + "12x",
                                      prefix, prefix + "77", "door.cfg"};
  for (const std::string& name : kept) Put(name, Record(2));
  Put(prefix + "123", Record(3));
  // A save in progress elsewhere holds its new file locked.
  const int held = open((prefix + "77").c_str(), O_RDONLY);
  // A flock lock belongs to the opened file and not to the process, so the save meets it as a
  // foreign one although this test holds it. It must last until Save has returned; closing the
  // descriptor frees it.
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  ASSERT_EQ(Save("ZENTREL.CFG", Record(9)), 0);
  close(held);
  std::set<std::string> expected = kept;
  expected.insert("ZENTREL.CFG");
  EXPECT_EQ(Names(), expected);
}

// --- Looking at a name, and reading it without waiting ---

TEST_F(SaveReasonTest, AFailedReadIsItsErrorAndOnlyTheEndOfTheFileIsAShortRead) {
  struct ReadCase {
    const char* name;
    std::size_t size;
    std::map<Call, int> failures;
    int error;
  };
  const ReadCase cases[] = {{"a whole record", 290, {}, 0},
                            {"one byte short", 289, {}, FileSystem::kShortRead},
                            {"the disk fails", 290, {{Call::kRead, EIO}}, EIO}};
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Put("ZENTREL.CFG", Record(3, c.size));
    FaultyCalls calls;
    calls.failures = c.failures;
    PosixFileSystem files(calls);
    FileSystem::Handle h = -1;
    ASSERT_EQ(files.OpenExisting("ZENTREL.CFG", h), 0);
    Bytes back(290);
    EXPECT_EQ(files.Read(h, back.data(), back.size()), c.error);
    if (c.error == 0) {
      EXPECT_EQ(back, Record(3));
    }
    EXPECT_EQ(files.Close(h), 0);
    EXPECT_EQ(Get("ZENTREL.CFG"), Record(3, c.size));
  }
}

TEST_F(SaveReasonTest, ExamineTellsWhatANameIsAndWhetherItMayBeReadAndWritten) {
  using Kind = FileSystem::Kind;
  Put("plain", Record(1));
  ASSERT_EQ(mkfifo("pipe", 0666), 0);
  fs::create_directory("dir");
  // A link to a device: what counts is the thing the link leads to.
  fs::create_symlink("/dev/zero", "zero");
  Put("private", Record(1));
  chmod("private", 0200);
  Put("locked", Record(1));
  chmod("locked", 0444);
  struct Expect {
    const char* name;
    Kind kind;
    int read_error;
    int write_error;  // as nobody
  };
  // A missing name can't be read, but has no write error, since a save may create it. A directory
  // has its own error, EISDIR, while a pipe or device gives EINVAL both ways.
  const Expect cases[] = {{"plain", Kind::kRegular, 0, 0},         {"missing", Kind::kMissing, ENOENT, 0},
                          {"pipe", Kind::kOther, EINVAL, EINVAL},  {"zero", Kind::kOther, EINVAL, EINVAL},
                          {"dir", Kind::kDirectory, EISDIR, EISDIR}, {"private", Kind::kRegular, EACCES, 0},
                          {"locked", Kind::kRegular, 0, EACCES}};
  // Run as root, the files would belong to root and nobody would be judged by the bits for others.
  // As their owner it may write "private" with mode 0200 but not read it.
  if (Root()) {
    ASSERT_EQ(chown("private", kNobody, kNobody), 0);
    ASSERT_EQ(chown("plain", kNobody, kNobody), 0);
  }
  for (const Expect& c : cases) {
    SCOPED_TRACE(c.name);
    // The check runs in a child and only a number comes back, so all three facts are folded into 0
    // or 1; the trace tells which name it was.
    const int seen = AsPlainUser([&] {
      PosixFileSystem files;
      const FileSystem::Facts f = files.Examine(c.name);
      return (f.kind == c.kind && f.read_error == c.read_error && f.write_error == c.write_error) ? 0 : 1;
    });
    if (seen == kCannotDropRoot) GTEST_SKIP() << "cannot run as a plain user here";
    EXPECT_EQ(seen, 0);
  }
  const FileSystem::Facts plain = files_.Examine("plain");
  EXPECT_EQ(plain.size, 290u);
  Put("plain", Record(2));
  // Both records have 290 bytes, so the stamp must show a rewrite that the size doesn't.
  EXPECT_NE(files_.Examine("plain").stamp, plain.stamp);
}

TEST_F(SaveReasonTest, APipeOrADeviceIsNeverOpened) {
  ASSERT_EQ(mkfifo("pipe", 0666), 0);
  fs::create_symlink("/dev/zero", "zero");
  fs::create_directory("dir");
  // In a child that a hang would stop: opening a pipe for reading waits for a writer.
  const int errors = InChild([] {
    PosixFileSystem files;
    FileSystem::Handle h = -1;
    const int pipe = files.OpenExisting("pipe", h);
    const int zero = files.OpenExisting("zero", h);
    const int dir = files.OpenExisting("dir", h);
    return (pipe == EINVAL && zero == EINVAL && dir == EISDIR) ? 0 : 1;
  });
  EXPECT_EQ(errors, 0);
  EXPECT_TRUE(fs::is_fifo("pipe"));
}

// --- One editor at a time ---

TEST_F(SaveReasonTest, TheLockIsFoundHeldByAnotherAndFreedWithItsProcess) {
  using State = FileSystem::LockState;
  // The lock has to work before the file exists as well, so that two editors cannot both begin a
  // new one.
  for (bool with_file : {false, true}) {
    SCOPED_TRACE(with_file ? "a file" : "no file yet");
    if (with_file) Put("ZENTREL.CFG", Record(1));
    // Two objects in one process act as two editors. A lock owned by the process, as fcntl's is,
    // would let the second one in.
    PosixFileSystem first, second;
    EXPECT_EQ(first.Lock("ZENTREL.CFG"), State::kHeld);
    EXPECT_EQ(second.Lock("ZENTREL.CFG"), State::kHeldElsewhere);
    first.Unlock();
    EXPECT_EQ(second.Lock("ZENTREL.CFG"), State::kHeld);
    second.Unlock();
  }
  // A holder that is killed leaves no lock behind.
  int ready[2];
  // The child sends a byte once it has asked for the lock, and the read below waits for it.
  // Without that the parent might ask first and take the lock itself.
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    PosixFileSystem files;
    files.Lock("ZENTREL.CFG");
    (void)!write(ready[1], "x", 1);
    // Keeps the child alive with the lock in its hands until the signal ends it.
    pause();
    _exit(0);
  }
  char x;
  ASSERT_EQ(read(ready[0], &x, 1), 1);
  PosixFileSystem files;
  EXPECT_EQ(files.Lock("ZENTREL.CFG"), State::kHeldElsewhere);
  kill(holder, SIGKILL);
  // The lock is freed as the process ends, not when kill returns, so the parent waits for the end
  // before asking again.
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(files.Lock("ZENTREL.CFG"), State::kHeld);
  close(ready[0]);
  close(ready[1]);
}

// A network file system that refuses flock (ENOLCK) but keeps record locks.
class NoFlockCalls : public FileCalls {
 public:
  int Flock(int) override {
    errno = ENOLCK;
    return -1;
  }
};

TEST_F(SaveReasonTest, WhereFlockIsRefusedARecordLockKeepsASecondEditorOut) {
  using State = FileSystem::LockState;
  NoFlockCalls calls;
  PosixFileSystem first(calls), second(calls);
  // No file yet: a directory takes no record lock, so there is none to hold.
  EXPECT_EQ(first.Lock("ZENTREL.CFG"), State::kNotAvailable);
  Put("ZENTREL.CFG", Record(1));
  EXPECT_EQ(first.Lock("ZENTREL.CFG"), State::kHeld);
  EXPECT_EQ(second.Lock("ZENTREL.CFG"), State::kHeldElsewhere);
  // The holder's own reads and saves go on; the lock is the editor's, not the file's.
  ASSERT_EQ(Save(first, "ZENTREL.CFG", Record(2)), 0);
  first.Unlock();
  EXPECT_EQ(second.Lock("ZENTREL.CFG"), State::kHeld);
  EXPECT_EQ(first.Lock("ZENTREL.CFG"), State::kHeldElsewhere);
}

TEST_F(SaveReasonTest, LockingAPipeDoesNotOpenIt) {
  ASSERT_EQ(mkfifo("ZENTREL.CFG", 0666), 0);
  // In a child because opening a pipe may wait for its other end. The state comes back as a
  // number, as a child's answer is an int.
  const int state = InChild([] {
    PosixFileSystem files;
    return static_cast<int>(files.Lock("ZENTREL.CFG"));
  });
  EXPECT_EQ(state, static_cast<int>(FileSystem::LockState::kHeld));  // the directory's lock
}

}  // namespace
}  // namespace zentrel
