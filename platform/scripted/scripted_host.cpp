/*
 * Plays a queued script to a program in place of a real screen, keyboard and clock. WaitInput
 * hands out the events and is the one place where virtual time advances; it also runs the actions
 * that have come due. Frames and tones are recorded with the time of that clock. Exit and an
 * exhausted script leave by exception, so whoever runs the program must catch both.
 */
#include "platform/scripted/scripted_host.h"

#include <algorithm>
#include <limits>

namespace zentrel {

ScriptedHost::ScriptedHost(int rows, DisplayProfile profile) : rows_(rows), profile_(profile) {}

void ScriptedHost::KeyAt(uint64_t at_ms, KeyStroke key) {
  InputEvent e;
  e.kind = InputEvent::Kind::kKey;
  e.key = key;
  // Raised to the last event's time, so the queue stays ordered and WaitInput need check only its
  // front: 50 queued after 80 becomes 80.
  const uint64_t at = std::max(at_ms, last_event_ms_);
  events_.push_back({at, e});
  last_event_ms_ = at;
}

void ScriptedHost::MouseAt(uint64_t at_ms, uint8_t buttons, int column, int row) {
  InputEvent e;
  e.kind = InputEvent::Kind::kMouse;
  e.mouse = MouseReport{buttons, column, row};
  const uint64_t at = std::max(at_ms, last_event_ms_);
  events_.push_back({at, e});
  last_event_ms_ = at;
}

uint32_t ScriptedHost::MsSinceMidnight() {
  return static_cast<uint32_t>((start_of_day_ms_ + now_ms_) % (24ull * 3600ull * 1000ull));
}

bool ScriptedHost::WaitInput(uint64_t deadline_ms, InputEvent& event) {
  // An event already due is delivered even when the deadline has passed: at 500, with deadline 0,
  // one queued for 400 still comes out.
  if (!events_.empty() && events_.front().at_ms <= std::max(deadline_ms, now_ms_)) {
    now_ms_ = std::max(now_ms_, events_.front().at_ms);
    RunActions(now_ms_);
    event = events_.front().event;
    events_.pop_front();
    return true;
  }
  if (deadline_ms == std::numeric_limits<uint64_t>::max()) {
    const std::string reason = "the program waits for input, but the script has no more (virtual time " +
                               std::to_string(now_ms_) + " ms)";
    if (exhausted_) exhausted_(reason);
    throw ScriptExhausted(reason);
  }
  now_ms_ = std::max(now_ms_, deadline_ms);
  RunActions(now_ms_);
  return false;
}

void ScriptedHost::Present(const Cell* cells, int columns, int rows, const CursorState& cursor) {
  ++frames_;
  cursor_ = cursor;
  if (keep_frames_) {
    std::vector<Cell> copy(cells, cells + columns * rows);
    if (kept_.empty() || kept_.back().cells != copy || !(kept_.back().cursor == cursor) ||
        !(kept_.back().move == move_))
      kept_.push_back({now_ms_, std::move(copy), cursor, move_});
  }
}

void ScriptedHost::Tone(unsigned hz) { tones_.push_back({now_ms_, hz}); }

int ScriptedHost::WriteConsole(std::string_view text) {
  if (const int error = console_failure_) {
    console_failure_ = 0;
    return error;
  }
  console_output_.append(text);
  return 0;
}

void ScriptedHost::Exit(int status) { throw ScriptedExit{status}; }

void ScriptedHost::ActionAt(uint64_t at_ms, std::function<void()> action) {
  actions_.emplace(at_ms, std::move(action));
}

void ScriptedHost::RunActions(uint64_t until_ms) {
  while (!actions_.empty() && actions_.begin()->first <= until_ms) {
    // Taken out of the map before it runs, so an action may schedule another; one already due runs
    // in this same loop.
    auto action = std::move(actions_.begin()->second);
    actions_.erase(actions_.begin());
    action();
  }
}

}  // namespace zentrel
