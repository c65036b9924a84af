#pragma once
#include <cstdint>

#include "platform/machine/cell.h"

namespace zentrel {

// Adapter kinds: what display adapter and monitor the video services report.
inline constexpr uint8_t kAdapterNone = 0;
inline constexpr uint8_t kAdapterMda = 1;
inline constexpr uint8_t kAdapterCga = 2;  // also everything the detection cannot place
inline constexpr uint8_t kAdapterMcgaMono = 3;
inline constexpr uint8_t kAdapterMcgaColour = 4;
inline constexpr uint8_t kAdapterEgaMono = 5;
inline constexpr uint8_t kAdapterEgaColour = 6;
inline constexpr uint8_t kAdapterVgaMono = 7;
inline constexpr uint8_t kAdapterVgaColour = 8;

// The display found at start-up: adapter, text buffer, columns and rows, and whether
// colour attributes should be used.
class DisplayInfo {
 public:
  // Asks the video services; always yields a kind (CGA when nothing else fits).
  DisplayInfo();

  uint8_t AdapterKind() const { return adapter_kind_; }
  uint8_t Columns() const { return columns_; }
  uint8_t Rows() const { return rows_; }
  // The display's text buffer: Columns() x Rows() cells, row after row.
  Cell* VideoBuffer() const { return video_buffer_; }
  // B000h in video mode 7, B800h otherwise.
  uint16_t VideoSegment() const { return video_segment_; }
  // Asked anew on each call: a monochrome adapter, or video mode 2, answers false.
  bool IsColour() const;
  // A CGA, which shows snow when written to outside a retrace; nothing reads it.
  bool SnowProne() const { return snow_prone_; }

 private:
  bool snow_prone_ = false;
  uint8_t columns_ = 80;
  uint8_t rows_ = 25;
  uint16_t video_segment_ = 0xB800;
  uint8_t adapter_kind_ = kAdapterCga;
  Cell* video_buffer_ = nullptr;
};

// The program's display, made by StartDisplay() (display_module.h).
DisplayInfo& Display();

}  // namespace zentrel
