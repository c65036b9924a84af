#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/machine/platform.h"

namespace zentrel {

// The 290 bytes of ZENTREL.CFG, which the door program reads as well: short strings (a
// length byte, then the characters), flags and bytes, and little-endian words, without
// header or padding. Any byte values are kept as they are; a length byte above a field's
// capacity reads as the field's first capacity characters and never reaches past it.
//
// Between loading and saving, the eight time fields hold "HHMM" (the colon of "HH:MM"
// taken out); the time-slot dialog edits that form.
class ConfigRecord {
 public:
  static constexpr std::size_t kSize = 290;
  static constexpr int kSlots = 4;        // time slots 1 to 4
  static constexpr int kErrorlevels = 8;  // 0: 38400, 19200, 14400, 9600, 4800, 2400, 1200, 7: 300 bps
  using Bytes = std::array<uint8_t, kSize>;

  // Where the fields lie: offsets from the start of the record, and the capacities of its
  // short strings (a length byte, then the characters).
  static constexpr std::size_t kTimeCapacity = 5;
  static constexpr std::size_t kStartTimes = 0;  // four fields of 6 bytes, slots 1 to 4
  static constexpr std::size_t kEndTimes = 24;   // four fields of 6 bytes
  static constexpr std::size_t kTimeField = kTimeCapacity + 1;
  static constexpr std::size_t kSysopName = 48, kSysopCapacity = 35;
  static constexpr std::size_t kBbsName = 84, kBbsCapacity = 30;
  static constexpr std::size_t kVoicePhoneFlag = 115, kBirthDateFlag = 116;
  static constexpr std::size_t kFrontDoorFlag = 117, kLogoFlag = 118;
  static constexpr std::size_t kReserved = 119, kReservedCapacity = 10;
  static constexpr std::size_t kGroups = 130;  // four bytes, slots 1 to 4
  static constexpr std::size_t kFossilPort = 134, kTimeout = 135;
  static constexpr std::size_t kLocalErrorlevel = 136;  // word
  static constexpr std::size_t kUserFiles = 138, kLogFile = 179, kTextFiles = 220;
  static constexpr std::size_t kPathCapacity = 40;
  static constexpr std::size_t kMailer = 261, kMailerCapacity = 12;
  static constexpr std::size_t kErrorlevelWords = 274;  // eight words, 38400 to 300 bps

  // A new record of defaults; every byte that no default names is zero.
  ConfigRecord();

  const Bytes& Data() const { return bytes_; }
  Bytes& Data() { return bytes_; }

  // Time slots, numbered 1 to 4; a slot outside them reads empty and takes nothing.
  std::string StartTime(int slot) const;
  void SetStartTime(int slot, const std::string& hhmm);
  std::string EndTime(int slot) const;
  void SetEndTime(int slot, const std::string& hhmm);
  uint8_t Group(int slot) const;
  void SetGroup(int slot, uint8_t group);

  // Carried through: no screen edits these.
  std::string SysopName() const;
  void SetSysopName(const std::string& name);
  std::string BbsName() const;
  void SetBbsName(const std::string& name);
  std::string Reserved() const;

  // Flags, 0 off and 1 on, but whatever byte the file held is kept.
  uint8_t AskVoicePhone() const { return bytes_[kVoicePhoneFlag]; }
  void SetAskVoicePhone(uint8_t on) { bytes_[kVoicePhoneFlag] = on; }
  uint8_t AskBirthDate() const { return bytes_[kBirthDateFlag]; }
  void SetAskBirthDate(uint8_t on) { bytes_[kBirthDateFlag] = on; }
  uint8_t FrontDoorLog() const { return bytes_[kFrontDoorFlag]; }
  void SetFrontDoorLog(uint8_t on) { bytes_[kFrontDoorFlag] = on; }
  uint8_t ShowLogo() const { return bytes_[kLogoFlag]; }
  void SetShowLogo(uint8_t on) { bytes_[kLogoFlag] = on; }

  uint8_t FossilPort() const { return bytes_[kFossilPort]; }
  void SetFossilPort(uint8_t port) { bytes_[kFossilPort] = port; }
  uint8_t Timeout() const { return bytes_[kTimeout]; }  // inactivity time-out in minutes
  void SetTimeout(uint8_t minutes) { bytes_[kTimeout] = minutes; }
  uint16_t LocalErrorlevel() const { return Word(kLocalErrorlevel); }
  void SetLocalErrorlevel(uint16_t level) { SetWord(kLocalErrorlevel, level); }

  // Paths; a value longer than the field is cut to its capacity (the mailer path to 12).
  std::string UserFilesPath() const;  // the RA user files USERS.BBS and USERSXI.BBS
  void SetUserFilesPath(const std::string& path);
  std::string LogFile() const;  // the RA log file
  void SetLogFile(const std::string& path);
  std::string TextFilesPath() const;  // the RA text files
  void SetTextFilesPath(const std::string& path);
  std::string MailerPath() const;  // the mailer program, path and name
  void SetMailerPath(const std::string& path);

  // The errorlevel for each connection speed, index 0 (38400 bps) to 7 (300 bps).
  uint16_t Errorlevel(int index) const;
  void SetErrorlevel(int index, uint16_t level);

  // After loading: "HH:MM" becomes "HHMM" (the third character goes, whatever it is).
  // Each time field's bytes as they were are kept beside the record.
  void RemoveTimeColons();
  // Before saving: a time field that was not set since (SetStartTime, SetEndTime,
  // SetShortString) gets back the bytes it had (length byte and all five characters: "",
  // "12345" or a length of 9 stay as they were). Any other "HHMM" becomes "HH:MM"; a value
  // shorter than two characters gets the colon behind it ("" becomes ":", "1" becomes "1:").
  void InsertTimeColons();

  // Any field by its place: a short string reads as its first capacity characters at most
  // and takes a value cut to its capacity (the bytes behind the new length stay); a word
  // is two bytes, the low one first.
  std::string ShortString(std::size_t offset, std::size_t capacity) const;
  void SetShortString(std::size_t offset, std::size_t capacity, const std::string& value);
  uint16_t Word(std::size_t offset) const;
  void SetWord(std::size_t offset, uint16_t value);

 private:
  static constexpr std::size_t kTimeFields = 2 * kSlots;  // the start times, then the end times
  // A time field as ZENTREL.CFG held it, and the value it was loaded as.
  struct ReadTime {
    std::array<uint8_t, kTimeField> bytes{};
    std::string value;
  };

  Bytes bytes_{};
  std::array<std::optional<ReadTime>, kTimeFields> read_times_;
};

// The configuration file, by its bare name in the current directory.
inline constexpr char kConfigFileName[] = "ZENTREL.CFG";

enum class LoadResult {
  kLoaded,      // the record came from ZENTREL.CFG
  kDefaults,    // there is no ZENTREL.CFG: the record holds the defaults
  kCannotRead,  // ZENTREL.CFG is there but may not be read, or is not a plain file: the
                // record holds the defaults
  kUnreadable,  // the file was read to its end and holds less than one record
};

// What loading saw of ZENTREL.CFG besides the record: why it could not be read, whether a
// save can work, and what was on disk, so that a save can tell whether another program has
// changed the file since.
struct LoadedFile {
  LoadResult result = LoadResult::kDefaults;
  FileSystem::Facts facts;  // the name as it was found (kind, read and write errors)
  int read_error = 0;       // kCannotRead, kUnreadable: the error number
  bool have_bytes = false;  // bytes holds the first record as it was read
  ConfigRecord::Bytes bytes{};
};

// Fills the record from ZENTREL.CFG, or with the defaults when there is none or it cannot
// be read; a file that is not a plain file is never opened. The file is closed again in
// every case; a read that fails (other than by the file's end), or a failure to close it
// after reading it, ends the program with the fatal I/O report. With `loaded`, tells what
// it found.
LoadResult LoadConfig(ConfigRecord& record, LoadedFile* loaded = nullptr);

// Whether ZENTREL.CFG is no longer what LoadConfig found: made, removed, replaced, or its
// length or first record changed.
bool ChangedOnDisk(const LoadedFile& loaded);

// A save that failed: the error number and what failed ("writing ZENTREL.CFG"), for the
// fatal I/O report. error 0: the record was saved.
struct [[nodiscard]] SaveFailure {
  int error = 0;
  std::string operation;
  explicit operator bool() const { return error != 0; }
};

// Writes the record (its time fields as "HH:MM"; the record itself keeps "HHMM") to
// ZENTREL.CFG as exactly one record. On failure the file is as it was.
SaveFailure SaveConfig(const ConfigRecord& record);

// One editor at a time: an advisory lock on ZENTREL.CFG while the program runs.
FileSystem::LockState LockConfig();

}  // namespace zentrel
