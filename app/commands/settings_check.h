#pragma once
#include <string>
#include <vector>

#include "app/config_record.h"

namespace zentrel {

// What the dialogs would show differently from the bytes of ZENTREL.CFG, one line each,
// in the order of the settings: a length byte above its field's capacity, a time that is
// not "HH:MM" of 00:00 to 23:59, a flag byte other than 0 and 1, a number wider than its
// field or above its range, lower-case letters in a path, a zero byte in a text (it shows
// as a blank). file holds the record as it is
// on disk (time fields with their colons); longer: the file goes on past the record.
std::vector<std::string> CheckConfigBytes(const ConfigRecord::Bytes& file, bool longer, bool utf8);

}  // namespace zentrel
