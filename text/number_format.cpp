/*
 * Keeps one shared NumberFormat, built on first use; StartNumberFormat replaces it, which ends
 * references handed out before.
 */
#include "text/number_format.h"

#include <memory>

namespace zentrel {
namespace {
std::unique_ptr<NumberFormat> g_numbers;
}  // namespace

NumberFormat::NumberFormat() {
  SetPrefix("");
  SetSuffix("");
}

NumberFormat& Numbers() {
  if (!g_numbers) StartNumberFormat();
  return *g_numbers;
}

void StartNumberFormat() { g_numbers = std::make_unique<NumberFormat>(); }

}  // namespace zentrel
