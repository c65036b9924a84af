// Any bytes as ZENTREL.CFG: load, save, load again.
// - a file shorter than one record is unreadable and left as it was;
// - a save without an edit writes exactly one record: the file's first 290 bytes, byte for
//   byte, whatever its time fields hold;
// - every field reads within its capacity;
// - saving leaves the record as it was: a second save of it writes the same bytes;
// - a save that fails (to create, write or close) answers its error number and what
//   failed, and the file stays as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/config_record.h"
#include "fuzz_check.h"
#include "platform/scripted/memory_file_system.h"
#include "platform/machine/platform.h"
#include "platform/scripted/scripted_host.h"

namespace {

using namespace zentrel;
using Bytes = std::vector<uint8_t>;

constexpr char kFile[] = "ZENTREL.CFG";

void CheckFieldsFit(const ConfigRecord& r) {
  for (int slot = 0; slot <= ConfigRecord::kSlots + 1; ++slot) {
    const bool valid = slot >= 1 && slot <= ConfigRecord::kSlots;
    FUZZ_CHECK(r.StartTime(slot).size() <= (valid ? 5u : 0u));
    FUZZ_CHECK(r.EndTime(slot).size() <= (valid ? 5u : 0u));
    if (!valid) FUZZ_CHECK(r.Group(slot) == 0);
  }
  FUZZ_CHECK(r.SysopName().size() <= 35);
  FUZZ_CHECK(r.BbsName().size() <= 30);
  FUZZ_CHECK(r.Reserved().size() <= 10);
  FUZZ_CHECK(r.UserFilesPath().size() <= 40);
  FUZZ_CHECK(r.LogFile().size() <= 40);
  FUZZ_CHECK(r.TextFilesPath().size() <= 40);
  FUZZ_CHECK(r.MailerPath().size() <= 12);
  for (int i = -1; i <= ConfigRecord::kErrorlevels; ++i) {
    const uint16_t level = r.Errorlevel(i);
    if (i < 0 || i >= ConfigRecord::kErrorlevels) FUZZ_CHECK(level == 0);
  }
}

// The saved file: one record.
const Bytes& CheckSaved(MemoryFileSystem& files) {
  FUZZ_CHECK(files.Exists(kFile));
  const Bytes& saved = files.files[kFile];
  FUZZ_CHECK(saved.size() == ConfigRecord::kSize);
  return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ScriptedHost host;
  MemoryFileSystem files;
  Platform platform(host, files);
  InstallPlatform(&platform);

  const Bytes input(data, data + size);
  files.files[kFile] = input;
  ConfigRecord record;
  const LoadResult first = LoadConfig(record);

  if (size < ConfigRecord::kSize) {
    FUZZ_CHECK(first == LoadResult::kUnreadable);
    FUZZ_CHECK(files.files[kFile] == input);
    FUZZ_CHECK(files.files.size() == 1);
    InstallPlatform(nullptr);
    return 0;
  }

  FUZZ_CHECK(first == LoadResult::kLoaded);
  CheckFieldsFit(record);
  const ConfigRecord::Bytes in_memory = record.Data();
  FUZZ_CHECK(!SaveConfig(record));
  FUZZ_CHECK(record.Data() == in_memory);
  const Bytes saved = CheckSaved(files);
  FUZZ_CHECK(!SaveConfig(record));
  FUZZ_CHECK(files.files[kFile] == saved);
  FUZZ_CHECK(std::equal(saved.begin(), saved.end(), input.begin()));

  ConfigRecord again;
  FUZZ_CHECK(LoadConfig(again) == LoadResult::kLoaded);
  CheckFieldsFit(again);
  FUZZ_CHECK(!SaveConfig(again));
  const Bytes resaved = CheckSaved(files);
  FUZZ_CHECK(resaved == saved);

  // One more save that fails; which operation and the error number come from the size.
  static constexpr MemoryFileSystem::Op kOps[] = {MemoryFileSystem::Op::kCreate,
                                                  MemoryFileSystem::Op::kWrite,
                                                  MemoryFileSystem::Op::kClose};
  const int error = 1 + static_cast<int>(size % 200);
  files.FailNext(kOps[size % 3], error);
  static const char* const kOperations[] = {"creating ZENTREL.CFG", "writing ZENTREL.CFG",
                                            "closing ZENTREL.CFG"};
  const SaveFailure failed = SaveConfig(again);
  FUZZ_CHECK(failed.error == error);
  FUZZ_CHECK(failed.operation == kOperations[size % 3]);
  FUZZ_CHECK(files.files[kFile] == resaved);

  InstallPlatform(nullptr);
  return 0;
}
