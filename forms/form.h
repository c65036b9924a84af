#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "forms/form_item.h"
#include "forms/form_result.h"
#include "input/key_code.h"

namespace zentrel {

// An ordered list of items and the edit loop over them. Run draws every item, gives the
// focus to one selectable item at a time and routes each key or click: to the item whose
// hot key it is (found before the current item sees the key), to the item under the
// mouse, or else to the current item; it ends when an item, a hook or the escape flag
// answers 3, 4 or 9 to 17. The form does not own its items.
//
//   HotKeyItem keys;                 // first, so it owns the navigation keys
//   keys.SetKeys(kKeyDown, kKeyUp, kKeyEnter, kKeyEsc);
//   Form form;
//   form.Add(keys);
//   form.Add(name_field);
//   form.Add(path_field);
//   if (form.Run() == kFormFinish) ... read the fields ...
class Form {
 public:
  using KeyHookProc = std::function<FormResult(KeyCode&, int&, int&, ItemId&)>;
  using LeaveHookProc = std::function<FormResult(ItemId&)>;
  using EnterHookProc = std::function<FormResult(ItemId&, ItemId)>;
  using HelpHookProc = std::function<void(ItemId)>;

  // Empty, with the default hooks.
  Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Virtual operations, in slot order.
  // Turns an event into the coordinates of the items; nothing here.
  virtual void TranslateEvent(KeyCode& code, int& column, int& row);
  // Each calls its hook: help for an item, then the key, enter and leave hooks.
  virtual void Help(ItemId id);
  virtual FormResult CallKeyHook(KeyCode& code, int& column, int& row, ItemId& id);
  virtual FormResult CallEnterHook(ItemId& id, ItemId previous);
  virtual FormResult CallLeaveHook(ItemId& id);
  // Releases the list, not the items.
  virtual ~Form() = default;

  // Appends an item; the first one added is current until a run picks another.
  void Add(FormItem& item);
  void Add(FormItem* item) {
    if (item != nullptr) Add(*item);
  }
  // The edit loop. A later run starts on the item that was current when this one ended.
  // A form without items ends at once with escape.
  FormResult Run();

  // The current item (null while the form is empty).
  FormItem* Current() const;
  std::size_t Count() const { return items_.size(); }

  // Each run calls them; the defaults answer 0, and the help hook beeps.
  KeyHookProc FormKeyHook;
  LeaveHookProc LeaveHook;
  EnterHookProc EnterHook;
  HelpHookProc HelpHook;

 protected:
  // Every item: not selectable in mode 2, the current one in 0, the others in 1.
  void DrawAll();

 private:
  static constexpr int kNone = -1;

  // One event: wait, route it, move the focus when asked. Sets result.
  void Step(FormResult& result);
  void MoveLoop(FormResult& result, int& target, KeyCode code, int column, int row);
  // What the form does with an item's answer; 1 and 2 choose the target.
  void Act(FormResult& result, int& target, int column, int row);
  void ExchangeMessages();
  void MessageRound(int sender, FormMessage& message);

  int FindByKey(KeyCode code) const;
  int FindByCell(int column, int row) const;
  int FindById(ItemId id) const;
  // The next (step 1) or previous (step -1) selectable node from the current one,
  // wrapping round; kNone when no item is selectable.
  int NextSelectable(int step) const;
  FormItem& Item(int node) const { return *items_[static_cast<std::size_t>(node)]; }

  std::vector<FormItem*> items_;
  int current_ = kNone;
  ItemId previous_id_ = 0;
};

}  // namespace zentrel
