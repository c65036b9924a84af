/*
 * Keeps the settings as the raw bytes of the file's record, reads and changes them through
 * accessors that stay within each field, and moves them to and from ZENTREL.CFG. Times have a
 * colon on disk and none in memory: LoadConfig takes it out, SaveConfig puts it back in a copy.
 * LoadedFile carries what the load saw to ChangedOnDisk. SaveConfig neither locks nor looks for
 * changes itself, so a caller that needs both goes through LockConfig, LoadConfig, ChangedOnDisk
 * and SaveConfig in that order, as the set command does.
 */
#include "app/config_record.h"

#include <algorithm>

#include "platform/machine/platform.h"
#include "platform/machine/run_time_error.h"

namespace zentrel {
namespace {

bool ValidSlot(int slot) { return slot >= 1 && slot <= ConfigRecord::kSlots; }

// Slots count from 1: slot 3 lies two fields after base. A slot of 0 would wrap round in the
// unsigned arithmetic, so callers test ValidSlot first.
std::size_t TimeOffset(std::size_t base, int slot) {
  return base + static_cast<std::size_t>(slot - 1) * ConfigRecord::kTimeField;
}

}  // namespace

// Times are given without a colon, the form they have in memory; a save writes "0000" as "00:00".
ConfigRecord::ConfigRecord() {
  for (int slot = 1; slot <= kSlots; ++slot) {
    SetStartTime(slot, "0000");
    SetEndTime(slot, "0000");
  }
  SetSysopName("NoName Sysop");
  SetBbsName("Unknown BBS");
  SetFrontDoorLog(1);
  SetTimeout(2);
  SetUserFilesPath("C:\\RA\\MSGBASE\\");
  SetLogFile("C:\\RA\\RA.LOG");
  SetTextFilesPath("C:\\RA\\TEXTFILES\\");
  SetMailerPath("C:\\FD\\FD.EXE");
}

std::string ConfigRecord::ShortString(std::size_t offset, std::size_t capacity) const {
  // The length byte may come from a file and exceed the field: 200 in a field of 40 reads 40
  // characters, not the fields behind it.
  const std::size_t length = std::min<std::size_t>(bytes_[offset], capacity);
  const auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(offset + 1);
  return std::string(first, first + static_cast<std::ptrdiff_t>(length));
}

// Cuts value to the capacity without telling the caller, and leaves the bytes behind a shorter
// text as they were; the length byte alone says where the text ends. Offsets past the time fields
// fail the first test, which keeps read_times_ from being indexed beyond its end.
void ConfigRecord::SetShortString(std::size_t offset, std::size_t capacity, const std::string& value) {
  // A time given a value is saved as that value, even the one it was loaded as.
  if (offset < kTimeFields * kTimeField && offset % kTimeField == 0) read_times_[offset / kTimeField].reset();
  const std::size_t length = std::min(value.size(), capacity);
  bytes_[offset] = static_cast<uint8_t>(length);
  std::copy_n(value.begin(), length, bytes_.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}

// Low byte first, whatever the machine's own order: 0x2C then 0x01 is 44 + 256 = 300.
uint16_t ConfigRecord::Word(std::size_t offset) const {
  return static_cast<uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
}

void ConfigRecord::SetWord(std::size_t offset, uint16_t value) {
  bytes_[offset] = static_cast<uint8_t>(value & 0xFF);
  bytes_[offset + 1] = static_cast<uint8_t>(value >> 8);
}

std::string ConfigRecord::StartTime(int slot) const {
  return ValidSlot(slot) ? ShortString(TimeOffset(kStartTimes, slot), kTimeCapacity) : std::string();
}

void ConfigRecord::SetStartTime(int slot, const std::string& hhmm) {
  if (ValidSlot(slot)) SetShortString(TimeOffset(kStartTimes, slot), kTimeCapacity, hhmm);
}

std::string ConfigRecord::EndTime(int slot) const {
  return ValidSlot(slot) ? ShortString(TimeOffset(kEndTimes, slot), kTimeCapacity) : std::string();
}

void ConfigRecord::SetEndTime(int slot, const std::string& hhmm) {
  if (ValidSlot(slot)) SetShortString(TimeOffset(kEndTimes, slot), kTimeCapacity, hhmm);
}

uint8_t ConfigRecord::Group(int slot) const {
  return ValidSlot(slot) ? bytes_[kGroups + static_cast<std::size_t>(slot - 1)] : 0;
}

void ConfigRecord::SetGroup(int slot, uint8_t group) {
  if (ValidSlot(slot)) bytes_[kGroups + static_cast<std::size_t>(slot - 1)] = group;
}

std::string ConfigRecord::SysopName() const { return ShortString(kSysopName, kSysopCapacity); }
void ConfigRecord::SetSysopName(const std::string& name) { SetShortString(kSysopName, kSysopCapacity, name); }
std::string ConfigRecord::BbsName() const { return ShortString(kBbsName, kBbsCapacity); }
void ConfigRecord::SetBbsName(const std::string& name) { SetShortString(kBbsName, kBbsCapacity, name); }
std::string ConfigRecord::Reserved() const { return ShortString(kReserved, kReservedCapacity); }

std::string ConfigRecord::UserFilesPath() const { return ShortString(kUserFiles, kPathCapacity); }
void ConfigRecord::SetUserFilesPath(const std::string& path) { SetShortString(kUserFiles, kPathCapacity, path); }
std::string ConfigRecord::LogFile() const { return ShortString(kLogFile, kPathCapacity); }
void ConfigRecord::SetLogFile(const std::string& path) { SetShortString(kLogFile, kPathCapacity, path); }
std::string ConfigRecord::TextFilesPath() const { return ShortString(kTextFiles, kPathCapacity); }
void ConfigRecord::SetTextFilesPath(const std::string& path) { SetShortString(kTextFiles, kPathCapacity, path); }
std::string ConfigRecord::MailerPath() const { return ShortString(kMailer, kMailerCapacity); }
void ConfigRecord::SetMailerPath(const std::string& path) { SetShortString(kMailer, kMailerCapacity, path); }

uint16_t ConfigRecord::Errorlevel(int index) const {
  if (index < 0 || index >= kErrorlevels) return 0;
  return Word(kErrorlevelWords + 2 * static_cast<std::size_t>(index));
}

void ConfigRecord::SetErrorlevel(int index, uint16_t level) {
  if (index >= 0 && index < kErrorlevels) SetWord(kErrorlevelWords + 2 * static_cast<std::size_t>(index), level);
}

// Must run once on bytes in the file's form: the third character is dropped without a look at what
// it is, so a second run would make "125" of "1245".
void ConfigRecord::RemoveTimeColons() {
  for (std::size_t field = 0; field < kTimeFields; ++field) {
    const std::size_t offset = field * kTimeField;
    uint8_t* f = bytes_.data() + offset;
    ReadTime read;
    // Kept before anything moves, so that an untouched time goes back byte for byte, an odd length
    // byte and leftover characters included.
    std::copy_n(f, kTimeField, read.bytes.begin());
    const std::size_t length = std::min<std::size_t>(f[0], kTimeCapacity);
    if (length >= 3) {
      // "12:45" -> "1245": the characters behind position 3 move down one.
      for (std::size_t i = 3; i < length; ++i) f[i] = f[i + 1];
      f[0] = static_cast<uint8_t>(length - 1);
    }
    read.value = ShortString(offset, kTimeCapacity);
    read_times_[field] = read;
  }
}

void ConfigRecord::InsertTimeColons() {
  for (std::size_t field = 0; field < kTimeFields; ++field) {
    const std::size_t offset = field * kTimeField;
    uint8_t* f = bytes_.data() + offset;
    const std::optional<ReadTime>& read = read_times_[field];
    // SetShortString clears the kept copy, so this is for times that were not set since the load.
    // The comparison catches bytes changed through Data(), which bypasses the setters.
    if (read && ShortString(offset, kTimeCapacity) == read->value) {
      std::copy(read->bytes.begin(), read->bytes.end(), f);
      continue;
    }
    const std::size_t length = std::min<std::size_t>(f[0], kTimeCapacity);
    // "0930" has length 4: at is 3 and new_length 5, giving "09:30". Shorter texts get the colon
    // at their end: "1" becomes "1:", and an empty field ":".
    const std::size_t at = std::min<std::size_t>(length + 1, 3);
    const std::size_t new_length = std::min(length + 1, kTimeCapacity);
    // "1245" -> "12:45": the characters from position 3 move up one, the last one falls
    // off a full field.
    for (std::size_t i = new_length; i > at; --i) f[i] = f[i - 1];
    f[at] = ':';
    f[0] = static_cast<uint8_t>(new_length);
  }
  // The record now holds the file's form; a second call would add colons again.
  read_times_ = {};
}

LoadResult LoadConfig(ConfigRecord& record, LoadedFile* loaded) {
  FileSystem& files = Sys().Files();
  LoadedFile found;
  found.facts = files.Examine(kConfigFileName);
  // Every return goes through here: any result but kLoaded puts the defaults in record, so its old
  // contents do not stay behind. found is copied out at this point, so have_bytes and bytes must
  // be set before the call.
  auto answer = [&](LoadResult result, int error) {
    if (result != LoadResult::kLoaded) record = ConfigRecord();
    found.result = result;
    found.read_error = error;
    if (loaded) *loaded = found;
    return result;
  };
  switch (found.facts.kind) {
    case FileSystem::Kind::kMissing:
      return answer(LoadResult::kDefaults, 0);
    case FileSystem::Kind::kRegular:
      break;
    default:  // a directory, pipe or device, or a name that could not be looked at
      return answer(LoadResult::kCannotRead, found.facts.read_error);
  }
  FileSystem::Handle handle = -1;
  if (int error = files.OpenExisting(kConfigFileName, handle)) {
    // Gone in the meantime: as if it had never been there.
    found.facts = files.Examine(kConfigFileName);
    if (found.facts.kind == FileSystem::Kind::kMissing) return answer(LoadResult::kDefaults, 0);
    return answer(LoadResult::kCannotRead, error);
  }
  ConfigRecord::Bytes bytes;
  const int read_error = files.Read(handle, bytes.data(), bytes.size());
  const int close_error = files.Close(handle);
  // Only a file that was read to its end and held less than a record is corrupt; a read
  // that failed (a failing disk, a network mount gone) says nothing of the file.
  if (read_error == FileSystem::kShortRead) return answer(LoadResult::kUnreadable, read_error);
  if (read_error) RunTimeError(read_error, "reading ZENTREL.CFG");
  if (close_error) RunTimeError(close_error, "closing ZENTREL.CFG");
  found.have_bytes = true;
  found.bytes = bytes;
  // These bytes are in the file's form, so RemoveTimeColons has to follow at once; until then the
  // getters would give "12:45" and not "1245".
  record.Data() = bytes;
  record.RemoveTimeColons();
  return answer(LoadResult::kLoaded, 0);
}

bool ChangedOnDisk(const LoadedFile& loaded) {
  FileSystem& files = Sys().Files();
  const FileSystem::Facts now = files.Examine(kConfigFileName);
  const FileSystem::Facts& then = loaded.facts;
  if (now.kind != then.kind) return true;
  if (now.kind != FileSystem::Kind::kRegular) return false;
  if (now.size != then.size) return true;
  // Without the bytes of the load, as after a corrupt or unreadable file, stamp is what is left to
  // compare. With them the content decides, so a file rewritten with the same record counts as
  // unchanged.
  if (!loaded.have_bytes) return now.stamp != then.stamp;
  FileSystem::Handle handle = -1;
  // A file that can no longer be opened or read in full counts as changed, so that doubt stops the
  // caller before it overwrites anything.
  if (files.OpenExisting(kConfigFileName, handle) != 0) return true;
  ConfigRecord::Bytes bytes;
  const int read_error = files.Read(handle, bytes.data(), bytes.size());
  files.Close(handle);
  return read_error != 0 || bytes != loaded.bytes;
}

SaveFailure SaveConfig(const ConfigRecord& record) {
  // Works on a copy, because InsertTimeColons changes the times and forgets what was read; the
  // caller's record keeps its form without colons and can be saved again.
  ConfigRecord saved = record;
  saved.InsertTimeColons();
  FileSystem& files = Sys().Files();
  FileSystem::Handle handle = -1;
  // The call that failed, or the step within it where the file system can tell.
  auto failure = [&files](int error, const char* call) {
    const std::string step = files.FailedStep();
    return SaveFailure{error, step.empty() ? std::string(call) + " ZENTREL.CFG" : step};
  };
  if (int error = files.Create(kConfigFileName, handle)) return failure(error, "creating");
  const ConfigRecord::Bytes& bytes = saved.Data();
  if (int error = files.Write(handle, bytes.data(), bytes.size())) {
    SaveFailure failed = failure(error, "writing");
    files.Close(handle);  // after a failed write this takes the save back
    return failed;
  }
  // An error at closing is a failed save as well, since a file system may report a write problem
  // only then.
  if (int error = files.Close(handle)) return failure(error, "closing");
  return {};
}

FileSystem::LockState LockConfig() { return Sys().Files().Lock(kConfigFileName); }

}  // namespace zentrel
