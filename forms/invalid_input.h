#pragma once
#include <functional>
#include <string>

namespace zentrel {

// Fields report a value they refuse through this box; the pop-up module installs the
// real one at start-up (the message box lives above the forms). Without one, a refused
// value only beeps.
using InvalidInputReporter = std::function<void(const std::string& line1, const std::string& line2,
                                                const std::string& line3, const std::string& line4)>;
void SetInvalidInputReporter(InvalidInputReporter reporter);
void ReportInvalidInput(const std::string& line1, const std::string& line2,
                        const std::string& line3, const std::string& line4);

}  // namespace zentrel
