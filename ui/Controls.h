// Controls: the models of the controls Halyard's dialogs are made of.
//
// A dialog class owns its controls as members named as the dialog's
// controls are (`cmdRun`, `lstExport`, `tmr1`). A control model holds what
// the window would show (caption, enabled, visible, items, check marks,
// progress) and the handlers the dialog wires to it. The scripted shell acts
// on the models directly; the Win32 views bind the same models to real
// windows; the text shell of halyard-host prints them.
//
//   Button cmdGo{this, "cmdGo"};
//   cmdGo.onClick = [this] { Close(); };
//   cmdGo.Click();           // what a user's press does
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "automation/Variant.h"

namespace ui {

class Dialog;

// Font of a dialog or control. Controls without a font ignore it.
struct Font {
  std::string name = "MS Sans Serif";
  int charset = 0;
};

// OLE colours: a system colour is 0x80000000 plus its index.
namespace color {
inline constexpr int32_t kWindowBackground = static_cast<int32_t>(0x80000005u);
inline constexpr int32_t kButtonFace = static_cast<int32_t>(0x8000000Fu);
}  // namespace color

enum class ControlKind { Label, Button, CheckBox, ComboBox, ListBox, ListView, ProgressBar, Frame, Timer, Image, TextBox };

class Control {
 public:
  Control(Dialog* owner, std::string name, ControlKind kind);
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control() = default;

  const std::string& Name() const { return name_; }
  ControlKind Kind() const { return kind_; }
  Dialog* Owner() const { return owner_; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // Width in twips, as the dialogs lay out their columns.
  int32_t Width() const { return width_; }
  void SetWidth(int32_t twips) { width_ = twips; }
  // Background as an OLE colour; the window colour unless set.
  int32_t BackColor() const { return backColor_; }
  void SetBackColor(int32_t oleColor);

  // Whether the control carries a font (timers and images do not).
  virtual bool HasFont() const { return true; }
  Font& GetFont() { return font_; }
  const Font& GetFont() const { return font_; }

  // Give this control the keyboard focus.
  void SetFocus();
  bool HasFocus() const;

 protected:
  // Tells the owner (and through it the shell) that what the control shows
  // changed, so views can redraw and the text shell can print it.
  void Changed();

 private:
  Dialog* owner_;
  std::string name_;
  ControlKind kind_;
  std::string caption_;
  bool enabled_ = true;
  bool visible_ = true;
  int32_t width_ = 0;
  int32_t backColor_ = color::kWindowBackground;
  Font font_;
};

class Label : public Control {
 public:
  Label(Dialog* owner, std::string name) : Control(owner, std::move(name), ControlKind::Label) {}
};

class Frame : public Control {
 public:
  Frame(Dialog* owner, std::string name) : Control(owner, std::move(name), ControlKind::Frame) {}
};

class Image : public Control {
 public:
  Image(Dialog* owner, std::string name) : Control(owner, std::move(name), ControlKind::Image) {}
  bool HasFont() const override { return false; }
};

class Button : public Control {
 public:
  Button(Dialog* owner, std::string name) : Control(owner, std::move(name), ControlKind::Button) {}
  bool isDefault = false;  // Enter presses it
  bool isCancel = false;   // Escape presses it
  std::function<void()> onClick;
  // A user's press: runs the handler when the button is enabled and visible.
  void Click();
};

class CheckBox : public Control {
 public:
  CheckBox(Dialog* owner, std::string name) : Control(owner, std::move(name), ControlKind::CheckBox) {}
  bool Checked() const { return checked_; }
  // Setting the value runs onClick when it changes, as the platform's check
  // box does.
  void SetChecked(bool checked);
  std::function<void()> onClick;

 private:
  bool checked_ = false;
};

class TextBox : public Control {
 public:
  TextBox(Dialog* owner, std::string name) : Control(owner, std::move(name), ControlKind::TextBox) {}
  const std::string& Text() const { return Caption(); }
  void SetText(std::string text) { SetCaption(std::move(text)); }
};

// ComboBox: a drop-down list, editable or not. The text of an editable one is
// what the user typed or picked.
class ComboBox : public Control {
 public:
  ComboBox(Dialog* owner, std::string name) : Control(owner, std::move(name), ControlKind::ComboBox) {}
  bool editable = false;
  const std::vector<std::string>& Items() const { return items_; }
  void AddItem(std::string item);
  void Clear();
  int32_t ListCount() const { return static_cast<int32_t>(items_.size()); }
  // -1 when nothing is selected. Selecting sets the text and runs onClick.
  int32_t ListIndex() const { return listIndex_; }
  void SetListIndex(int32_t index);
  const std::string& Text() const { return text_; }
  // Typing into an editable box; selection is cleared unless the text
  // equals an item.
  void SetText(std::string text);
  std::function<void()> onClick;
  std::function<void()> onChange;

 private:
  std::vector<std::string> items_;
  int32_t listIndex_ = -1;
  std::string text_;
};

class ListBox : public Control {
 public:
  ListBox(Dialog* owner, std::string name) : Control(owner, std::move(name), ControlKind::ListBox) {}
  const std::vector<std::string>& Items() const { return items_; }
  void AddItem(std::string item);
  void Clear();
  int32_t ListCount() const { return static_cast<int32_t>(items_.size()); }
  int32_t ListIndex() const { return listIndex_; }
  void SetListIndex(int32_t index);
  std::function<void()> onClick;

 private:
  std::vector<std::string> items_;
  int32_t listIndex_ = -1;
};

// ListView: a list view in report view, optionally with a check box per row.
// Rows are 0-based here; the dialogs' algorithms speak of rows in order.
class ListView : public Control {
 public:
  struct Column {
    std::string caption;
    int32_t width = 0;  // twips
  };
  struct SubItem {
    std::string text;
    std::string key;
  };
  // Row is what RowAt answers: a view of one row, valid until the list
  // next changes.
  struct Row {
    std::string_view key;
    std::string_view text;
    const std::vector<SubItem>& subItems;  // subItems[0] is column 2
    bool checked;
  };

  ListView(Dialog* owner, std::string name) : Control(owner, std::move(name), ControlKind::ListView) {}

  bool checkboxes = false;
  std::vector<Column> columns;
  void AddColumn(std::string caption, int32_t width = 0);

  int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }
  Row RowAt(int32_t index) const;
  // Adds a row; a non-empty key already used by another row raises
  // automation Error 35602 ("Key is not unique in collection"), as the
  // platform's list view does.
  int32_t AddRow(std::string_view text, std::string_view key = {});
  // Room for `rows` rows in all, keys included, so that filling a list of
  // a known length moves nothing.
  void Reserve(size_t rows);
  void RemoveRow(int32_t index);
  void Clear();
  // Sub-item 1 is column 2. Missing sub-items are created empty.
  const std::string& SubItemText(int32_t row, int32_t subItem) const;
  void SetSubItem(int32_t row, int32_t subItem, std::string text, std::string key = {});
  const std::string& SubItemKey(int32_t row, int32_t subItem) const;
  void SetRowText(int32_t row, std::string_view text);
  void SetTag(int32_t row, automation::Variant tag);
  // The row's tag; Empty when none was set.
  const automation::Variant& Tag(int32_t row) const;
  // Row whose key equals `key`, or -1.
  int32_t FindKey(std::string_view key) const;

  // Setting a check mark from code does not raise onItemCheck; a user's
  // click on the box does (UserCheck).
  void SetChecked(int32_t row, bool checked);
  bool Checked(int32_t row) const { return checked_[IndexOf(row)] != 0; }

  // The selected row, or -1.
  int32_t Selected() const { return selected_; }
  void Select(int32_t row);

  // What a user does.
  void UserClick(int32_t row);        // select + onClick
  void UserDoubleClick(int32_t row);  // select + onClick + onDblClick
  void UserCheck(int32_t row, bool checked);  // toggle box + onItemCheck

  std::function<void()> onClick;
  std::function<void()> onDblClick;
  std::function<void(int32_t row)> onItemCheck;

 private:
  // A list may hold tens of thousands of rows, filled, walked and looked up
  // by key. Their texts and keys are laid end to end in two pools rather
  // than held one allocation each, check marks sit apart from the rest, and
  // a key's entry names its row: a pass over the checks reads one byte a
  // row, and a lookup by key reads its index cell and then the key's own
  // bytes, without touching the row.
  struct RowData {
    std::vector<SubItem> subItems;
    std::unique_ptr<automation::Variant> tag;  // none until SetTag
    uint32_t textAt;  // entry in textPool_, or kNone
    uint32_t keyAt;   // entry in keyPool_, or kNone
  };
  // An entry of either pool: its size, the row (keys only), then its bytes,
  // padded to 4.
  static constexpr uint32_t kNone = UINT32_MAX;
  static constexpr size_t kTextHead = 4;
  static constexpr size_t kKeyHead = 8;
  static constexpr size_t kRowAt = 4;
  struct Pool {
    std::vector<char> bytes;
    size_t dead = 0;  // bytes of entries no row uses, until compacted
  };
  static uint32_t Append(Pool& pool, size_t head, std::string_view text);
  static std::string_view Read(const Pool& pool, uint32_t at, size_t head);
  static void Drop(Pool& pool, uint32_t at, size_t head);
  void CompactIfSparse();
  bool InPools(std::string_view text) const;
  size_t IndexOf(int32_t row) const;  // Error 9 outside the rows
  RowData& MutableRow(int32_t index);
  std::string_view KeyOf(size_t row) const { return Read(keyPool_, rows_[row].keyAt, kKeyHead); }
  std::vector<RowData> rows_;
  std::vector<uint8_t> checked_;
  Pool textPool_;
  Pool keyPool_;
  int32_t selected_ = -1;
  // Row of each non-empty key, by open addressing: a cell holds the key's
  // hash and the place of its entry, so a probe that does not match reads
  // nothing else. Emptied when a removal shifts the rows and rebuilt by the
  // next lookup.
  struct KeyCell {
    uint32_t hash = 0;
    uint32_t at = kNone;  // kNone: empty
  };
  int32_t FindKey(std::string_view key, uint32_t hash) const;  // key not empty
  void IndexKey(uint32_t at, uint32_t hash) const;
  void GrowKeys(size_t keys) const;
  mutable std::vector<KeyCell> keys_;
  mutable size_t keyCount_ = 0;
  mutable bool keysCurrent_ = true;
};

class ProgressBar : public Control {
 public:
  ProgressBar(Dialog* owner, std::string name) : Control(owner, std::move(name), ControlKind::ProgressBar) {}
  bool HasFont() const override { return false; }
  double Min() const { return min_; }
  double Max() const { return max_; }
  double Value() const { return value_; }
  // Setting a value outside [Min, Max] raises automation Error 380
  // ("Invalid property value"), as the common control does.
  void SetMin(double v);
  void SetMax(double v);
  void SetValue(double v);

 private:
  double min_ = 0, max_ = 100, value_ = 0;
};

// Timer: fires onTimer every `Interval` milliseconds while enabled. Setting
// the interval or enabling it restarts the count, as the platform's timer
// does. An interval of 0 never fires.
class Timer : public Control {
 public:
  Timer(Dialog* owner, std::string name) : Control(owner, std::move(name), ControlKind::Timer) {}
  bool HasFont() const override { return false; }
  int32_t Interval() const { return interval_; }
  void SetInterval(int32_t ms);
  void SetEnabled(bool enabled) override;
  std::function<void()> onTimer;

  // For the shell: when the next tick is due, on the shell's clock.
  int64_t DueAt() const { return armedAt_ + interval_; }
  void Rearm(int64_t now) { armedAt_ = now; }

 private:
  void RearmNow();
  int32_t interval_ = 0;
  int64_t armedAt_ = 0;
};

}  // namespace ui
