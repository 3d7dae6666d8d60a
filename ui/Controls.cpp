#include "ui/Controls.h"

#include "automation/Error.h"
#include "ui/Dialog.h"

namespace ui {

namespace {
constexpr int32_t kKeyNotUnique = 35602;
constexpr int32_t kInvalidPropertyValue = 380;
}  // namespace

Control::Control(Dialog* owner, std::string name, ControlKind kind)
    : owner_(owner), name_(std::move(name)), kind_(kind) {
  if (owner_) owner_->Register(this);
}

void Control::SetCaption(std::string caption) {
  if (caption_ == caption) return;
  caption_ = std::move(caption);
  Changed();
}

void Control::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!enabled_ && HasFocus()) owner_->SetFocusTo(nullptr);
  Changed();
}

void Control::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  Changed();
}

void Control::SetBackColor(int32_t oleColor) {
  if (backColor_ == oleColor) return;
  backColor_ = oleColor;
  Changed();
}

void Control::SetFocus() {
  if (owner_) owner_->SetFocusTo(this);
}

bool Control::HasFocus() const { return owner_ && owner_->Focused() == this; }

void Control::Changed() {
  if (owner_) owner_->NotifyChanged(this);
}

void Button::Click() {
  if (!Enabled() || !Visible()) return;
  if (onClick) onClick();
}

void CheckBox::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  Changed();
  if (onClick) onClick();
}

void ComboBox::AddItem(std::string item) {
  items_.push_back(std::move(item));
  Changed();
}

void ComboBox::Clear() {
  items_.clear();
  listIndex_ = -1;
  if (!editable) text_.clear();
  Changed();
}

void ComboBox::SetListIndex(int32_t index) {
  if (index < -1 || index >= ListCount())
    throw automation::Error(kInvalidPropertyValue, "Invalid property value");
  listIndex_ = index;
  if (index >= 0) text_ = items_[static_cast<size_t>(index)];
  Changed();
  if (onClick) onClick();
}

void ComboBox::SetText(std::string text) {
  text_ = std::move(text);
  listIndex_ = -1;
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i] == text_) listIndex_ = static_cast<int32_t>(i);
  Changed();
  if (onChange) onChange();
}

void ListBox::AddItem(std::string item) {
  items_.push_back(std::move(item));
  Changed();
}

void ListBox::Clear() {
  items_.clear();
  listIndex_ = -1;
  Changed();
}

void ListBox::SetListIndex(int32_t index) {
  if (index < -1 || index >= ListCount())
    throw automation::Error(kInvalidPropertyValue, "Invalid property value");
  listIndex_ = index;
  Changed();
  if (onClick) onClick();
}

namespace {
uint32_t KeyHash(const std::string& key) { return static_cast<uint32_t>(std::hash<std::string>()(key)); }
}  // namespace

void ListView::AddColumn(std::string caption, int32_t width) {
  columns.push_back({std::move(caption), width});
  Changed();
}

const ListView::Row& ListView::RowAt(int32_t index) const {
  if (index < 0 || index >= RowCount())
    throw automation::Error::Standard(automation::errors::kSubscriptOutOfRange);
  return rows_[static_cast<size_t>(index)];
}

ListView::Row& ListView::MutableRow(int32_t index) { return const_cast<Row&>(RowAt(index)); }

int32_t ListView::AddRow(std::string text, std::string key) {
  const uint32_t hash = key.empty() ? 0 : KeyHash(key);
  if (!key.empty() && FindKey(key, hash) >= 0)
    throw automation::Error(kKeyNotUnique, "Key is not unique in collection");
  Row row;
  row.key = std::move(key);
  row.text = std::move(text);
  rows_.push_back(std::move(row));
  if (!rows_.back().key.empty() && keysCurrent_) IndexKey(RowCount() - 1, hash);
  Changed();
  return RowCount() - 1;
}

void ListView::Reserve(size_t rows) {
  rows_.reserve(rows);
  if (keysCurrent_) GrowKeys(rows);
}

void ListView::RemoveRow(int32_t index) {
  RowAt(index);
  rows_.erase(rows_.begin() + index);
  keys_.clear();
  keyCount_ = 0;
  keysCurrent_ = false;
  if (selected_ == index) selected_ = -1;
  else if (selected_ > index) --selected_;
  Changed();
}

void ListView::Clear() {
  rows_.clear();
  keys_.clear();
  keyCount_ = 0;
  keysCurrent_ = true;
  selected_ = -1;
  Changed();
}

const std::string& ListView::SubItemText(int32_t row, int32_t subItem) const {
  static const std::string kEmpty;
  const Row& r = RowAt(row);
  if (subItem < 1) throw automation::Error::Standard(automation::errors::kSubscriptOutOfRange);
  size_t i = static_cast<size_t>(subItem - 1);
  return i < r.subItems.size() ? r.subItems[i].text : kEmpty;
}

const std::string& ListView::SubItemKey(int32_t row, int32_t subItem) const {
  static const std::string kEmpty;
  const Row& r = RowAt(row);
  if (subItem < 1) throw automation::Error::Standard(automation::errors::kSubscriptOutOfRange);
  size_t i = static_cast<size_t>(subItem - 1);
  return i < r.subItems.size() ? r.subItems[i].key : kEmpty;
}

void ListView::SetSubItem(int32_t row, int32_t subItem, std::string text, std::string key) {
  Row& r = MutableRow(row);
  if (subItem < 1) throw automation::Error::Standard(automation::errors::kSubscriptOutOfRange);
  size_t i = static_cast<size_t>(subItem - 1);
  if (r.subItems.size() <= i) r.subItems.resize(i + 1);
  r.subItems[i].text = std::move(text);
  if (!key.empty()) r.subItems[i].key = std::move(key);
  Changed();
}

void ListView::SetRowText(int32_t row, std::string text) {
  MutableRow(row).text = std::move(text);
  Changed();
}

void ListView::SetTag(int32_t row, automation::Variant tag) {
  MutableRow(row).tag = std::make_unique<automation::Variant>(std::move(tag));
}

const automation::Variant& ListView::Tag(int32_t row) const {
  static const automation::Variant kEmpty;
  const Row& r = RowAt(row);
  return r.tag ? *r.tag : kEmpty;
}

// Cells enough for `keys` keys at a load of at most three quarters: the
// stored hashes keep probes short, and a smaller table stays in cache.
void ListView::GrowKeys(size_t keys) const {
  size_t size = keys_.empty() ? 16 : keys_.size();
  while (4 * keys > 3 * size) size *= 2;
  if (size == keys_.size()) return;
  std::vector<KeyCell> old = std::move(keys_);
  keys_.assign(size, KeyCell{});
  const size_t mask = keys_.size() - 1;
  for (const KeyCell& cell : old) {
    if (cell.row < 0) continue;
    size_t e = cell.hash & mask;
    while (keys_[e].row >= 0) e = (e + 1) & mask;
    keys_[e] = cell;
  }
}

void ListView::IndexKey(int32_t row, uint32_t hash) const {
  GrowKeys(keyCount_ + 1);
  const size_t mask = keys_.size() - 1;
  size_t e = hash & mask;
  while (keys_[e].row >= 0) e = (e + 1) & mask;
  keys_[e] = {hash, row};
  ++keyCount_;
}

int32_t ListView::FindKey(const std::string& key) const {
  if (key.empty()) {
    // Rows without a key are not indexed; the first of them answers.
    for (size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i].key.empty()) return static_cast<int32_t>(i);
    return -1;
  }
  return FindKey(key, KeyHash(key));
}

int32_t ListView::FindKey(const std::string& key, uint32_t hash) const {
  if (!keysCurrent_) {
    for (size_t i = 0; i < rows_.size(); ++i)
      if (!rows_[i].key.empty()) IndexKey(static_cast<int32_t>(i), KeyHash(rows_[i].key));
    keysCurrent_ = true;
  }
  if (keys_.empty()) return -1;
  const size_t mask = keys_.size() - 1;
  for (size_t e = hash & mask; keys_[e].row >= 0; e = (e + 1) & mask)
    if (keys_[e].hash == hash && rows_[static_cast<size_t>(keys_[e].row)].key == key) return keys_[e].row;
  return -1;
}

void ListView::SetChecked(int32_t row, bool checked) {
  Row& r = MutableRow(row);
  if (r.checked == checked) return;
  r.checked = checked;
  Changed();
}

void ListView::Select(int32_t row) {
  if (row != -1) RowAt(row);
  selected_ = row;
  Changed();
}

void ListView::UserClick(int32_t row) {
  Select(row);
  if (onClick) onClick();
}

void ListView::UserDoubleClick(int32_t row) {
  UserClick(row);
  if (onDblClick) onDblClick();
}

void ListView::UserCheck(int32_t row, bool checked) {
  Row& r = MutableRow(row);
  if (r.checked == checked) return;
  r.checked = checked;
  Changed();
  if (onItemCheck) onItemCheck(row);
}

void ProgressBar::SetMin(double v) {
  if (v > max_) throw automation::Error(kInvalidPropertyValue, "Invalid property value");
  min_ = v;
  if (value_ < min_) value_ = min_;
  Changed();
}

void ProgressBar::SetMax(double v) {
  if (v < min_) throw automation::Error(kInvalidPropertyValue, "Invalid property value");
  max_ = v;
  if (value_ > max_) value_ = max_;
  Changed();
}

void ProgressBar::SetValue(double v) {
  if (v < min_ || v > max_) throw automation::Error(kInvalidPropertyValue, "Invalid property value");
  if (value_ == v) return;
  value_ = v;
  Changed();
}

void Timer::RearmNow() {
  if (Owner()) Rearm(Owner()->GetShell().Now());
}

void Timer::SetInterval(int32_t ms) {
  interval_ = ms < 0 ? 0 : ms;
  RearmNow();
}

void Timer::SetEnabled(bool enabled) {
  Control::SetEnabled(enabled);
  if (enabled) RearmNow();
}

}  // namespace ui
