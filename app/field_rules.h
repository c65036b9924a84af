#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "app/config_record.h"
#include "text/letter_case.h"

namespace zentrel {

// How the dialogs show and store the record's settings. The settings commands (show, get,
// set, check) follow the same rules, so a value reads and stores alike on both roads.

// A time field: four characters "HHMM" in the record while it is loaded, shown and typed
// through this picture.
inline constexpr char kTimePicture[] = "##:##";

// Paths are shown, typed and stored in upper case.
inline constexpr LetterCase kPathCase = kCaseUpper;

// What is wrong with a time of day in the record's form "HHMM": nothing, or it is not
// four digits, or its hours are above 23, or its minutes above 59.
enum class TimeFault : uint8_t { kNone, kNotFourDigits, kHours, kMinutes };
TimeFault FaultOfTime(std::string_view hhmm);
// The same for a time as it is shown and typed, "HH:MM".
TimeFault FaultOfShownTime(std::string_view hh_mm);
// The times a time field takes, for the messages.
inline constexpr char kTimeRange[] = "00:00 - 23:59";

// Groups and errorlevels take 0 to 255.
inline constexpr int32_t kLevelMaximum = 255;

// The digits of the BBS-specific numbers' fields, which bound what they take: the FOSSIL
// port and the time-out two, the local log-on errorlevel three.
inline constexpr int kFossilPortDigits = 2;
inline constexpr int kTimeoutDigits = 2;
inline constexpr int kLocalErrorlevelDigits = 3;
// The largest number of that many digits: 99 for 2.
constexpr int32_t MaximumOfDigits(int digits) { return digits <= 0 ? 0 : 10 * MaximumOfDigits(digits - 1) + 9; }

// Paths take as many characters as the record holds: 40, the mailer 12.
inline constexpr int kPathWidth = static_cast<int>(ConfigRecord::kPathCapacity);
inline constexpr int kMailerWidth = static_cast<int>(ConfigRecord::kMailerCapacity);

// A character a text of the record may hold as typed: a code of code page 437 that is not
// a control code (0 to 31 and 127).
constexpr bool IsTextCharacter(uint8_t code) { return code >= 32 && code != 127; }

// The path as it is stored: in upper case, a zero byte (which shows as a blank) as the
// space it shows.
std::string StoredPath(const std::string& path);

// The time through the time fields' picture: "1230" gives "12:30", "12" gives "12", and
// the empty value the empty text.
std::string ShownTime(const std::string& hhmm);

// A check box's state for its flag: a flag byte other than 0 and 1 that the box still
// shows as it was loaded (checked) goes back as it came.
uint8_t FlagOf(uint8_t checked, uint8_t loaded);

}  // namespace zentrel
