// Documents, windows and the text model.
#include "standins/visualstudio/Documents.h"

#include <algorithm>

#include "automation/Text.h"
#include "standins/visualstudio/Loader.h"
#include "standins/visualstudio/internal/Instance.h"

namespace standins::vs {

using automation::Arg;
using automation::EqualsNoCase;
using automation::Error;
using automation::MemberTable;
using automation::RequireArgs;

namespace {

// #region blocks of C# text, as (first line, last line).
std::vector<std::pair<int32_t, int32_t>> RegionsOf(const std::string& text) {
  std::vector<std::pair<int32_t, int32_t>> regions;
  std::vector<int32_t> open;
  int32_t line = 1;
  size_t start = 0;
  // The comparison includes text.size() so that an empty text, or the empty line after a final
  // newline, still gets its pass.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string_view l(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
    size_t first = l.find_first_not_of(" \t");
    if (first != std::string::npos) {
      auto rest = l.substr(first);
      if (automation::StartsWith(rest, "#region")) open.push_back(line);
      else if (automation::StartsWith(rest, "#endregion") && !open.empty()) {
        regions.emplace_back(open.back(), line);
        open.pop_back();
      }
    }
    if (end == std::string::npos) break;
    start = end + 1;
    ++line;
  }
  // Blocks are found in the order they close; sorting puts an outer block before the ones inside
  // it.
  std::sort(regions.begin(), regions.end());
  return regions;
}

// Turns the weak link into an owner for the length of the call. Callers use the result without a
// null check, so they depend on Fail not returning.
std::shared_ptr<Document> DocOf(const std::weak_ptr<Document>& weak) {
  auto doc = weak.lock();
  if (!doc) Fail(kFail, "The document has been closed.");
  return doc;
}

}  // namespace

// ---- Document

Document::Document(std::shared_ptr<Instance> instance, std::string p, bool d)
    : Node(instance), path(std::move(p)), designer(d) {
  name = platform::FileNameOf(path);
  // Indexing the still empty text gives one line starting at 0. The position methods need that
  // entry even before SetText is first called.
  IndexLines();
}

void Document::IndexLines() {
  // Holds the byte offset where each line begins: "ab\r\ncd" gives {0, 4}. A final newline adds a
  // start equal to the text size, which counts as an empty last line.
  lineStarts_.assign(1, 0);
  for (size_t i = 0; i < text_.size(); ++i)
    if (text_[i] == '\n') lineStarts_.push_back(i + 1);
}

void Document::SetText(std::string t) {
  // Changes to the text have to come through here, because OffsetOf and PositionOf work from the
  // line index and would answer for the old text otherwise. It also marks the document unsaved, so
  // a caller that loads text must set saved again afterwards.
  text_ = std::move(t);
  IndexLines();
  saved = false;
}

int32_t Document::LineCount() const { return static_cast<int32_t>(lineStarts_.size()); }

size_t Document::OffsetOf(int32_t line, int32_t offset) const {
  if (line < 1) line = 1;
  if (line > LineCount()) return text_.size();
  size_t start = lineStarts_[line - 1];
  // For every line but the last, the end is the index of its '\n'.
  size_t end = line < LineCount() ? lineStarts_[line] - 1 : text_.size();
  // Steps back over the '\r' of a "\r\n" break so that no column lands between the two characters.
  // On the last line a '\r' counts as text, since no '\n' follows it.
  if (end > start && text_[end - 1] == '\r' && line < LineCount()) --end;
  size_t at = start + static_cast<size_t>(std::max(offset, 1) - 1);
  return std::min(at, end);
}

// The reverse of OffsetOf, with columns counted in bytes. The number of line starts at or before
// the offset is the line number: with starts {0, 4}, offset 4 has two, giving (2,1). The first
// start is 0, so the line is at least 1.
std::pair<int32_t, int32_t> Document::PositionOf(size_t byteOffset) const {
  byteOffset = std::min(byteOffset, text_.size());
  auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), byteOffset);
  int32_t line = static_cast<int32_t>(it - lineStarts_.begin());
  return {line, static_cast<int32_t>(byteOffset - lineStarts_[line - 1]) + 1};
}

bool Document::IsHidden(int32_t line) const {
  return std::any_of(collapsed.begin(), collapsed.end(),
                     [&](const auto& r) { return line > r.first && line <= r.second; });
}

// The two switches for a failing and a cancelled save are tested before anything changes, so in
// both cases the file, the saved flag and the save count stay as they were. Failure wins when both
// are set. Saving under another path leaves the document's own path and name alone.
int32_t Document::SaveNow(const std::string& asPath) {
  if (failSavesWith != 0) Fail(failSavesWith, "The document could not be saved: " + path);
  if (cancelSaves) return save::kCancelled;
  Instance& instance = GetInstance();
  std::string target = asPath.empty() ? path : asPath;
  // Puts back the byte order mark that was noted when the file was read. A designer document has
  // no text of its own, so it writes nothing yet still counts as saved. The write precedes the
  // flag, so an error thrown by it leaves the document unsaved.
  if (!designer) instance.files.WriteFileAtomic(target, (hadBom ? "\xEF\xBB\xBF" : "") + text_);
  saved = true;
  ++saves;
  if (auto item = this->item.lock()) instance.RefreshCode(*item);
  return save::kSucceeded;
}

// The table is built once, on the first call, and shared by all documents; this works because the
// handlers capture nothing and receive the document as an argument.
const MemberTable<Document>& Document::Members() {
  static const auto table =
      MemberTable<Document>()
          .Get("FullName", [](Document& d, Args&) { return Variant(d.path); })
          .Get("Name", [](Document& d, Args&) { return Variant(d.name); })
          .Get("Path", [](Document& d, Args&) { return Variant(platform::JoinPath(platform::ParentFolder(d.path), "")); })
          .Property(
              "Saved", [](Document& d, Args&) { return Bool(d.saved); },
              [](Document& d, Args&, const Variant& v) { d.saved = v.ToBool(); })
          .Get("ReadOnly", [](Document&, Args&) { return Bool(false); })
          .Get("Kind",
               [](Document& d, Args&) {
                 return Variant(d.designer ? "{00000000-0000-0000-0000-000000000000}"
                                           : "{8E7B96A8-E33D-11D0-A6D5-00C04FB67F6A}");
               })
          .Method("Save",
                  [](Document& d, Args& a) {
                    // Hands back SaveNow's status, so a cancelled save reaches the caller as a
                    // value and a failed one as an error. Without an argument the document's own
                    // path is used.
                    return Variant(d.SaveNow(Arg(a, 0).IsEmpty() ? std::string() : Arg(a, 0).ToString()));
                  })
          .Method("Object",
                  [](Document& d, Args& a) {
                    // No name, or "TextDocument" in either case, gives the text model. Other names
                    // and designer documents give Nothing rather than an error.
                    std::string model = Arg(a, 0).IsEmpty() ? std::string() : Arg(a, 0).ToString();
                    if (d.designer || !d.textDocument) return Nothing();
                    if (!model.empty() && !EqualsNoCase(model, "TextDocument")) return Nothing();
                    return Variant(ObjectPtr(d.textDocument));
                  })
          .Method("Close",
                  [](Document& d, Args& a) {
                    // Only kChangesYes writes. The prompt value, which is also the default, shows
                    // no question here and closes without saving, just as kChangesNo does.
                    int32_t save = Arg(a, 0).IsEmpty() ? save::kChangesPrompt : a[0].ToLong();
                    // Saving comes before closing, so an error from SaveNow leaves the document
                    // open with its edits.
                    if (save == save::kChangesYes && !d.saved) d.SaveNow();
                    d.GetInstance().CloseDocument(std::static_pointer_cast<Document>(d.shared_from_this()));
                    return Variant();
                  })
          .Method("Activate",
                  [](Document& d, Args&) {
                    // The document links to its windows weakly, so expired entries are passed over
                    // and the first living one is activated.
                    for (auto& w : d.windows)
                      if (auto window = w.lock()) {
                        d.GetInstance().Activate(window);
                        break;
                      }
                    return Variant();
                  })
          .Get("ActiveWindow",
               [](Document& d, Args&) {
                 // This is the document's first living window, which need not be the instance's
                 // activeWindow.
                 for (auto& w : d.windows)
                   if (auto window = w.lock()) return Variant(ObjectPtr(window));
                 return Nothing();
               })
          .Get("Windows",
               [](Document& d, Args&) {
                 // Builds a list of the windows alive at this moment; windows opened or closed
                 // later do not change it.
                 std::vector<ObjectPtr> list;
                 for (auto& w : d.windows)
                   if (auto window = w.lock()) list.push_back(window);
                 return Variant(ObjectPtr(std::make_shared<ObjectList>(d.InstancePtr(), list, d.shared_from_this())));
               })
          .Get("ProjectItem",
               [](Document& d, Args&) {
                 auto item = d.item.lock();
                 return item ? Variant(ObjectPtr(item)) : Nothing();
               })
          .Get("Selection",
               [](Document& d, Args&) {
                 if (!d.textDocument) return Nothing();
                 // Each call makes a new selection object, but the positions live in the
                 // TextDocument, so all selections of one document show and move the same range.
                 return Variant(ObjectPtr(std::make_shared<TextSelection>(d.InstancePtr(), d.textDocument)));
               })
          .Get("DTE", [](Document& d, Args&) { return Variant(ObjectPtr(d.GetInstance().dte)); });
  return table;
}

// ---- TextDocument

TextDocument::TextDocument(std::shared_ptr<Instance> instance, std::weak_ptr<Document> d)
    : Node(instance), document(std::move(d)) {}

// The Document owns its TextDocument, and the way back is weak so that the two don't keep each
// other alive. A text model that outlives its document therefore fails here.
std::shared_ptr<Document> TextDocument::GetDocument() const { return DocOf(document); }

const MemberTable<TextDocument>& TextDocument::Members() {
  static const auto table =
      MemberTable<TextDocument>()
          .Get("Selection",
               [](TextDocument& t, Args&) {
                 auto self = std::static_pointer_cast<TextDocument>(t.shared_from_this());
                 return Variant(ObjectPtr(std::make_shared<TextSelection>(t.InstancePtr(), self)));
               })
          .Get("StartPoint",
               [](TextDocument& t, Args&) {
                 // The last argument makes a fixed point: it can be read, but RequireMovable turns
                 // down its moving and editing members.
                 return Variant(ObjectPtr(std::make_shared<TextPoint>(t.InstancePtr(), t.document, 1, 1, false)));
               })
          .Get("EndPoint",
               [](TextDocument& t, Args&) {
                 auto doc = t.GetDocument();
                 // The end is worked out now and does not follow later edits. For text ending in a
                 // newline it is column 1 of the empty last line.
                 auto [line, offset] = doc->PositionOf(doc->Text().size());
                 return Variant(ObjectPtr(std::make_shared<TextPoint>(t.InstancePtr(), t.document, line, offset, false)));
               })
          .Method("CreateEditPoint",
                  [](TextDocument& t, Args& a) {
                    // Without an argument the edit point starts at (1,1). Otherwise only the line
                    // and column of the given point are copied, and the new point belongs to this
                    // document wherever the given one came from.
                    int32_t line = 1, offset = 1;
                    if (!Arg(a, 0).IsEmpty() && !Arg(a, 0).IsNothing()) {
                      auto point = std::dynamic_pointer_cast<TextPoint>(a[0].ToObject());
                      if (!point) Fail(kInvalidArg, "The parameter is incorrect.");
                      line = point->line;
                      offset = point->offset;
                    }
                    return Variant(
                        ObjectPtr(std::make_shared<TextPoint>(t.InstancePtr(), t.document, line, offset, true)));
                  })
          .Get("Parent", [](TextDocument& t, Args&) { return Variant(ObjectPtr(t.GetDocument())); })
          .Get("Language", [](TextDocument&, Args&) { return Variant("CSharp"); })
          .Get("DTE", [](TextDocument& t, Args&) { return Variant(ObjectPtr(t.GetInstance().dte)); });
  return table;
}

// ---- TextPoint / EditPoint

TextPoint::TextPoint(std::shared_ptr<Instance> instance, std::weak_ptr<Document> d, int32_t l, int32_t o, bool m)
    : Node(instance), document(std::move(d)), line(l), offset(o), movable(m) {}

namespace {

// (lower, upper) by value: std::minmax would hand back references to temporaries.
std::pair<size_t, size_t> Ordered(size_t a, size_t b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); }

// Resolves the argument that GetText, Delete and ReplaceText share: either another point or a
// signed count of bytes from here. The result is held within the text: in 10 bytes from offset 4,
// a count of 20 gives 10 and -6 gives 0. A missing argument counts as 0, an empty range.
size_t OtherEnd(const Document& doc, const Variant& pointOrCount, size_t here) {
  if (pointOrCount.IsObject()) {
    auto point = std::dynamic_pointer_cast<TextPoint>(pointOrCount.ToObject());
    if (!point) Fail(kInvalidArg, "The parameter is incorrect.");
    return doc.OffsetOf(point->line, point->offset);
  }
  // The sum is signed and 64 bits wide, so a negative count can drop below zero and be clamped
  // instead of wrapping round as size_t would.
  int64_t count = pointOrCount.IsEmpty() ? 0 : pointOrCount.ToLong();
  int64_t to = static_cast<int64_t>(here) + count;
  return static_cast<size_t>(std::clamp<int64_t>(to, 0, static_cast<int64_t>(doc.Text().size())));
}

// One class serves as both the read-only point and the edit point. A fixed point answers the
// editing members with the error for a member that does not exist, so callers see two different
// kinds of object.
void RequireMovable(const TextPoint& p) {
  if (!p.movable) throw Error::Standard(automation::errors::kNoSuchMember);
}

// OffsetOf would quietly clamp a bad line; moves by line number call this first so that the caller
// gets an error.
void CheckLine(const Document& doc, int32_t line) {
  if (line < 1 || line > doc.LineCount()) Fail(kInvalidArg, "The line number is out of range.");
}

bool DesignerOpen(Instance& instance, const Document& doc) {
  auto item = doc.item.lock();
  // Without this test, a file that has no item would match a designer document that has none
  // either, since two null pointers compare equal.
  if (!item) return false;
  return std::any_of(instance.documents.begin(), instance.documents.end(),
                     [&](auto& d) { return d->designer && d->item.lock() == item; });
}

}  // namespace

// A point stores a line and column, not an offset. Each use converts them against the current
// text, so after edits made elsewhere it keeps its numbers and may stand at other text.
const MemberTable<TextPoint>& TextPoint::Members() {
  static const auto table =
      MemberTable<TextPoint>()
          .Get("Line", [](TextPoint& p, Args&) { return Variant(p.line); })
          .Get("LineCharOffset", [](TextPoint& p, Args&) { return Variant(p.offset); })
          .Get("DisplayColumn", [](TextPoint& p, Args&) { return Variant(p.offset); })
          .Get("AbsoluteCharOffset",
               [](TextPoint& p, Args&) {
                 // The result counts from 1 and includes line break characters: in "ab\r\ncd" the
                 // point (2,1) gives 5. With no living document, only the column can be given.
                 auto doc = p.document.lock();
                 if (!doc) return Variant(p.offset);
                 return Variant(static_cast<int32_t>(doc->OffsetOf(p.line, p.offset)) + 1);
               })
          .Get("AtStartOfDocument", [](TextPoint& p, Args&) { return Bool(p.line == 1 && p.offset == 1); })
          .Get("AtEndOfDocument",
               [](TextPoint& p, Args&) {
                 auto doc = DocOf(p.document);
                 return Bool(doc->OffsetOf(p.line, p.offset) >= doc->Text().size());
               })
          .Get("LineLength",
               [](TextPoint& p, Args&) {
                 auto doc = DocOf(p.document);
                 // The huge column is clamped by OffsetOf to the end of the line, so the
                 // difference is the length without its line break: 2 for both lines of
                 // "ab\r\ncd".
                 return Variant(static_cast<int32_t>(doc->OffsetOf(p.line, 1 << 30) - doc->OffsetOf(p.line, 1)));
               })
          .Get("Parent",
               [](TextPoint& p, Args&) {
                 auto doc = p.document.lock();
                 return doc && doc->textDocument ? Variant(ObjectPtr(doc->textDocument)) : Nothing();
               })
          .Method("CreateEditPoint",
                  [](TextPoint& p, Args&) {
                    auto doc = p.document.lock();
                    if (!doc) {
                      // A code element's point: its file's open document.
                      auto item = p.item.lock();
                      // Looks only among text documents that are already open and does not open
                      // the file, so the caller must have opened it beforehand.
                      if (item) doc = p.GetInstance().FindDocument(item->path, false);
                    }
                    if (!doc) Fail(kFail, "The document is not open.");
                    // The result is a separate, movable point; moving it leaves this one where it
                    // is.
                    return Variant(ObjectPtr(std::make_shared<TextPoint>(p.InstancePtr(), doc, p.line, p.offset, true)));
                  })
          .Method("TryToShow",
                  [](TextPoint& p, Args&) {
                    auto doc = DocOf(p.document);
                    Instance& instance = p.GetInstance();
                    // The code editor of a form cannot scroll while its designer holds the file.
                    if (DesignerOpen(instance, *doc)) Fail(kFail, "The editor cannot show the position: " + doc->name);
                    // Marks the document's living windows visible but leaves the instance's
                    // activeWindow as it was.
                    for (auto& w : doc->windows)
                      if (auto window = w.lock()) window->visible = true;
                    return Bool(true);
                  })
          .Method("MoveToLineAndOffset",
                  [](TextPoint& p, Args& a) {
                    // Tested before the arguments, so a fixed point reports a missing member even
                    // when the call is malformed too.
                    RequireMovable(p);
                    RequireArgs(a, 2);
                    auto doc = DocOf(p.document);
                    int32_t line = a[0].ToLong();
                    CheckLine(*doc, line);
                    // Going to an offset and back trims the column to the line: in "ab\r\ncd", a
                    // move to (1,9) ends at (1,3). Unlike a bad line, a bad column is not an
                    // error.
                    auto [l, o] = doc->PositionOf(doc->OffsetOf(line, a[1].ToLong()));
                    p.line = l;
                    p.offset = o;
                    return Variant();
                  })
          .Method("MoveToPoint",
                  [](TextPoint& p, Args& a) {
                    RequireMovable(p);
                    RequireArgs(a, 1);
                    auto other = std::dynamic_pointer_cast<TextPoint>(a[0].ToObject());
                    if (!other) Fail(kInvalidArg, "The parameter is incorrect.");
                    // The numbers are copied unchecked; a position beyond this document's text is
                    // clamped when it is next converted to an offset.
                    p.line = other->line;
                    p.offset = other->offset;
                    return Variant();
                  })
          .Method("StartOfDocument",
                  [](TextPoint& p, Args&) {
                    RequireMovable(p);
                    p.line = p.offset = 1;
                    return Variant();
                  })
          .Method("EndOfDocument",
                  [](TextPoint& p, Args&) {
                    RequireMovable(p);
                    auto doc = DocOf(p.document);
                    std::tie(p.line, p.offset) = doc->PositionOf(doc->Text().size());
                    return Variant();
                  })
          .Method("StartOfLine",
                  [](TextPoint& p, Args&) {
                    RequireMovable(p);
                    p.offset = 1;
                    return Variant();
                  })
          .Method("GetText",
                  [](TextPoint& p, Args& a) {
                    // Reading needs no movable point, so RequireMovable is left out and fixed
                    // points can return text as well.
                    auto doc = DocOf(p.document);
                    size_t here = doc->OffsetOf(p.line, p.offset);
                    size_t there = OtherEnd(*doc, Arg(a, 0), here);
                    // With the ends put in order, a negative count or an earlier point returns the
                    // text before this one.
                    auto [from, to] = Ordered(here, there);
                    return Variant(doc->Text().substr(from, to - from));
                  })
          .Method("Insert",
                  [](TextPoint& p, Args& a) {
                    RequireMovable(p);
                    RequireArgs(a, 1);
                    auto doc = DocOf(p.document);
                    size_t here = doc->OffsetOf(p.line, p.offset);
                    // Edits a copy and passes it to SetText, which rebuilds the line index and
                    // marks the document unsaved.
                    std::string text = doc->Text();
                    std::string inserted = a[0].ToString();
                    text.insert(here, inserted);
                    doc->SetText(std::move(text));
                    // The point ends up behind the inserted text, so successive inserts follow one
                    // another. This must come after SetText, since it needs the new line index:
                    // inserting "x\ny" at (1,1) moves the point to (2,2).
                    std::tie(p.line, p.offset) = doc->PositionOf(here + inserted.size());
                    return Variant();
                  })
          .Method("Delete",
                  [](TextPoint& p, Args& a) {
                    RequireMovable(p);
                    RequireArgs(a, 1);
                    auto doc = DocOf(p.document);
                    size_t here = doc->OffsetOf(p.line, p.offset);
                    // Both ends are resolved before the text changes, because the other point's
                    // line and column refer to the text as it is now.
                    auto [from, to] = Ordered(here, OtherEnd(*doc, a[0], here));
                    std::string text = doc->Text();
                    text.erase(from, to - from);
                    doc->SetText(std::move(text));
                    // The point moves to where the removed range began, which matters when the
                    // range ran up to it from an earlier position.
                    std::tie(p.line, p.offset) = doc->PositionOf(from);
                    return Variant();
                  })
          .Method("ReplaceText", [](TextPoint& p, Args& a) {
            // Flags (1 keeps markers, 2 normalizes newlines, ...) change nothing
            // here: the stand-in keeps no markers.
            RequireMovable(p);
            RequireArgs(a, 2);
            auto doc = DocOf(p.document);
            size_t here = doc->OffsetOf(p.line, p.offset);
            auto [from, to] = Ordered(here, OtherEnd(*doc, a[0], here));
            std::string text = doc->Text();
            text.replace(from, to - from, a[1].ToString());
            doc->SetText(std::move(text));
            // Unlike Insert, this leaves the point in front of the new text, at the start of the
            // replaced range.
            std::tie(p.line, p.offset) = doc->PositionOf(from);
            return Variant();
          });
  return table;
}

// ---- TextSelection

TextSelection::TextSelection(std::shared_ptr<Instance> instance, std::weak_ptr<TextDocument> t)
    : Node(instance), textDocument(std::move(t)) {}

namespace {

// A selection doesn't keep its text model alive, so one held past the document's end fails here.
std::shared_ptr<TextDocument> TextOf(const TextSelection& s) {
  auto t = s.textDocument.lock();
  if (!t) Fail(kFail, "The document has been closed.");
  return t;
}

// Moves the active end, and the anchor with it unless the selection is being extended. With the
// anchor at (1,1), extending to (3,1) selects the first two lines with their breaks. The checks
// come before the first assignment, so a refused move leaves the selection unchanged.
void MoveSelection(TextSelection& s, int32_t line, int32_t offset, bool extend) {
  auto t = TextOf(s);
  auto doc = t->GetDocument();
  CheckLine(*doc, line);
  if (doc->IsHidden(line)) Fail(kFail, "The line is hidden by collapsed outlining.");
  auto [l, o] = doc->PositionOf(doc->OffsetOf(line, offset));
  t->selectionLine = l;
  t->selectionOffset = o;
  if (!extend) {
    t->anchorLine = l;
    t->anchorOffset = o;
  }
}

}  // namespace

const MemberTable<TextSelection>& TextSelection::Members() {
  static const auto table =
      MemberTable<TextSelection>()
          .Get("ActivePoint",
               [](TextSelection& s, Args&) {
                 auto t = TextOf(s);
                 // The point is a fixed copy of the current position and does not follow later
                 // moves of the selection.
                 return Variant(ObjectPtr(std::make_shared<TextPoint>(s.InstancePtr(), t->document, t->selectionLine,
                                                                      t->selectionOffset, false)));
               })
          .Get("AnchorPoint",
               [](TextSelection& s, Args&) {
                 auto t = TextOf(s);
                 return Variant(ObjectPtr(
                     std::make_shared<TextPoint>(s.InstancePtr(), t->document, t->anchorLine, t->anchorOffset, false)));
               })
          .Get("CurrentLine", [](TextSelection& s, Args&) { return Variant(TextOf(s)->selectionLine); })
          .Get("CurrentColumn", [](TextSelection& s, Args&) { return Variant(TextOf(s)->selectionOffset); })
          .Method("MoveToLineAndOffset",
                  [](TextSelection& s, Args& a) {
                    RequireArgs(a, 2);
                    // The optional third argument asks to extend; when it is missing, the old
                    // selection collapses to the new position.
                    MoveSelection(s, a[0].ToLong(), a[1].ToLong(), Arg(a, 2).IsEmpty() ? false : a[2].ToBool());
                    return Variant();
                  })
          .Method("GotoLine",
                  [](TextSelection& s, Args& a) {
                    RequireArgs(a, 1);
                    MoveSelection(s, a[0].ToLong(), 1, false);
                    return Variant();
                  })
          .Method("StartOfDocument",
                  [](TextSelection& s, Args&) {
                    MoveSelection(s, 1, 1, false);
                    return Variant();
                  })
          .Method("SelectAll",
                  [](TextSelection& s, Args&) {
                    auto t = TextOf(s);
                    auto doc = t->GetDocument();
                    // Sets both ends directly instead of through MoveSelection, so collapsed
                    // blocks do not stop it from selecting the whole text.
                    t->anchorLine = t->anchorOffset = 1;
                    std::tie(t->selectionLine, t->selectionOffset) = doc->PositionOf(doc->Text().size());
                    return Variant();
                  })
          .Get("Text",
               [](TextSelection& s, Args&) {
                 auto t = TextOf(s);
                 auto doc = t->GetDocument();
                 // The active end may lie before the anchor, so the offsets are ordered first.
                 // Positions left beyond the text by a shortening edit are clamped by OffsetOf.
                 auto [from, to] = Ordered(doc->OffsetOf(t->anchorLine, t->anchorOffset),
                                               doc->OffsetOf(t->selectionLine, t->selectionOffset));
                 return Variant(doc->Text().substr(from, to - from));
               })
          .Get("Parent", [](TextSelection& s, Args&) { return Variant(ObjectPtr(TextOf(s))); });
  return table;
}

// ---- Window

Window::Window(std::shared_ptr<Instance> instance, Role r, std::string kind, std::string c)
    : Node(instance), role(r), objectKind(std::move(kind)), caption(std::move(c)) {}

// The main window's visibility and minimized state are read from and written to the window host
// through hwnd, while other windows keep theirs in their own fields. Without a host, the main
// window reads as hidden and normal, and setting those properties does nothing.
const MemberTable<Window>& Window::Members() {
  static const auto table =
      MemberTable<Window>()
          .Property(
              "Visible",
              [](Window& w, Args&) {
                Instance& instance = w.GetInstance();
                if (w.role == Window::Role::Main)
                  return Bool(instance.windowHost && instance.windowHost->IsVisible(instance.hwnd));
                return Bool(w.visible);
              },
              [](Window& w, Args&, const Variant& v) {
                Instance& instance = w.GetInstance();
                if (w.role == Window::Role::Main) {
                  if (instance.windowHost) instance.windowHost->SetVisible(instance.hwnd, v.ToBool());
                } else {
                  w.visible = v.ToBool();
                }
              })
          .Property(
              "WindowState",
              [](Window& w, Args&) {
                Instance& instance = w.GetInstance();
                // The main window is reported as minimized or normal, never as maximized;
                // likewise, setting a state other than kMinimize just restores it.
                if (w.role == Window::Role::Main)
                  return Variant(instance.windowHost && instance.windowHost->IsMinimized(instance.hwnd)
                                     ? window_state::kMinimize
                                     : window_state::kNormal);
                return Variant(w.state);
              },
              [](Window& w, Args&, const Variant& v) {
                Instance& instance = w.GetInstance();
                if (w.role == Window::Role::Main) {
                  if (instance.windowHost)
                    instance.windowHost->SetMinimized(instance.hwnd, v.ToLong() == window_state::kMinimize);
                } else {
                  w.state = v.ToLong();
                }
              })
          .Get("HWnd",
               [](Window& w, Args&) {
                 Instance& instance = w.GetInstance();
                 return Variant(w.role == Window::Role::Main ? static_cast<int32_t>(instance.hwnd) : 0);
               })
          .Get("Caption", [](Window& w, Args&) { return Variant(w.caption); })
          .Get("ObjectKind", [](Window& w, Args&) { return Variant(w.objectKind); })
          .Get("Kind", [](Window& w, Args&) { return Variant(w.role == Window::Role::Document ? "Document" : "Tool"); })
          .Get("Type", [](Window& w, Args&) { return Variant(w.role == Window::Role::Document ? 0 : 15); })
          .Get("Document", [](Window& w, Args&) { return w.document ? Variant(ObjectPtr(w.document)) : Nothing(); })
          .Get("Object", [](Window& w, Args&) { return w.object ? Variant(w.object) : Nothing(); })
          .Get("ProjectItem",
               [](Window& w, Args&) {
                 auto item = w.document ? w.document->item.lock() : nullptr;
                 return item ? Variant(ObjectPtr(item)) : Nothing();
               })
          .Method("Activate",
                  [](Window& w, Args&) {
                    Instance& instance = w.GetInstance();
                    if (w.role == Window::Role::Main) {
                      // Activating the main window only makes it visible; activeWindow is left as
                      // it was.
                      if (instance.windowHost) instance.windowHost->SetVisible(instance.hwnd, true);
                    } else {
                      instance.Activate(std::static_pointer_cast<Window>(w.shared_from_this()));
                    }
                    return Variant();
                  })
          .Method("Close",
                  [](Window& w, Args& a) {
                    Instance& instance = w.GetInstance();
                    if (w.role == Window::Role::Main) Fail(kFail, "The main window cannot be closed.");
                    if (w.role == Window::Role::TaskList) {
                      // The task list is merely hidden. It stays in the instance's list and can be
                      // shown again through Visible or Activate.
                      w.visible = false;
                      return Variant();
                    }
                    int32_t save = Arg(a, 0).IsEmpty() ? save::kChangesPrompt : a[0].ToLong();
                    auto doc = w.document;
                    // Keeps this window alive after it leaves the instance's list, which may hold
                    // the last other reference; the code below still compares against it.
                    auto self = std::static_pointer_cast<Window>(w.shared_from_this());
                    // Saving comes first, so an error leaves both the window and the document
                    // open.
                    if (doc && save == save::kChangesYes && !doc->saved) doc->SaveNow();
                    auto& list = instance.windows;
                    list.erase(std::remove(list.begin(), list.end(), self), list.end());
                    if (doc) {
                      auto& ws = doc->windows;
                      // Removes this window's weak entry together with expired ones; otherwise
                      // dead entries would keep the list from becoming empty.
                      ws.erase(std::remove_if(ws.begin(), ws.end(),
                                              [&](auto& x) { return x.expired() || x.lock() == self; }),
                               ws.end());
                      // A document closes with its last window, while other windows on it keep it
                      // open.
                      if (ws.empty()) instance.CloseDocument(doc);
                    }
                    return Variant();
                  })
          .Get("DTE", [](Window& w, Args&) { return Variant(ObjectPtr(w.GetInstance().dte)); });
  return table;
}

// ---- instance: documents and windows

std::string Instance::SourceText(const ProjectItem& item, bool* found) const {
  // Looks for the text in order: the open text document, so unsaved edits win; then the file on
  // disk; then the text held by the item. The optional found flag tells a source that is empty
  // from one that does not exist.
  if (found) *found = true;
  if (auto doc = FindDocument(item.path, false)) return doc->Text();
  try {
    if (files.Exists(item.path) && !files.IsDirectory(item.path)) return DecodeText(files.ReadFile(item.path));
  } catch (const Error&) {
    // unreadable: as missing
  }
  if (item.text) return *item.text;
  if (found) *found = false;
  return {};
}

std::shared_ptr<Document> Instance::FindDocument(const std::string& path, bool designer) const {
  // Both paths are normalized before comparing. The designer flag is part of the key, because one
  // file can be open as text and in the designer at the same time.
  std::string key = NormalizePath(path);
  for (auto& doc : documents)
    if (doc->designer == designer && NormalizePath(doc->path) == key) return doc;
  return nullptr;
}

std::shared_ptr<Document> Instance::OpenDocument(const std::string& path, bool designer,
                                                 std::shared_ptr<ProjectItem> item) {
  // An open document is returned as it is; the file is not read again and the item argument is not
  // used.
  if (auto doc = FindDocument(path, designer)) return doc;
  auto doc = std::make_shared<Document>(shared_from_this(), path, designer);
  doc->item = item;
  if (!designer) {
    std::string text;
    bool fromDisk = false;
    try {
      if (files.Exists(path) && !files.IsDirectory(path)) {
        text = DecodeText(files.ReadFile(path), &doc->hadBom);
        fromDisk = true;
      }
    } catch (const Error&) {
      // A file that cannot be read is treated like a missing one, so the item's own text can take
      // its place.
      fromDisk = false;
    }
    if (!fromDisk && item && item->text) text = *item->text;
    doc->SetText(text);
    // SetText has just marked the document unsaved, so this has to follow it for a freshly opened
    // document to count as unchanged.
    doc->saved = true;
    doc->textDocument = std::make_shared<TextDocument>(shared_from_this(), doc);
    if (item) doc->regions = item->collapsed;
    if (automation::EndsWithNoCase(path, ".cs")) {
      auto found = RegionsOf(text);
      doc->regions.insert(doc->regions.end(), found.begin(), found.end());
    }
    // Starts with every known block collapsed. This is a copy, so expanding a block can change
    // collapsed without losing it from regions.
    doc->collapsed = doc->regions;
  }
  // The document joins the list last, so an error during loading leaves no half-built document to
  // be found.
  documents.push_back(doc);
  return doc;
}

std::shared_ptr<Window> Instance::WindowFor(const std::shared_ptr<Document>& doc, const std::string& viewKind) {
  // A living window is reused whatever view is asked for; viewKind is recorded only on a new
  // window.
  for (auto& w : doc->windows)
    if (auto window = w.lock()) return window;
  auto window = std::make_shared<Window>(shared_from_this(), Window::Role::Document, window::kDocument,
                                         doc->name + (doc->designer ? " [Design]" : ""));
  window->document = doc;
  window->viewKind = viewKind;
  // The instance's list owns the window, and the window owns its document, so the document's entry
  // for it is weak to avoid a cycle.
  windows.push_back(window);
  doc->windows.push_back(window);
  return window;
}

// The caller must pass a shared_ptr of its own, not a reference to an element of documents: that
// element is erased here, and doc is still used afterwards.
void Instance::CloseDocument(const std::shared_ptr<Document>& doc) {
  for (auto& w : doc->windows)
    if (auto window = w.lock()) windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
  doc->windows.clear();
  documents.erase(std::remove(documents.begin(), documents.end(), doc), documents.end());
  // Closing with unsaved edits drops them, so the item is refreshed. This waits until the document
  // is off the list, after which SourceText no longer finds the dropped text.
  if (auto item = doc->item.lock(); item && !doc->saved) RefreshCode(*item);
}

void Instance::Activate(const std::shared_ptr<Window>& window) {
  window->visible = true;
  activeWindow = window;
}

}  // namespace standins::vs
