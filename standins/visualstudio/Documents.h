// Documents: open files of a stand-in instance, their windows and their
// text model (text document, text and edit points, selection, outlining).
//
//   vs::Document* doc = vs.FindDocument(path);
//   doc->SetText("class A {}\n");           // an unsaved edit
//   doc->cancelSaves = true;                 // Save answers 2 (cancelled)
//   EXPECT_EQ(doc->Text(), "...");
//
// Lines and character offsets are 1-based; offsets count bytes of the UTF-8
// text. Edits stay in memory until Save writes the file (atomically, with
// the byte-order mark it had).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "standins/visualstudio/Builder.h"

namespace standins::vs {

class Window;
class TextDocument;

// Document: an open file. A designer document (a form opened in its
// designer) has no text document.
class Document : public Node<Document> {
 public:
  static const automation::MemberTable<Document>& Members();
  Document(std::shared_ptr<Instance> instance, std::string path, bool designer);

  const std::string& Text() const { return text_; }
  // Replaces the whole text; the document becomes unsaved.
  void SetText(std::string text);
  bool IsSaved() const { return saved; }
  // Writes the text to the file; returns the save status.
  int32_t SaveNow(const std::string& asPath = {});
  bool IsHidden(int32_t line) const;

  int32_t LineCount() const;
  // Byte offset of (line, offset), clamped to the text.
  size_t OffsetOf(int32_t line, int32_t offset) const;
  std::pair<int32_t, int32_t> PositionOf(size_t byteOffset) const;
  std::string LookupName() const override { return name; }

  std::string path;
  std::string name;
  bool designer = false;
  bool saved = true;
  bool hadBom = false;
  // Test aids: Save answers 2 without writing, or raises this error.
  bool cancelSaves = false;
  int32_t failSavesWith = 0;
  int32_t saves = 0;
  // Collapsed outlining: lines (first, last]; first stays visible.
  std::vector<std::pair<int32_t, int32_t>> collapsed;
  std::vector<std::pair<int32_t, int32_t>> regions;  // what toggling collapses again
  std::weak_ptr<ProjectItem> item;
  std::shared_ptr<TextDocument> textDocument;
  std::vector<std::weak_ptr<Window>> windows;

 private:
  void IndexLines();
  std::string text_;
  std::vector<size_t> lineStarts_;
};

// TextDocument: the text model of a document (Document.Object("TextDocument")).
class TextDocument : public Node<TextDocument> {
 public:
  static const automation::MemberTable<TextDocument>& Members();
  TextDocument(std::shared_ptr<Instance> instance, std::weak_ptr<Document> document);
  std::shared_ptr<Document> GetDocument() const;

  std::weak_ptr<Document> document;
  int32_t selectionLine = 1, selectionOffset = 1;
  int32_t anchorLine = 1, anchorOffset = 1;
};

// TextPoint and EditPoint (movable) over a document, or a bare line and
// offset (a code element's start point when its file is not open).
class TextPoint : public Node<TextPoint> {
 public:
  static const automation::MemberTable<TextPoint>& Members();
  TextPoint(std::shared_ptr<Instance> instance, std::weak_ptr<Document> document, int32_t line,
            int32_t offset, bool movable);

  std::weak_ptr<Document> document;
  std::weak_ptr<ProjectItem> item;  // code element points: the item to open on CreateEditPoint
  int32_t line;
  int32_t offset;
  bool movable;
};

// TextSelection: the caret of a text document.
class TextSelection : public Node<TextSelection> {
 public:
  static const automation::MemberTable<TextSelection>& Members();
  TextSelection(std::shared_ptr<Instance> instance, std::weak_ptr<TextDocument> textDocument);

  std::weak_ptr<TextDocument> textDocument;
};

// Window: the main window, a document window or a tool window (the task
// list).
class Window : public Node<Window> {
 public:
  enum class Role { Main, Document, TaskList };
  static const automation::MemberTable<Window>& Members();
  Window(std::shared_ptr<Instance> instance, Role role, std::string objectKind, std::string caption);

  Role role;
  std::string objectKind;
  std::string caption;
  std::string viewKind;  // for document windows
  bool visible = true;
  int32_t state = window_state::kNormal;
  std::shared_ptr<Document> document;
  ObjectPtr object;  // the task list for the task-list window
};

}  // namespace standins::vs
