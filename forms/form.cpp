/*
 * Runs an edit loop over a list of items: Run draws them, focuses one and calls Step for each
 * input event until an answer ends the run. Step offers the event to the key hook, then picks a
 * target by id, key or cell, or lets the current item handle it. MoveLoop carries out a move as
 * Leave, leave hook, enter hook and Enter, in that order, and goes round again when an answer asks
 * for another move. They share current_, an index into items_, so the item pointers must stay
 * valid throughout a run.
 */
#include "forms/form.h"

#include "input/char_classes.h"
#include "input/key_input.h"
#include "input/mouse_device.h"
#include "screen/colour_scheme.h"

namespace zentrel {

Form::Form()
    : FormKeyHook([](KeyCode&, int&, int&, ItemId&) { return kFormNothing; }),
      LeaveHook([](ItemId&) { return kFormNothing; }),
      EnterHook([](ItemId&, ItemId) { return kFormNothing; }),
      HelpHook([](ItemId) { ErrorBeep(); }) {}

void Form::TranslateEvent(KeyCode&, int&, int&) {}
void Form::Help(ItemId id) { HelpHook(id); }
FormResult Form::CallKeyHook(KeyCode& code, int& column, int& row, ItemId& id) {
  return FormKeyHook(code, column, row, id);
}
FormResult Form::CallEnterHook(ItemId& id, ItemId previous) { return EnterHook(id, previous); }
FormResult Form::CallLeaveHook(ItemId& id) { return LeaveHook(id); }

void Form::Add(FormItem& item) {
  items_.push_back(&item);
  if (current_ == kNone) current_ = 0;
}

FormItem* Form::Current() const { return current_ == kNone ? nullptr : &Item(current_); }

void Form::DrawAll() {
  for (int node = 0; node < static_cast<int>(items_.size()); ++node) {
    FormItem& item = Item(node);
    DisplayMode mode = !item.Selectable() ? kNotSelectable : node == current_ ? kFocused : kNormal;
    item.Draw(mode);
    item.DrawLabel(mode);
  }
}

FormResult Form::Run() {
  EscapeRequested() = false;
  HelpRequested() = false;
  if (items_.empty()) return kFormEscape;
  DrawAll();
  bool showed_pointer = false;
  if (!Mouse().PointerVisible()) {
    Mouse().ShowPointer();
    showed_pointer = true;
  }
  // The first item added is current even when it cannot take the focus, so the run looks for the
  // first that can. If none can, current_ stays and that item is still entered.
  if (!Current()->CanFocus()) {
    for (int node = 0; node < static_cast<int>(items_.size()); ++node) {
      if (Item(node).CanFocus()) {
        current_ = node;
        break;
      }
    }
  }
  Current()->Enter(kKeyNone, 0, 0);
  previous_id_ = Current()->Id();

  FormResult result = kFormNothing;
  do {
    Step(result);
  } while (!EndsRun(result));

  // The answer of Leave is not looked at: a refusal cannot hold back the end of the run.
  if (result != kFormEscape) Current()->Leave();
  if (showed_pointer) Mouse().HidePointer();
  EscapeRequested() = false;
  HelpRequested() = false;
  return result;
}

void Form::Step(FormResult& result) {
  Keys().WaitForInput();
  KeyCode code = Keys().LastCode();
  int column = Keys().LastMouseColumn();
  int row = Keys().LastMouseRow();
  int target = kNone;

  TranslateEvent(code, column, row);
  ItemId id = 0;
  FormResult hook = kFormEscape;  // the window's close icon ends the run like Esc
  if (code != kWindowClosed) {
    id = Current()->Id();
    // The arguments go by reference: a changed key or cell is what the routing below sees.
    // Answering kFormNothing does not swallow the key.
    hook = CallKeyHook(code, column, row, id);
  }
  if (EndsRun(hook)) {
    result = hook;
    return;
  }
  if (hook == kFormRedraw) DrawAll();

  // An id changed by the hook wins over the hot keys. If no item has it, the event goes on to the
  // mouse test or the current item without a hot-key search.
  target = Current()->Id() != id ? FindById(id) : FindByKey(code);
  if (target == kNone) {
    if (code == kLeftClick || code == kLeftDoubleClick) {
      target = FindByCell(column, row);
      if (target == kNone) return;  // a click on no item
      if (target == current_) {
        result = Current()->HandleKey(code, column, row);
        Act(result, target, column, row);
        return;
      }
    } else {
      result = Current()->HandleKey(code, column, row);
      Act(result, target, column, row);
    }
  }
  if (target == kNone) return;
  MoveLoop(result, target, code, column, row);
}

// Moving by a navigation key calls the current item's Leave twice, before and after the
// HotKeyItem answers; a refusal the first time keeps the focus. Escape never leaves.
void Form::MoveLoop(FormResult& result, int& target, KeyCode code, int column, int row) {
  // Set when the enter hook redirects a move: current_ then stands on an item that was not
  // entered, so the next pass must skip its Leave and the leave hook.
  bool retry = false;
  do {
    if (EscapeRequested()) {
      result = kFormEscape;
    } else if (HelpRequested()) {
      Help(Current()->Id());
      result = kFormNothing;
      HelpRequested() = false;
    } else if (!retry && !Current()->Leave()) {
      result = kFormNothing;
    } else {
      if (Current()->Selectable() && !retry) {
        ItemId id = Current()->Id();
        FormResult r = CallLeaveHook(id);
        if (EndsRun(r)) {
          result = r;
          return;
        }
        if (r == kFormRedraw) DrawAll();
        if (Current()->Id() != id) target = FindById(id);
      }
      if (target == kNone) {
        // Nowhere to go: stop here rather than offer the same move again.
        result = kFormNothing;
      } else if (Item(target).Selectable()) {
        current_ = target;
        FormItem& item = Item(target);
        ItemId id = item.Id();
        FormResult r = CallEnterHook(id, previous_id_);
        if (EndsRun(r)) {
          result = r;
          return;
        }
        if (r == kFormRedraw) DrawAll();
        if (item.Id() != id) {
          retry = true;
          target = FindById(id);
          result = kFormNothing;
        } else {
          retry = false;
          ItemId now = item.Id();
          // The help and enter hooks receive this id. 0 is not stored here, and -1 only when the
          // item was reached by something other than a left click or its own hot key.
          if (now != 0 && (now != -1 || (code != kLeftClick && code != item.HotKey()))) {
            previous_id_ = now;
          }
          result = item.Enter(code, column, row);
          Act(result, target, column, row);
        }
      } else {
        // A HotKeyItem or KeyItem answers; the current item stays current.
        result = Item(target).Enter(code, column, row);
        // With item 0 not selectable, items 1 and 2 selectable and the focus on 1, an answer of
        // kFormNext from item 0 makes Act set target to 2, and the next pass enters item 2.
        Act(result, target, column, row);
      }
    }
  } while (!EndsRun(result) && (retry || result == kFormNext || result == kFormPrevious));
}

void Form::Act(FormResult& result, int& target, int column, int row) {
  switch (result) {
    case kFormNext:
    case kFormPrevious:
      target = NextSelectable(result == kFormNext ? 1 : -1);
      // With no selectable item there is nowhere to move to.
      if (target == kNone) result = kFormNothing;
      break;
    case kFormRedraw:
      DrawAll();
      break;
    case kFormMessage:
      ExchangeMessages();
      break;
    case kFormHelp: {
      Help(previous_id_);
      // The id tests come first: for 0 and -1 the current item is not left, only entered again. A
      // refused Leave keeps the focus in the same way.
      if (previous_id_ != 0 && previous_id_ != -1 && Current()->Leave()) {
        int node = FindById(previous_id_);
        if (node != kNone) current_ = node;
      }
      result = Current()->Enter(kKeyNone, column, row);
      break;
    }
    default:
      break;
  }
}

// The current item's message goes round the other items in list order; a reply starts a
// nested round with its item as sender.
void Form::ExchangeMessages() {
  FormMessage message;
  Current()->GetMessage(message);
  if (message.Present()) MessageRound(current_, message);
}

// With 3 items and sender 1, the receivers are 2, then 0. The message is shared by reference, so a
// cleared first word shows that it was consumed; the sender is then told and may fill in a new
// one, which gets its own round.
void Form::MessageRound(int sender, FormMessage& message) {
  int count = static_cast<int>(items_.size());
  for (int k = 1; k < count; ++k) {
    int receiver = (sender + k) % count;
    FormMessage reply;
    Item(receiver).ReceiveMessage(message, reply);
    if (reply.Present()) MessageRound(receiver, reply);
    if (!message.Present()) {
      Item(sender).MessageAnswered(message);
      if (!message.Present()) return;
      MessageRound(sender, message);
    }
  }
  Item(sender).MessageAnswered(message);
}

int Form::FindByKey(KeyCode code) const {
  // Letters are matched in upper case: 'n' (110) becomes 'N' (78), so the plain MatchesKey needs
  // the hot letter stored in upper case.
  if (Chars().IsLower(code)) code = Chars().ToUpper(static_cast<uint8_t>(code));
  for (int node = 0; node < static_cast<int>(items_.size()); ++node) {
    if (Item(node).MatchesKey(code)) return node;
  }
  return kNone;
}

int Form::FindByCell(int column, int row) const {
  for (int node = 0; node < static_cast<int>(items_.size()); ++node) {
    if (Item(node).Contains(column, row)) return node;
  }
  return kNone;
}

int Form::FindById(ItemId id) const {
  for (int node = 0; node < static_cast<int>(items_.size()); ++node) {
    if (Item(node).Id() == id) return node;
  }
  return kNone;
}

int Form::NextSelectable(int step) const {
  int count = static_cast<int>(items_.size());
  int node = current_;
  for (int k = 0; k < count; ++k) {
    // Adding count keeps the sum from going negative: from node 0 of 3, step -1 gives (0 - 1 + 3)
    // % 3 = 2. The last node tried is the current one, so a lone selectable item finds itself.
    node = (node + step + count) % count;
    if (Item(node).Selectable()) return node;
  }
  return kNone;
}

}  // namespace zentrel
