#include "ui/Controls.h"

#include <cstring>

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
uint32_t KeyHash(std::string_view key) { return static_cast<uint32_t>(std::hash<std::string_view>()(key)); }
constexpr int32_t kOutOfMemory = 7;
size_t EntrySize(size_t head, size_t size) { return (head + size + 3) & ~size_t{3}; }
}  // namespace

void ListView::AddColumn(std::string caption, int32_t width) {
  columns.push_back({std::move(caption), width});
  Changed();
}

size_t ListView::IndexOf(int32_t index) const {
  if (index < 0 || index >= RowCount())
    throw automation::Error::Standard(automation::errors::kSubscriptOutOfRange);
  return static_cast<size_t>(index);
}

ListView::Row ListView::RowAt(int32_t index) const {
  const size_t i = IndexOf(index);
  const RowData& r = rows_[i];
  return Row{KeyOf(i), Read(textPool_, r.textAt, kTextHead), r.subItems, checked_[i] != 0};
}

ListView::RowData& ListView::MutableRow(int32_t index) { return rows_[IndexOf(index)]; }

// Appends an entry whose head is left for the caller past the size; an
// empty text takes no entry.
uint32_t ListView::Append(Pool& pool, size_t head, std::string_view text) {
  if (text.empty()) return kNone;
  const size_t size = pool.bytes.size();
  // Entries are placed by 32-bit offsets, kNone excluded.
  if (text.size() > kNone / 2 || EntrySize(head, text.size()) > kNone - 1 - size)
    throw automation::Error(kOutOfMemory, "Out of memory");
  pool.bytes.resize(size + EntrySize(head, text.size()));
  const auto length = static_cast<uint32_t>(text.size());
  std::memcpy(pool.bytes.data() + size, &length, sizeof length);
  std::memcpy(pool.bytes.data() + size + head, text.data(), text.size());
  return static_cast<uint32_t>(size);
}

std::string_view ListView::Read(const Pool& pool, uint32_t at, size_t head) {
  if (at == kNone) return {};
  uint32_t length;
  std::memcpy(&length, pool.bytes.data() + at, sizeof length);
  return {pool.bytes.data() + at + head, length};
}

void ListView::Drop(Pool& pool, uint32_t at, size_t head) {
  if (at != kNone) pool.dead += EntrySize(head, Read(pool, at, head).size());
}

// Once most of a pool is entries no row uses, the live ones are copied
// together in row order.
void ListView::CompactIfSparse() {
  const auto compact = [this](Pool& pool, size_t head, uint32_t RowData::*at) {
    if (pool.dead <= pool.bytes.size() / 2) return;
    Pool live;
    live.bytes.reserve(pool.bytes.size() - pool.dead);
    for (RowData& r : rows_) {
      if (r.*at == kNone) continue;
      const size_t entry = EntrySize(head, Read(pool, r.*at, head).size());
      const auto moved = static_cast<uint32_t>(live.bytes.size());
      live.bytes.insert(live.bytes.end(), pool.bytes.begin() + r.*at, pool.bytes.begin() + r.*at + entry);
      r.*at = moved;
    }
    pool = std::move(live);
  };
  compact(textPool_, kTextHead, &RowData::textAt);
  const size_t keyBytes = keyPool_.bytes.size();
  compact(keyPool_, kKeyHead, &RowData::keyAt);
  if (keyPool_.bytes.size() != keyBytes) {
    // The index cells name entries by place.
    keys_.clear();
    keyCount_ = 0;
    keysCurrent_ = false;
  }
}

// A text handed back in from RowAt lies in a pool that appending may move.
bool ListView::InPools(std::string_view text) const {
  const auto in = [&text](const Pool& pool) {
    const std::less<const char*> before;
    return !text.empty() && !before(text.data(), pool.bytes.data()) &&
           before(text.data(), pool.bytes.data() + pool.bytes.size());
  };
  return in(textPool_) || in(keyPool_);
}

int32_t ListView::AddRow(std::string_view text, std::string_view key) {
  if (InPools(text) || InPools(key)) return AddRow(std::string(text), std::string(key));
  const uint32_t hash = key.empty() ? 0 : KeyHash(key);
  if (!key.empty() && FindKey(key, hash) >= 0)
    throw automation::Error(kKeyNotUnique, "Key is not unique in collection");
  const auto row = static_cast<uint32_t>(rows_.size());
  const uint32_t keyAt = Append(keyPool_, kKeyHead, key);
  if (keyAt != kNone) std::memcpy(keyPool_.bytes.data() + keyAt + kRowAt, &row, sizeof row);
  uint32_t textAt;
  try {
    textAt = Append(textPool_, kTextHead, text);
  } catch (...) {
    if (keyAt != kNone) keyPool_.bytes.resize(keyAt);
    throw;
  }
  rows_.push_back(RowData{{}, nullptr, textAt, keyAt});
  checked_.push_back(0);
  if (keyAt != kNone && keysCurrent_) IndexKey(keyAt, hash);
  Changed();
  return static_cast<int32_t>(row);
}

void ListView::Reserve(size_t rows) {
  rows_.reserve(rows);
  checked_.reserve(rows);
  if (keysCurrent_) GrowKeys(rows);
}

void ListView::RemoveRow(int32_t index) {
  const size_t i = IndexOf(index);
  Drop(textPool_, rows_[i].textAt, kTextHead);
  Drop(keyPool_, rows_[i].keyAt, kKeyHead);
  rows_.erase(rows_.begin() + index);
  checked_.erase(checked_.begin() + index);
  // The rows after it moved up one: so do the rows their keys name.
  for (size_t r = i; r < rows_.size(); ++r) {
    if (rows_[r].keyAt == kNone) continue;
    const auto row = static_cast<uint32_t>(r);
    std::memcpy(keyPool_.bytes.data() + rows_[r].keyAt + kRowAt, &row, sizeof row);
  }
  keys_.clear();
  keyCount_ = 0;
  keysCurrent_ = false;
  CompactIfSparse();
  if (selected_ == index) selected_ = -1;
  else if (selected_ > index) --selected_;
  Changed();
}

void ListView::Clear() {
  rows_.clear();
  checked_.clear();
  textPool_ = Pool{};
  keyPool_ = Pool{};
  keys_.clear();
  keyCount_ = 0;
  keysCurrent_ = true;
  selected_ = -1;
  Changed();
}

const std::string& ListView::SubItemText(int32_t row, int32_t subItem) const {
  static const std::string kEmpty;
  const RowData& r = rows_[IndexOf(row)];
  if (subItem < 1) throw automation::Error::Standard(automation::errors::kSubscriptOutOfRange);
  size_t i = static_cast<size_t>(subItem - 1);
  return i < r.subItems.size() ? r.subItems[i].text : kEmpty;
}

const std::string& ListView::SubItemKey(int32_t row, int32_t subItem) const {
  static const std::string kEmpty;
  const RowData& r = rows_[IndexOf(row)];
  if (subItem < 1) throw automation::Error::Standard(automation::errors::kSubscriptOutOfRange);
  size_t i = static_cast<size_t>(subItem - 1);
  return i < r.subItems.size() ? r.subItems[i].key : kEmpty;
}

void ListView::SetSubItem(int32_t row, int32_t subItem, std::string text, std::string key) {
  RowData& r = MutableRow(row);
  if (subItem < 1) throw automation::Error::Standard(automation::errors::kSubscriptOutOfRange);
  size_t i = static_cast<size_t>(subItem - 1);
  if (r.subItems.size() <= i) r.subItems.resize(i + 1);
  r.subItems[i].text = std::move(text);
  if (!key.empty()) r.subItems[i].key = std::move(key);
  Changed();
}

void ListView::SetRowText(int32_t row, std::string_view text) {
  if (InPools(text)) return SetRowText(row, std::string(text));
  RowData& r = MutableRow(row);
  const uint32_t at = Append(textPool_, kTextHead, text);
  Drop(textPool_, r.textAt, kTextHead);
  r.textAt = at;
  CompactIfSparse();
  Changed();
}

void ListView::SetTag(int32_t row, automation::Variant tag) {
  MutableRow(row).tag = std::make_unique<automation::Variant>(std::move(tag));
}

const automation::Variant& ListView::Tag(int32_t row) const {
  static const automation::Variant kEmpty;
  const RowData& r = rows_[IndexOf(row)];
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
    if (cell.at == kNone) continue;
    size_t e = cell.hash & mask;
    while (keys_[e].at != kNone) e = (e + 1) & mask;
    keys_[e] = cell;
  }
}

void ListView::IndexKey(uint32_t at, uint32_t hash) const {
  GrowKeys(keyCount_ + 1);
  const size_t mask = keys_.size() - 1;
  size_t e = hash & mask;
  while (keys_[e].at != kNone) e = (e + 1) & mask;
  keys_[e] = {hash, at};
  ++keyCount_;
}

int32_t ListView::FindKey(std::string_view key) const {
  if (key.empty()) {
    // Rows without a key are not indexed; the first of them answers.
    for (size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i].keyAt == kNone) return static_cast<int32_t>(i);
    return -1;
  }
  return FindKey(key, KeyHash(key));
}

int32_t ListView::FindKey(std::string_view key, uint32_t hash) const {
  if (!keysCurrent_) {
    size_t keyed = 0;
    for (const RowData& r : rows_) keyed += r.keyAt != kNone;
    GrowKeys(keyed);
    for (size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i].keyAt != kNone) IndexKey(rows_[i].keyAt, KeyHash(KeyOf(i)));
    keysCurrent_ = true;
  }
  if (keys_.empty()) return -1;
  const size_t mask = keys_.size() - 1;
  for (size_t e = hash & mask; keys_[e].at != kNone; e = (e + 1) & mask) {
    if (keys_[e].hash != hash) continue;
    const char* entry = keyPool_.bytes.data() + keys_[e].at;
    uint32_t size, row;
    std::memcpy(&size, entry, sizeof size);
    if (size != key.size() || std::memcmp(entry + kKeyHead, key.data(), key.size()) != 0) continue;
    std::memcpy(&row, entry + kRowAt, sizeof row);
    return static_cast<int32_t>(row);
  }
  return -1;
}

void ListView::SetChecked(int32_t row, bool checked) {
  uint8_t& mark = checked_[IndexOf(row)];
  if ((mark != 0) == checked) return;
  mark = checked ? 1 : 0;
  Changed();
}

void ListView::Select(int32_t row) {
  if (row != -1) IndexOf(row);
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
  uint8_t& mark = checked_[IndexOf(row)];
  if ((mark != 0) == checked) return;
  mark = checked ? 1 : 0;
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
