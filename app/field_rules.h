#pragma once
#include <cstdint>
#include <string>

#include "forms/string_field.h"

namespace zentrel {

// How the dialogs show and store the record's settings. The settings commands (show, get,
// set, check) follow the same rules, so a value reads and stores alike on both roads.

// A time field: four characters "HHMM" in the record while it is loaded, shown and typed
// through this picture.
inline constexpr char kTimePicture[] = "##:##";

// Paths are shown, typed and stored in upper case.
inline constexpr uint8_t kPathCase = StringField::kCaseUpper;

// Groups and errorlevels take 0 to 255.
inline constexpr int32_t kLevelMaximum = 255;

// The digits of the BBS-specific numbers' fields, which bound what they show: the FOSSIL
// port and the time-out two, the local log-on errorlevel three.
inline constexpr int kFossilPortDigits = 2;
inline constexpr int kTimeoutDigits = 2;
inline constexpr int kLocalErrorlevelDigits = 3;

// The path as it is stored: in upper case.
std::string StoredPath(const std::string& path);

// The time through the time fields' picture: "1230" gives "12:30", "12" gives "12", and
// the empty value the empty text.
std::string ShownTime(const std::string& hhmm);

// A check box's state for its flag: a flag byte other than 0 and 1 that the box still
// shows as it was loaded (checked) goes back as it came.
uint8_t FlagOf(uint8_t checked, uint8_t loaded);

}  // namespace zentrel
