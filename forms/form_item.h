#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "forms/form_result.h"
#include "input/key_code.h"

namespace zentrel {

// The identifier a form hands to its hooks; every item of this program keeps 0.
using ItemId = int16_t;

// The record of the item-to-item message exchange (kFormMessage): a first word that is
// not 0 means a message is present; the other three words are the message's own.
struct FormMessage {
  std::array<uint16_t, 4> words{};
  bool Present() const { return words[0] != 0; }
};

// Set by items from MatchesKey or Contains to ask the form to end with escape, or to
// call its help hook. The form clears both when a run starts and when it ends.
bool& EscapeRequested();
bool& HelpRequested();

// One item of a form (Form): a rectangle in screen cells, a hot key that makes it current
// from anywhere in the form, and the operations the form calls. The caller owns items;
// they must outlive the runs of the forms they are in.
class FormItem {
 public:
  FormItem() = default;
  FormItem(const FormItem&) = delete;
  FormItem& operator=(const FormItem&) = delete;

  // Virtual operations, in slot order.
  // The cell lies in the rectangle and the item is selectable.
  virtual bool Contains(int column, int row);
  // Whether the form may start a run on this item; false.
  virtual bool CanFocus();
  // The message exchange; no item kind of this program takes part, so nothing.
  virtual void GetMessage(FormMessage& message);
  // A receiver that consumes the message clears its first word; an answer goes in reply.
  virtual void ReceiveMessage(FormMessage& message, FormMessage& reply);
  virtual void MessageAnswered(FormMessage& message);
  // Whether key is the item's hot key.
  virtual bool MatchesKey(KeyCode key);
  // Draw the label and the item in a display mode; nothing here (a kind draws itself).
  virtual void DrawLabel(DisplayMode mode);
  virtual void Draw(DisplayMode mode);
  // The item becomes current through key (a navigation key, a click with its cell, its
  // hot key; 0 and cell (0, 0) at the start of a run). Every kind answers its own; kFormNothing here.
  virtual FormResult Enter(KeyCode key, int column, int row);
  // An event the form passes to the current item; kFormNothing here.
  virtual FormResult HandleKey(KeyCode key, int column, int row);
  // The focus is to go elsewhere; false keeps it. Draw(kNormal), then true.
  virtual bool Leave();
  virtual ~FormItem() = default;

  int X1() const { return x1_; }
  int Y1() const { return y1_; }
  int X2() const { return x2_; }
  int Y2() const { return y2_; }
  KeyCode HotKey() const { return hot_key_; }
  void SetHotKey(KeyCode key) { hot_key_ = key; }
  ItemId Id() const { return id_; }
  bool Selectable() const { return selectable_; }

 protected:
  int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  KeyCode hot_key_ = 0;
  ItemId id_ = 0;
  bool selectable_ = false;
};

// An item that can be shown and focused: a label drawn two columns left of it (with "~"
// hot-letter markers) and a help line shown while it is current.
class LabelledItem : public FormItem {
 public:
  // Selectable, no label, no help.
  LabelledItem();

  // The rectangle widened left over the label and the cell before the item.
  bool Contains(int column, int row) override;
  // Whether the form may start a run on this item: true, as it is shown and focused.
  bool CanFocus() override;
  // The label in the label colours, its last character at column x1 - 2.
  void DrawLabel(DisplayMode mode) override;
  // The focus goes: Draw(kNormal), DrawLabel(kNormal), ClearHelp, true.
  bool Leave() override;
  // Releases the copies of label and help.
  ~LabelledItem() override = default;

  // Keep copies; when the memory for a copy is not there, nothing is stored (for SetHelp,
  // neither the text nor the cell).
  void SetLabel(const std::string& text);
  void SetHelp(int column, int row, const std::string& text);
  bool HasLabel() const { return label_ != nullptr; }
  // The label and help text, empty when there is none.
  const std::string& Label() const;
  const std::string& HelpText() const;
  int HelpColumn() const { return help_column_; }

  // The help text at its cell (in the style's help attribute, or over the colours there),
  // and spaces over it. Nothing for a missing or empty help text.
  void ShowHelp();
  void ClearHelp();

 private:
  void WriteHelp(const std::string& text);

  std::unique_ptr<std::string> label_;
  std::unique_ptr<std::string> help_;
  int help_column_ = 0, help_row_ = 0;
};

}  // namespace zentrel
