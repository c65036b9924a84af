#pragma once
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/system/posix_file_system.h"

namespace zentrel::test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr int kNobody = 65534;
constexpr int kCannotDropRoot = 250;

// Each test runs in a fresh directory of its own, made the current one, since the program
// opens ZENTREL.CFG by its bare name.
class RealFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zentrel-fs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored))
      if (entry.is_directory(ignored)) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }

  static void Put(const std::string& name, const Bytes& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static Bytes Get(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static struct stat StatOf(const std::string& name) {
    struct stat st {};
    EXPECT_EQ(stat(name.c_str(), &st), 0) << name;
    return st;
  }
  static mode_t ModeOf(const std::string& name) { return StatOf(name).st_mode & 07777; }
  // Every name in the directory, hidden ones too, so a stray temporary shows.
  std::set<std::string> Names(const fs::path& where = ".") const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(where)) names.insert(entry.path().filename().string());
    return names;
  }
  static int Save(FileSystem& files, const std::string& name, const Bytes& bytes) {
    FileSystem::Handle h = -1;
    if (int e = files.Create(name, h)) return e;
    if (int e = files.Write(h, bytes.data(), bytes.size())) return e;
    return files.Close(h);
  }
  int Save(const std::string& name, const Bytes& bytes) { return Save(files_, name, bytes); }
  // Runs body in a child process (for process-wide limits and identities) and answers
  // its exit status; a child that takes more than 10 s is stopped (-1).
  static int InChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
      alarm(10);
      _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static bool Root() { return geteuid() == 0; }
  // As InChild, without root's right to write anywhere: as nobody, in the extra group if
  // one is given.
  int AsPlainUser(const std::function<int()>& body, gid_t extra_group = 0) {
    fs::permissions(dir_, fs::perms::all);
    return InChild([&] {
      if (Root()) {
        const gid_t groups[] = {extra_group};
        if (setgroups(extra_group ? 1 : 0, groups) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
          return kCannotDropRoot;
      }
      return body();
    });
  }

  PosixFileSystem files_;
  fs::path dir_;
  fs::path old_cwd_;
};

inline Bytes Record(uint8_t seed, std::size_t size = 290) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(seed + i);
  return b;
}

}  // namespace zentrel::test
