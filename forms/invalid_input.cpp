/*
 * Keeps one replaceable reporter for refused values, shared by the program; while it is empty,
 * ReportInvalidInput only beeps and the four lines are not shown.
 */
#include "forms/invalid_input.h"

#include "screen/colour_scheme.h"

namespace zentrel {

namespace {
InvalidInputReporter& Reporter() {
  static InvalidInputReporter reporter;
  return reporter;
}
}  // namespace

void SetInvalidInputReporter(InvalidInputReporter reporter) { Reporter() = std::move(reporter); }

void ReportInvalidInput(const std::string& line1, const std::string& line2,
                        const std::string& line3, const std::string& line4) {
  if (Reporter())
    Reporter()(line1, line2, line3, line4);
  else
    ErrorBeep();
}

}  // namespace zentrel
