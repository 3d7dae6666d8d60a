// The compare control in Wine's own ATL container, driven as a host drives
// it: through IDispatch by name and by identifier, with an event sink on
// its connection point, and through window messages at the coordinates of
// its header items and rows.
#include <olectl.h>

#include <gtest/gtest.h>

#include <map>

#include "win32/com/WideText.h"
#include "win32/quillet/QuilletRegistry.h"
#include "win32/tests/ComTestSupport.h"
#include "win32/tests/ControlHost.h"

namespace win32 {
namespace {

using namespace win32::testing;

// Event identifiers given to sink.Of. A kGetInfo event keeps the kind of request, the row and the
// column in numbers[0], [1] and [2]; a kMenuClick event keeps the entry's index and the side of
// the menu, with the row's path in text.
constexpr DISPID kMenuClick = 1, kLineHover = 2, kGetInfo = 3;

// StringFromGUID2 writes 38 characters with the braces and a terminator, so 40 is enough.
std::string GuidText(const GUID& guid) {
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return FromWide(text);
}

// Gives the tests a fresh control apiece. `c` is borrowed from `host` and holds no reference of
// its own, so it must not be used once `host` is reset.
class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OleInitialize(nullptr);
    host = std::make_unique<ControlHost>(640, 320);
    // A fatal failure here makes gtest skip the test body, so no test runs with `c` still null.
    // TearDown runs all the same.
    ASSERT_TRUE(host->Ok()) << std::hex << host->createResult;
    c = host->control.get();
  }
  void TearDown() override {
    // The control has to be released while OLE is still initialized, hence the reset before
    // OleUninitialize.
    host.reset();
    OleUninitialize();
  }

  CallResult Call(const wchar_t* name, std::vector<VARIANT> args = {}) { return CallByName(c, name, std::move(args)); }
  // Returns the new row's handle, or 0 when the control gives none. A refused parent is still a
  // successful call: S_OK is expected in both cases, and callers tell them apart by the 0. The
  // name goes by reference, so the string is freed here only after the call.
  LONG Insert(LONG parent, const wchar_t* name, LONG image = 1) {
    BSTR b = SysAllocString(name);
    CallResult r = Call(L"InsertCompareItem", {Long(parent), Long(image), RefStr(&b)});
    SysFreeString(b);
    EXPECT_EQ(r.hr, S_OK);
    return V_VT(r.value.get()) == VT_I4 ? V_I4(r.value.get()) : 0;
  }
  // Takes at most five widths, one for each title. An ASSERT in a helper leaves only the helper,
  // so a failed insertion is recorded but the calling test goes on.
  void Columns(std::vector<int> widths) {
    const wchar_t* titles[] = {L"Element", L"Model", L"", L"Code", L"More"};
    for (size_t i = 0; i < widths.size(); ++i)
      ASSERT_EQ(Call(L"InsertColumn", {Short(static_cast<short>(i)), Str(titles[i]), Short(2), Short(static_cast<short>(widths[i]))}).hr, S_OK);
  }
  static VARIANT Short(short n) {
    VARIANT v;
    V_VT(&v) = VT_I2;
    V_I2(&v) = n;
    return v;
  }
  static VARIANT Bool(bool b) {
    VARIANT v;
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
  }
  // Asks for a real VT_BOOL holding VARIANT_TRUE; a result of another type counts as false, even a
  // number that is not zero.
  static bool IsTrue(const CallResult& r) { return V_VT(r.value.get()) == VT_BOOL && V_BOOL(r.value.get()) == VARIANT_TRUE; }
  // The marker text keeps a result of the wrong type apart from an empty string, which several
  // tests expect.
  static std::string Text(const CallResult& r) {
    return V_VT(r.value.get()) == VT_BSTR ? FromBstr(V_BSTR(r.value.get())) : "<not a string>";
  }
  // Converts to VT_I4 first, so that counts, indexes and handles compare alike whatever integer
  // type the member returns.
  static LONG Number(const CallResult& r) {
    VARIANT v;
    VariantInit(&v);
    VariantChangeType(&v, const_cast<VARIANT*>(r.value.get()), 0, VT_I4);
    return V_I4(&v);
  }
  // A row's handle is its HTREEITEM carried in a LONG, so one value serves both the control's
  // members and the messages sent straight to the tree.
  HTREEITEM Item(LONG h) { return reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(h)); }
  // SendMessageW returns only when the message has been handled, so events raised by the click are
  // in the sink by the time this returns. `pt` is in the tree's client coordinates, and the up
  // message carries no keys because the button is no longer held.
  void Click(UINT down, UINT up, POINT pt, WPARAM keys) {
    SendMessageW(host->tree, down, keys, MAKELPARAM(pt.x, pt.y));
    SendMessageW(host->tree, up, 0, MAKELPARAM(pt.x, pt.y));
  }
  // Right-clicks at `pt` and returns the popup's entries ("" when none showed).
  std::string RightClick(POINT pt) {
    // Has to exist before the click: a menu opened while the message is handled keeps this thread
    // inside SendMessageW until the menu ends.
    MenuWatcher watcher;
    Click(WM_RBUTTONDOWN, WM_RBUTTONUP, pt, MK_RBUTTON);
    ControlHost::Pump();
    return watcher.Wait();
  }
  // Sends what a chosen popup entry sends: the identifier in the low word and 0 in the high word.
  // The entry's index is the identifier less 0x8000, so 0x8003 is entry 3.
  void Command(int command) { SendMessageW(host->window, WM_COMMAND, MAKEWPARAM(command, 0), 0); }

  std::unique_ptr<ControlHost> host;
  IDispatch* c = nullptr;
};

TEST_F(ControlTest, MembersByNameAndByIdentifierAndTheWindows) {
  struct Row {
    const wchar_t* name;
    DISPID id;
  };
  // DeletTItem and DeleteItem both resolve to 12, so a host may use either name. -552 is the
  // standard DISPID_ABOUTBOX.
  for (const Row& r : {Row{L"ImageList", 1}, Row{L"LockWindowUpdate", 2}, Row{L"Text", 3}, Row{L"InsertColumn", 4},
                       Row{L"GetListIndex", 7}, Row{L"DeletTItem", 12}, Row{L"DeleteItem", 12},
                       Row{L"GetItemCount", 15}, Row{L"InsertCompareItem", 24}, Row{L"DeleteSelectedItem", 25},
                       Row{L"AboutBox", -552}}) {
    SCOPED_TRACE(FromWide(r.name));
    EXPECT_EQ(IdOf(c, r.name), r.id);
  }
  EXPECT_EQ(IdOf(c, L"NoSuchMember"), DISPID_UNKNOWN);
  ASSERT_NE(host->header, nullptr);
  ASSERT_NE(host->tree, nullptr);
  ASSERT_NE(host->scrollBar, nullptr);
  EXPECT_TRUE(GetWindowLongW(host->container, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  EXPECT_TRUE(GetWindowLongW(host->header, GWL_STYLE) & HDS_BUTTONS);
  LONG treeStyle = GetWindowLongW(host->tree, GWL_STYLE);
  // Masks the style first, so that all four bits are required while other bits may be set or not.
  EXPECT_EQ(treeStyle & (TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS),
            TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
  // No column has been inserted yet, so there is nothing to scroll.
  EXPECT_FALSE(IsWindowVisible(host->scrollBar));

  // Properties: written by put, read back; by identifier as well.
  EXPECT_EQ(Number(CallById(c, 1, {})), 0);
  EXPECT_EQ(CallById(c, 2, {Bool(true)}, DISPATCH_PROPERTYPUT).hr, S_OK);
  EXPECT_TRUE(IsTrue(CallById(c, 2, {})));
  EXPECT_EQ(CallById(c, 2, {Bool(false)}, DISPATCH_PROPERTYPUT).hr, S_OK);
  // Wrong argument counts and unknown identifiers are the dispatch errors.
  EXPECT_EQ(CallById(c, 24, {Long(0)}).hr, DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(CallById(c, 99, {}).hr, DISP_E_MEMBERNOTFOUND);
  // Text can be read but not written: a put on a known identifier that has no put form gives the
  // same error as an unknown identifier.
  EXPECT_EQ(CallById(c, 3, {Long(1)}, DISPATCH_PROPERTYPUT).hr, DISP_E_MEMBERNOTFOUND);
}

TEST_F(ControlTest, RowsTextPartsPositionsAndDeletion) {
  Columns({200, 150, 30, 150});
  LONG a = Insert(0, L"A");
  LONG b = Insert(0, L"B");
  LONG b1 = Insert(b, L"B1");
  Insert(b, L"B2");
  LONG x = Insert(0, L"X");
  ASSERT_NE(a, 0);
  // The count takes in nested rows: A, B, B1, B2 and X.
  EXPECT_EQ(Number(Call(L"GetItemCount")), 5);
  EXPECT_EQ(Call(L"SetItemText", {Long(x), Short(3), Str(L"three")}).hr, S_OK);
  struct Part {
    short index;
    const char* text;
  };
  // Setting part 3 of a row that had only its name "X" leaves parts 1 and 2 in between as empty
  // ones. An index past the last part, or a negative one, reads as empty text and is no error.
  for (const Part& p : {Part{0, "X"}, Part{1, ""}, Part{2, ""}, Part{3, "three"}, Part{9, ""}, Part{-1, ""}}) {
    SCOPED_TRACE(p.index);
    EXPECT_EQ(Text(Call(L"GetItemText", {Long(x), Short(p.index)})), p.text);
  }
  // A text holding the separator becomes several parts.
  EXPECT_EQ(Call(L"SetItemText", {Long(a), Short(1), Str(L"left\u00B6middle")}).hr, S_OK);
  // "left" lands in part 1, where it was written, and "middle" in part 2, because the separator
  // inside the value splits the row's text when it is read back.
  EXPECT_EQ(Text(Call(L"GetItemText", {Long(a), Short(2)})), "middle");
  // Any value is a text.
  EXPECT_EQ(Call(L"SetItemText", {Long(a), Short(4), Long(42)}).hr, S_OK);
  EXPECT_EQ(Text(Call(L"GetItemTextByIndex", {Short(0), Short(4)})), "42");

  // B's children take no index here: A is 0 and B is 1, and index 3 already names no row although
  // five are counted.
  EXPECT_EQ(Number(Call(L"GetTreeItem", {Short(1)})), b);
  EXPECT_EQ(Number(Call(L"GetTreeItem", {Short(3)})), 0);
  EXPECT_EQ(Number(Call(L"GetTreeItem", {Short(-1)})), 0);
  // The low 16 bits of 1 << 30 are 0, so an index cut down to a short would wrongly find A.
  EXPECT_EQ(Number(Call(L"GetTreeItem", {Long(1 << 30)})), 0);
  EXPECT_EQ(Number(Call(L"GetListIndex", {Long(b)})), 1);
  EXPECT_EQ(Number(Call(L"GetRootItem")), a);
  // The second argument is one of the tree view's own relation codes: 1 is TVGN_NEXT, the next
  // sibling, and 4 is TVGN_CHILD, the first child.
  EXPECT_EQ(Number(Call(L"GetNextItem", {Long(a), Short(1)})), b);
  EXPECT_EQ(Number(Call(L"GetNextItem", {Long(b), Short(4)})), b1);
  EXPECT_TRUE(IsTrue(Call(L"ItemHasChildren", {Long(b)})));
  EXPECT_TRUE(IsTrue(Call(L"SelectItem", {Long(b1)})));
  EXPECT_EQ(Number(Call(L"GetSelectedItem")), b1);
  EXPECT_EQ(Text(Call(L"Text")), "B1");

  EXPECT_FALSE(IsTrue(Call(L"DeleteItemByIndex", {Short(9)})));
  // B with its two children counts one.
  EXPECT_TRUE(IsTrue(Call(L"DeletTItem", {Long(b)})));
  // The count drops by one for each delete call, not for each row that goes: 5 becomes 4 although
  // only A and X are left. It is therefore no measure of the rows in the tree after a parent has
  // been deleted.
  EXPECT_EQ(Number(Call(L"GetItemCount")), 4);
  EXPECT_EQ(Number(Call(L"GetTreeItem", {Short(1)})), x);
  EXPECT_TRUE(IsTrue(CallById(c, 13, {Short(1)})));
  EXPECT_EQ(Number(Call(L"GetItemCount")), 3);
  // Sets the count to 0 outright. Only A is left at this point while the count stands at 3, so
  // taking off the rows removed would not reach 0.
  EXPECT_TRUE(IsTrue(Call(L"DeleteAllItems")));
  EXPECT_EQ(Number(Call(L"GetItemCount")), 0);
  EXPECT_EQ(Number(Call(L"GetRootItem")), 0);
}

TEST_F(ControlTest, HandlesThatNameNoRowGiveDefinedAnswers) {
  Columns({200, 150, 30, 150});
  LONG a = Insert(0, L"A");
  // `a + 4` lies right beside a real handle, so a check that looks only at the range of the value
  // would let it through. The others are null, small, negative and the largest LONG.
  const LONG bad[] = {0, 1, 12345, -1, a + 4, 0x7FFFFFFF};
  for (LONG h : bad) {
    SCOPED_TRACE(h);
    EXPECT_EQ(Text(Call(L"GetItemText", {Long(h), Short(0)})), "");
    EXPECT_FALSE(IsTrue(Call(L"SetItemColor", {Long(h), Long(255), Long(1)})));
    EXPECT_FALSE(IsTrue(Call(L"SetItemBold", {Long(h), Bool(true), Bool(true)})));
    EXPECT_FALSE(IsTrue(Call(L"DeletTItem", {Long(h)})));
    EXPECT_EQ(Number(Call(L"GetNextItem", {Long(h), Short(1)})), 0);
    EXPECT_FALSE(IsTrue(Call(L"ItemHasChildren", {Long(h)})));
    EXPECT_FALSE(IsTrue(Call(L"Expand", {Long(h), Short(2)})));
    EXPECT_FALSE(IsTrue(Call(L"EnsureVisible", {Long(h)})));
    // Parent 0 means the top level, so that insertion would succeed and spoil the count of 1
    // expected at the end.
    if (h) {
      EXPECT_EQ(Insert(h, L"child"), 0);
    }
    // SetItemText reports no failure for a handle without a row: the call succeeds and does
    // nothing, where the members above answer false, 0 or empty text.
    EXPECT_EQ(Call(L"SetItemText", {Long(h), Short(1), Str(L"x")}).hr, S_OK);
  }
  // Here the row is real and the code is not: an unknown relation or expand code gives the same
  // answers as an unknown row.
  EXPECT_EQ(Number(Call(L"GetNextItem", {Long(a), Short(77)})), 0);
  EXPECT_FALSE(IsTrue(Call(L"Expand", {Long(a), Short(9)})));
  // The same member answers true for a real row, which shows that the false answers above come
  // from the handle.
  EXPECT_TRUE(IsTrue(Call(L"SetItemColor", {Long(a), Long(255), Long(0)})));
  EXPECT_EQ(Number(Call(L"GetItemCount")), 1);
  // A title that has no text form is an empty title, not a failure.
  SAFEARRAY* sa = SafeArrayCreateVector(VT_I4, 0, 2);
  VARIANT array;
  V_VT(&array) = VT_ARRAY | VT_I4;
  V_ARRAY(&array) = sa;
  EXPECT_EQ(Call(L"InsertColumn", {Short(4), array, Short(0), Short(50)}).hr, S_OK);
  SafeArrayDestroy(sa);
}

TEST_F(ControlTest, PaintingAsksTheHostInOrderAndTheLockStopsIt) {
  Columns({200, 150, 30, 150});
  LONG a = Insert(0, L"A");
  Insert(0, L"B");
  host->sink.answer = [](long kind, long, long column, VARIANT* ret) {
    VariantClear(ret);
    if (kind == 1) {
      V_VT(ret) = VT_BSTR;
      V_BSTR(ret) = SysAllocString(column == 1 ? L"left" : L"right");
    }
    return S_OK;
  };
  // Drops the events raised while the rows were inserted, so that what follows comes from this one
  // painting.
  host->sink.Clear();
  host->Paint();
  std::vector<ControlEvent> asked = host->sink.Of(kGetInfo);
  std::vector<ControlEvent> forA;
  for (const auto& e : asked)
    if (e.numbers[1] == a) forA.push_back(e);
  // At least seven, not exactly seven, because one painting may draw a row more than once.
  ASSERT_GE(forA.size(), 7u);
  // Pairs of request kind and column for one row. The requests number the right side differently:
  // kind 4 asks for it as 2, the second side, while kind 1 asks as 3, the column. Kind 2 comes
  // with column 0. A host has to tell the sides apart by kind, so a change of order or numbering
  // here changes what hosts are asked.
  const std::pair<long, long> order[] = {{2, 0}, {4, 1}, {1, 1}, {2, 0}, {2, 0}, {4, 2}, {1, 3}};
  for (size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(forA[i].numbers[0], order[i].first);
    EXPECT_EQ(forA[i].numbers[2], order[i].second);
  }
  // Seven requests go with each drawing of a row, so the total divides by seven however many rows
  // and repaints there were; a remainder would mean a row that was asked about only in part.
  EXPECT_EQ(asked.size() % 7, 0u);

  ASSERT_EQ(CallByName(c, L"LockWindowUpdate", {Bool(true)}, DISPATCH_PROPERTYPUT).hr, S_OK);
  host->sink.Clear();
  host->Paint();
  EXPECT_TRUE(host->sink.Of(kGetInfo).empty());
  ASSERT_EQ(CallByName(c, L"LockWindowUpdate", {Bool(false)}, DISPATCH_PROPERTYPUT).hr, S_OK);
  host->Paint();
  // The sink was empty after the locked painting, so whatever is found here was raised after the
  // lock was lifted.
  EXPECT_FALSE(host->sink.Of(kGetInfo).empty());
}

TEST_F(ControlTest, HostsThatAnswerAnythingOrFailDoNotBreakThePainting) {
  Columns({200, 150, 30, 150});
  Insert(0, L"A");
  Insert(0, L"B");
  // A local copy, since a lambda cannot capture the member `c` by value. The AddRef in the answer
  // pays for the reference that the returned VARIANT owns and gives up when it is cleared.
  IDispatch* self = c;
  // Each answer goes to all kinds of request, so one that wants a number gets text and one that
  // wants text gets an array or an object. 1e300 has a numeric type but overflows a long, so its
  // conversion fails. The test has no expectation inside the loop: it passes if the control
  // survives and still counts two rows.
  std::function<void(VARIANT*)> answers[] = {
      [](VARIANT* r) { V_VT(r) = VT_BSTR; V_BSTR(r) = SysAllocString(L"not a number"); },
      [](VARIANT* r) { *r = VariantArray({Str(L"a"), Str(L"b")}); },
      [self](VARIANT* r) { V_VT(r) = VT_DISPATCH; V_DISPATCH(r) = self; self->AddRef(); },
      [](VARIANT* r) { V_VT(r) = VT_NULL; },
      [](VARIANT* r) { V_VT(r) = VT_R8; V_R8(r) = 1e300; },
      [](VARIANT* r) { V_VT(r) = VT_I4; V_I4(r) = 77; },
      [](VARIANT* r) { V_VT(r) = VT_DATE; V_DATE(r) = 2.5; },
  };
  for (size_t i = 0; i < std::size(answers); ++i) {
    SCOPED_TRACE(i);
    host->sink.answer = [&](long, long, long, VARIANT* ret) {
      VariantClear(ret);
      answers[i](ret);
      return S_OK;
    };
    host->Paint();
  }
  host->sink.answer = [](long, long, long, VARIANT*) { return E_FAIL; };
  host->Paint();
  // Still answering.
  EXPECT_EQ(Number(Call(L"GetItemCount")), 2);
}

TEST_F(ControlTest, ClicksInTheMiddleCellAndOnTheExpandButton) {
  Columns({200, 150, 30, 150});
  LONG a = Insert(0, L"A");
  Insert(a, L"A1");
  host->sink.Clear();
  Click(WM_LBUTTONDOWN, WM_LBUTTONUP, host->CellPoint(2, Item(a)), MK_LBUTTON);
  std::vector<ControlEvent> clicks;
  // Selecting the row can also repaint it and raise requests of other kinds, so only kind 3, the
  // click in the middle cell, is counted.
  for (const auto& e : host->sink.Of(kGetInfo))
    if (e.numbers[0] == 3) clicks.push_back(e);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].numbers[1], a);
  EXPECT_EQ(clicks[0].numbers[2], 0);
  EXPECT_EQ(Number(Call(L"GetSelectedItem")), a);
  EXPECT_EQ(host->sink.Of(-600).size(), 1u);  // Click
  EXPECT_EQ(host->sink.Of(-605).size(), 1u);  // MouseDown

  // A click on a side cell is no middle click.
  host->sink.Clear();
  Click(WM_LBUTTONDOWN, WM_LBUTTONUP, host->CellPoint(1, Item(a)), MK_LBUTTON);
  for (const auto& e : host->sink.Of(kGetInfo)) EXPECT_NE(e.numbers[0], 3);
}

// {"level", {"level", ... {"leaf"}}}, `depth` arrays deep, built in place:
// copying an element copies all that is nested in it.
VARIANT Nested(int depth) {
  VARIANT v = VariantArray({Str(L"leaf")});
  // Builds from the inside out: Nested(0) is {"leaf"}, and Nested(2) wraps it twice into {"level",
  // {"level", {"leaf"}}}.
  for (int i = 0; i < depth; ++i) {
    SAFEARRAY* sa = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    VARIANT* data = nullptr;
    SafeArrayAccessData(sa, reinterpret_cast<void**>(&data));
    data[0] = Str(L"level");
    // A plain assignment hands the inner array to the new one without VariantCopy. `v` is then
    // overwritten with the outer array, so the inner one keeps a single owner.
    data[1] = v;
    SafeArrayUnaccessData(sa);
    V_VT(&v) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&v) = sa;
  }
  return v;
}

// The x of `row`'s expand button in the tree's own coordinates.
int ButtonX(HWND tree, HTREEITEM row, int y) {
  // Tries the first 200 pixels at height `y` and returns the leftmost one on the button, or -1 if
  // there is none, as for a row without children. Both the row and the flag must match, since the
  // hit test reports whatever row lies at that height.
  for (int x = 0; x < 200; ++x) {
    TVHITTESTINFO hit{};
    hit.pt = {x, y};
    if (reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))) == row &&
        (hit.flags & TVHT_ONITEMBUTTON))
      return x;
  }
  return -1;
}

TEST_F(ControlTest, TheScrollBarComesWithWideColumnsAndTheButtonStillToggles) {
  Columns({300, 200, 30, 200});
  LONG a = Insert(0, L"A");
  Insert(a, L"A1");
  // The columns add up to 300 + 200 + 30 + 200 = 730 pixels, more than the 640 the host is wide.
  // The other tests' 530 fit.
  EXPECT_TRUE(IsWindowVisible(host->scrollBar));
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE;
  GetScrollInfo(host->scrollBar, SB_CTL, &info);
  RECT client;
  GetClientRect(host->tree, &client);
  // The range is the part of the columns that does not fit, so the largest position brings the
  // last column's right edge to the tree's right edge.
  EXPECT_EQ(info.nMax, 730 - client.right);

  for (int i = 0; i < 5; ++i)
    SendMessageW(host->container, WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), reinterpret_cast<LPARAM>(host->scrollBar));
  int offset = GetScrollPos(host->scrollBar, SB_CTL);
  // Five line steps of 6 pixels.
  EXPECT_EQ(offset, 30);
  RECT headerRect;
  GetWindowRect(host->header, &headerRect);
  POINT origin{0, 0};
  ClientToScreen(host->container, &origin);
  // The header follows the scrolling by moving its whole window to the left of the container's
  // edge.
  EXPECT_EQ(headerRect.left - origin.x, -30);

  RECT row = host->RowRect(Item(a));
  int y = (row.top + row.bottom) / 2;
  int x = ButtonX(host->tree, Item(a), y);
  ASSERT_GE(x, 0);
  // Where the button shows, the view being scrolled by `offset`.
  POINT shown{x - offset, y};
  Click(WM_LBUTTONDOWN, WM_LBUTTONUP, shown, MK_LBUTTON);
  EXPECT_TRUE(SendMessageW(host->tree, TVM_GETITEMSTATE, a, TVIS_EXPANDED) & TVIS_EXPANDED);
  Click(WM_LBUTTONDOWN, WM_LBUTTONUP, shown, MK_LBUTTON);
  EXPECT_FALSE(SendMessageW(host->tree, TVM_GETITEMSTATE, a, TVIS_EXPANDED) & TVIS_EXPANDED);

  // Narrowed below the tree's width, the bar goes and the offset with it.
  HDITEMW item{};
  item.mask = HDI_WIDTH;
  // The widths are set on the header itself, as dragging a divider would, so the control has to
  // notice the change without one of its own members being called. The four columns then take 160
  // pixels.
  for (int i = 0; i < 4; ++i) {
    item.cxy = 40;
    SendMessageW(host->header, HDM_SETITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
  EXPECT_FALSE(IsWindowVisible(host->scrollBar));
  GetWindowRect(host->header, &headerRect);
  EXPECT_EQ(headerRect.left, origin.x);
}

TEST_F(ControlTest, RightClicksTheHostsMenuTheContainersMenuAndTheCommands) {
  Columns({200, 150, 30, 150});
  LONG a = Insert(0, L"A");
  LONG b = Insert(a, L"B");
  LONG cRow = Insert(b, L"C");
  // C gets a place on the screen to click at only when both rows above it are open.
  SendMessageW(host->tree, TVM_EXPAND, TVE_EXPAND, a);
  SendMessageW(host->tree, TVM_EXPAND, TVE_EXPAND, b);
  host->sink.answer = [](long kind, long, long, VARIANT* ret) {
    if (kind == 5) {
      VariantClear(ret);
      *ret = VariantArray({Str(L"Export"), Str(L"-"), Str(L"Import")});
    }
    return S_OK;
  };
  host->sink.Clear();
  // An identifier is 0x8000, which is 32768, plus the entry's place counted from 1. The separator
  // takes a place too: Export is 1, the separator 2 and Import 3, hence 32771.
  EXPECT_EQ(RightClick(host->CellPoint(3, Item(cRow))), "Export=32769 - Import=32771");
  std::vector<ControlEvent> menus;
  for (const auto& e : host->sink.Of(kGetInfo))
    if (e.numbers[0] == 5) menus.push_back(e);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].numbers[1], cRow);
  // A menu request gives the side, not the column: the click in column 3 is reported as side 2.
  EXPECT_EQ(menus[0].numbers[2], 2);
  EXPECT_EQ(Number(Call(L"GetSelectedItem")), cRow);

  // Choosing Import: index 3, the side of the menu, the row's path.
  host->sink.Clear();
  Command(0x8003);
  auto clicks = host->sink.Of(kMenuClick);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].numbers, (std::vector<long>{3, 2}));
  EXPECT_EQ(clicks[0].text, "A.B.C");
  // The mark is gone: a second command reports no side.
  host->sink.Clear();
  Command(0x8001);
  ASSERT_EQ(host->sink.Of(kMenuClick).size(), 1u);
  EXPECT_EQ(host->sink.Of(kMenuClick)[0].numbers, (std::vector<long>{1, 0}));
  // Outside the range nothing is raised.
  host->sink.Clear();
  // 0x80C9 is 0x8000 + 201, one past the last of 200 entries, and 0x7FFF lies just below the
  // range.
  Command(0x80C9);
  Command(0x7FFF);
  EXPECT_TRUE(host->sink.Of(kMenuClick).empty());

  // Column 2 and column 0 lead to the container's menu, without asking the host.
  for (int column : {2, 0}) {
    SCOPED_TRACE(column);
    host->sink.Clear();
    EXPECT_EQ(RightClick(host->CellPoint(column, Item(b))), "&Ignore...=32769 - P&roperties...=32771");
    for (const auto& e : host->sink.Of(kGetInfo)) EXPECT_NE(e.numbers[0], 5);
  }
  // So does the keyboard's context-menu key.
  {
    MenuWatcher watcher;
    // Coordinates of -1, -1 are how Windows marks a context menu asked for by keyboard, with no
    // pointer position.
    SendMessageW(host->tree, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(host->tree), MAKELPARAM(-1, -1));
    EXPECT_EQ(watcher.Wait(), "&Ignore...=32769 - P&roperties...=32771");
  }

  // An answer that is no array shows no menu and sets no mark.
  host->sink.answer = [](long, long, long, VARIANT* ret) {
    VariantClear(ret);
    V_VT(ret) = VT_BSTR;
    V_BSTR(ret) = SysAllocString(L"Export");
    return S_OK;
  };
  EXPECT_EQ(RightClick(host->CellPoint(1, Item(a))), "");
  host->sink.Clear();
  Command(0x8001);
  EXPECT_EQ(host->sink.Of(kMenuClick)[0].numbers, (std::vector<long>{1, 0}));
}

TEST_F(ControlTest, BigAndDeepMenuAnswers) {
  Columns({200, 150, 30, 150});
  LONG a = Insert(0, L"A");
  // 10 000 entries: those beyond the command range are left out.
  host->sink.answer = [](long kind, long, long, VARIANT* ret) {
    if (kind != 5) return S_OK;
    std::vector<VARIANT> items;
    for (int i = 0; i < 10000; ++i) items.push_back(Str(std::to_wstring(i).c_str()));
    VariantClear(ret);
    *ret = VariantArray(std::move(items));
    return S_OK;
  };
  std::string entries = RightClick(host->CellPoint(1, Item(a)));
  // The watcher writes one '=' for an entry that has an identifier, so this counts the entries
  // kept.
  EXPECT_EQ(std::count(entries.begin(), entries.end(), '='), 200);
  // The texts count from 0 and the places from 1, so "199" is entry 200 and gets 32768 + 200, the
  // last identifier in the range.
  EXPECT_NE(entries.find("199=32968"), std::string::npos);

  // Nested 10 000 deep: one submenu level is read.
  host->sink.answer = [](long kind, long, long, VARIANT* ret) {
    if (kind != 5) return S_OK;
    VariantClear(ret);
    *ret = Nested(10000);
    return S_OK;
  };
  // The outer array gives the entry "level" and, from its nested array, a submenu named by that
  // array's first element. What the submenu itself nests is left out, so it shows as empty.
  EXPECT_EQ(RightClick(host->CellPoint(1, Item(a))), "level=32769 level[]");
  // A raising host shows nothing.
  host->sink.answer = [](long, long, long, VARIANT*) { return E_FAIL; };
  EXPECT_EQ(RightClick(host->CellPoint(3, Item(a))), "");
}

TEST_F(ControlTest, HoverReportsEachNewTextOnce) {
  Columns({200, 150, 30, 150});
  LONG a = Insert(0, L"A");
  LONG b = Insert(0, L"B");
  LONG d = Insert(0, L"D");
  // Part 4 lies one past the four columns; it is the text that hovering over any cell of the row
  // reports.
  Call(L"SetItemText", {Long(a), Short(4), Str(L"class A")});
  Call(L"SetItemText", {Long(b), Short(4), Str(L"class A")});
  Call(L"SetItemText", {Long(d), Short(4), Str(L"class D")});
  auto move = [&](LONG row) {
    POINT pt = host->CellPoint(1, Item(row));
    SendMessageW(host->tree, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
  };
  host->sink.Clear();
  move(a);
  move(a);
  move(b);
  move(a);
  move(d);
  move(a);
  std::vector<std::string> texts;
  for (const auto& e : host->sink.Of(kLineHover)) texts.push_back(e.text);
  // The text is compared with the last one reported, not the row with the last row. Moving from A
  // to B raises nothing because both say "class A"; after "class D", going back to A reports
  // "class A" again.
  EXPECT_EQ(texts, (std::vector<std::string>{"class A", "class D", "class A"}));
}

TEST_F(ControlTest, PersistenceKeepsVersionAndExtentOnly) {
  auto persist = host->control.query<IPersistStreamInit>(IID_IPersistStreamInit);
  auto object = host->control.query<IOleObject>(IID_IOleObject);
  ASSERT_TRUE(persist && object);
  SIZEL extent{7000, 3000};
  ASSERT_EQ(object->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
  EXPECT_EQ(persist->IsDirty(), S_OK);
  ComPtr<IStream> stream;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
  ASSERT_EQ(persist->Save(stream.get(), TRUE), S_OK);
  // Saving with the clear flag set resets the dirty state that SetExtent caused.
  EXPECT_EQ(persist->IsDirty(), S_FALSE);
  STATSTG stat{};
  stream->Stat(&stat, STATFLAG_NONAME);
  // Four bytes of version and two extents of four bytes each; rows and columns are not stored.
  EXPECT_EQ(stat.cbSize.QuadPart, 12u);
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  DWORD version = 0;
  stream->Read(&version, 4, nullptr);
  EXPECT_EQ(version, 0x10000u);

  HRESULT hr;
  ComPtr<IDispatch> other = Create(L"CorvaneCompareLib.QuilletCtrl.1", &hr);
  ASSERT_TRUE(other);
  auto otherPersist = other.query<IPersistStreamInit>(IID_IPersistStreamInit);
  auto otherObject = other.query<IOleObject>(IID_IOleObject);
  // Reading the version moved the position to 4, and Load reads from where the stream stands.
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  ASSERT_EQ(otherPersist->Load(stream.get()), S_OK);
  SIZEL loaded{};
  otherObject->GetExtent(DVASPECT_CONTENT, &loaded);
  EXPECT_EQ(loaded.cx, 7000);
  EXPECT_EQ(loaded.cy, 3000);
  // A stream cut short is refused and changes nothing.
  ComPtr<IStream> shortStream;
  CreateStreamOnHGlobal(nullptr, TRUE, shortStream.put());
  shortStream->Write(&version, 4, nullptr);
  shortStream->Seek(zero, STREAM_SEEK_SET, nullptr);
  // Only the 4 bytes of the version are there, and the 8 bytes of the extent are missing.
  EXPECT_NE(otherPersist->Load(shortStream.get()), S_OK);

  DWORD status = 0;
  object->GetMiscStatus(DVASPECT_CONTENT, &status);
  // The same value as the text "131473" that the registration test expects under MiscStatus\1; the
  // two have to change together.
  EXPECT_EQ(status, 0x20191u);
  auto info = host->control.query<IProvideClassInfo2>(IID_IProvideClassInfo2);
  ASSERT_TRUE(info);
  GUID source{};
  EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
  EXPECT_EQ(GuidText(source), "{77081577-CE2C-4AE6-B2CA-F9540A7ED0B0}");
  auto pages = host->control.query<ISpecifyPropertyPages>(IID_ISpecifyPropertyPages);
  CAUUID list{};
  ASSERT_EQ(pages->GetPages(&list), S_OK);
  ASSERT_EQ(list.cElems, 1u);
  EXPECT_EQ(GuidText(list.pElems[0]), "{4EC37A75-7508-4B03-9A94-33D5C8A5A926}");
  CoTaskMemFree(list.pElems);
}

// DialogWatcher: from another thread, waits for the next dialog this
// process shows, reads its caption and the texts of every window in it,
// and cancels it.
class DialogWatcher {
 public:
  // Starts before the caller opens the dialog, because a modal dialog keeps the opening thread
  // busy until it closes. Both members have their initial values before this body runs, so the
  // thread finds them ready.
  DialogWatcher() { thread_ = CreateThread(nullptr, 0, &DialogWatcher::Run, this, 0, nullptr); }
  // Waits for the thread, which still writes to this object's texts.
  ~DialogWatcher() { Wait(); }
  // The text may be read only after the thread has ended. Further calls find no thread and return
  // the same text. The 15 seconds exceed the roughly 5 that Run spends looking for a dialog.
  std::string Wait() {
    if (thread_) {
      WaitForSingleObject(thread_, 15000);
      CloseHandle(thread_);
      thread_ = nullptr;
    }
    return texts_;
  }

 private:
  // Adds '|' before each text that is not empty, so a search for "|Columns" matches only where a
  // window's text begins. EnumChildWindows also visits nested windows, which brings in the
  // controls of a page inside the dialog.
  static BOOL CALLBACK Child(HWND w, LPARAM p) {
    wchar_t text[256] = {};
    GetWindowTextW(w, text, 255);
    if (text[0]) reinterpret_cast<DialogWatcher*>(p)->texts_ += "|" + FromWide(text);
    return TRUE;
  }
  // Takes the first visible window of this process with the system's dialog class, #32770, and
  // returns FALSE to end the enumeration there.
  static BOOL CALLBACK Top(HWND w, LPARAM p) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    wchar_t cls[64] = {};
    GetClassNameW(w, cls, 63);
    if (pid == GetCurrentProcessId() && IsWindowVisible(w) && lstrcmpW(cls, L"#32770") == 0) {
      *reinterpret_cast<HWND*>(p) = w;
      return FALSE;
    }
    return TRUE;
  }
  static DWORD WINAPI Run(void* p) {
    auto* self = static_cast<DialogWatcher*>(p);
    // Looks 500 times, 10 ms apart. If no dialog shows, the texts stay empty and the caller's
    // expectations fail instead of hanging on this thread.
    for (int i = 0; i < 500; ++i) {
      HWND dialog = nullptr;
      EnumWindows(&Top, reinterpret_cast<LPARAM>(&dialog));
      if (dialog) {
        // A dialog can be visible before its contents are complete, so its windows get a moment
        // before they are read.
        Sleep(200);
        wchar_t caption[256] = {};
        GetWindowTextW(dialog, caption, 255);
        self->texts_ = FromWide(caption);
        EnumChildWindows(dialog, &Child, reinterpret_cast<LPARAM>(self));
        // Posted, so that the dialog's own message loop handles it and ends. Without it the call
        // that opened the dialog would not return.
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return 0;
      }
      Sleep(10);
    }
    return 0;
  }
  HANDLE thread_ = nullptr;
  std::string texts_;
};

TEST_F(ControlTest, ThePropertiesVerbOpensThePageAndTheAboutBoxShows) {
  auto object = host->control.query<IOleObject>(IID_IOleObject);
  ASSERT_TRUE(object);
  {
    DialogWatcher watcher;
    EXPECT_EQ(object->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, host->host, nullptr), S_OK);
    std::string texts = watcher.Wait();
    for (const char* text : {"Columns", "Move Up", "Move Down"}) {
      SCOPED_TRACE(text);
      EXPECT_NE(texts.find(std::string("|") + text), std::string::npos) << texts;
    }
  }
  {
    DialogWatcher watcher;
    EXPECT_EQ(CallById(c, -552, {}).hr, S_OK);
    std::string texts = watcher.Wait();
    // A search from position 0 that must give 0 is a test for the beginning: the caption comes
    // first, before the texts of the child windows.
    EXPECT_EQ(texts.rfind("About Quillet Control|", 0), 0u) << texts;
    EXPECT_NE(texts.find("|Quillet Control, Version 1.0|OK"), std::string::npos) << texts;
  }
}

// Stands outside the fixture because it creates and destroys whole controls itself and compares
// the counts between them.
TEST(ControlResources, NoDrawingObjectOutlivesTheRowsOrTheControl) {
  OleInitialize(nullptr);
  auto gdi = [] { return CountGuiObjects().gdi; };
  // One full life of a control: columns, 200 rows, a painting, deletion of the rows and
  // destruction. It hands back the tree's window handle so that the caller can check that the
  // window is gone.
  auto round = [](HWND* tree) {
    auto host = std::make_unique<ControlHost>(640, 320);
    if (!host->Ok()) return false;
    IDispatch* c = host->control.get();
    for (short i = 0; i < 4; ++i)
      CallByName(c, L"InsertColumn", {Long(i), Str(L"column"), Long(2), Long(120)});
    host->sink.answer = [](long kind, long, long, VARIANT* ret) {
      VariantClear(ret);
      if (kind == 5) *ret = VariantArray({Str(L"Export")});
      return S_OK;
    };
    for (int i = 0; i < 200; ++i) {
      BSTR b = SysAllocString(L"row");
      CallByName(c, L"InsertCompareItem", {Long(0), Long(1), RefStr(&b)});
      SysFreeString(b);
    }
    host->Paint();
    CallByName(c, L"DeleteAllItems", {});
    *tree = host->tree;
    host.reset();
    return true;
  };
  HWND tree = nullptr;
  // The first control loads what every later one shares (fonts, classes).
  ASSERT_TRUE(round(&tree));
  // Taken after the first round, so objects that are loaded once and then shared do not count as
  // growth.
  const long before = gdi();
  ASSERT_TRUE(round(&tree));
  ASSERT_TRUE(round(&tree));
  EXPECT_FALSE(IsWindow(tree));
  // Without a usable count the comparison below would say nothing. GTEST_SKIP returns from the
  // test, so OLE is closed first.
  if (before <= 0) {
    OleUninitialize();
    GTEST_SKIP() << "this system does not count drawing objects";
  }
  EXPECT_LE(gdi(), before);
  OleUninitialize();
}

// A property bag as a form designer keeps one: names to values.
class Bag final : public IPropertyBag {
 public:
  std::map<std::wstring, LONG> values;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPropertyBag)) {
      *ppv = static_cast<IPropertyBag*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed numbers, because the bag lives on the test's stack and its reference count does not
  // decide its lifetime.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE Read(LPCOLESTR name, VARIANT* v, IErrorLog*) override {
    auto it = values.find(name);
    // The reply a property bag gives for a name it does not hold.
    if (it == values.end()) return E_INVALIDARG;
    V_VT(v) = VT_I4;
    V_I4(v) = it->second;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(LPCOLESTR name, VARIANT* v) override {
    // Converts a copy, so the caller's value stays as it was and numbers of any integer type are
    // stored as LONG. A value with no such form is refused.
    VARIANT copy;
    VariantInit(&copy);
    if (FAILED(VariantChangeType(&copy, v, 0, VT_I4))) return E_INVALIDARG;
    values[name] = V_I4(&copy);
    return S_OK;
  }
};

TEST_F(ControlTest, APropertyBagKeepsVersionAndExtent) {
  auto bagged = host->control.query<IPersistPropertyBag>(IID_IPersistPropertyBag);
  auto object = host->control.query<IOleObject>(IID_IOleObject);
  ASSERT_TRUE(bagged && object);
  SIZEL extent{6000, 2000};
  object->SetExtent(DVASPECT_CONTENT, &extent);
  Bag bag;
  ASSERT_EQ(bagged->Save(&bag, TRUE, TRUE), S_OK);
  // Comparing the whole map also shows that nothing beyond these three values is written.
  EXPECT_EQ(bag.values, (std::map<std::wstring, LONG>{{L"_ExtentX", 6000}, {L"_ExtentY", 2000}, {L"_Version", 0x10000}}));
  // Changes one value only, so the extent read back must come from the bag and not from what the
  // control held before.
  bag.values[L"_ExtentX"] = 4000;
  ASSERT_EQ(bagged->Load(&bag, nullptr), S_OK);
  SIZEL loaded{};
  object->GetExtent(DVASPECT_CONTENT, &loaded);
  EXPECT_EQ(loaded.cx, 4000);
  // Another major version is not this control's.
  bag.values[L"_Version"] = 0x20000;
  EXPECT_NE(bagged->Load(&bag, nullptr), S_OK);
}

TEST_F(ControlTest, RowCountsBeyondSixteenBitsAreAnOverflowNotAWrappedNumber) {
  Columns({200});
  // Keeps the control from painting during tens of thousands of insertions.
  CallByName(c, L"LockWindowUpdate", {Bool(true)}, DISPATCH_PROPERTYPUT);
  for (int i = 0; i < 32767; ++i) Insert(0, L"r");
  // 32767 is the largest count a signed 16-bit number can hold.
  EXPECT_EQ(Number(Call(L"GetItemCount")), 32767);
  LONG last = Insert(0, L"last");
  CallResult count = Call(L"GetItemCount");
  EXPECT_EQ(count.hr, DISP_E_EXCEPTION);
  // The standard control error CTL_E_OVERFLOW: number 6 in the control facility. The insertion
  // itself succeeded; only reading the count fails.
  EXPECT_EQ(static_cast<uint32_t>(count.scode), 0x800A0006u);
  // Indexes start at 0, so the 32768th row has index 32767, which still fits although the count
  // does not. The next row, with index 32768, is the first whose index overflows.
  EXPECT_EQ(Number(Call(L"GetListIndex", {Long(last)})), 32767);
  LONG after = Insert(0, L"after");
  EXPECT_EQ(Call(L"GetListIndex", {Long(after)}).hr, DISP_E_EXCEPTION);
  // An index beyond 16 bits still reaches its row.
  EXPECT_EQ(Number(Call(L"GetTreeItem", {Long(32767)})), last);
  EXPECT_EQ(Text(Call(L"GetItemTextByIndex", {Long(32767), Short(0)})), "last");
  EXPECT_TRUE(IsTrue(Call(L"DeleteAllItems")));
  EXPECT_EQ(Number(Call(L"GetItemCount")), 0);
}

}  // namespace
}  // namespace win32

namespace win32 {
namespace {

using namespace win32::testing;

TEST(Registration, WritesEveryValueOfTheTableAndTheTypeLibrary) {
  const std::wstring module = ClassesValue(L"CLSID\\{9E9FB145-8829-4626-8715-A9002648CC5A}\\InprocServer32", nullptr);
  // "Quillet.ocx" has 11 characters; a shorter path would make the start of the substring below
  // wrap round.
  ASSERT_GE(module.size(), 11u);
  EXPECT_EQ(_wcsicmp(module.substr(module.size() - 11).c_str(), L"Quillet.ocx"), 0);
  for (size_t i = 0; i < kQuilletRegistryCount; ++i) {
    const RegistryValue& v = kQuilletRegistry[i];
    // A null name stands for the key's default value.
    SCOPED_TRACE(FromWide(v.key) + " " + (v.name ? FromWide(v.name) : std::string("(default)")));
    ASSERT_TRUE(ClassesKeyExists(v.key));
    // The module path read above goes into the expected text, so the table can be checked wherever
    // the control is installed.
    EXPECT_EQ(FromWide(ClassesValue(v.key, v.name)), FromWide(RegistryText(v, module)));
  }
  EXPECT_EQ(ClassesValue(L"CLSID\\{9E9FB145-8829-4626-8715-A9002648CC5A}", nullptr), L"Quillet Control");
  EXPECT_EQ(ClassesValue(L"CLSID\\{9E9FB145-8829-4626-8715-A9002648CC5A}\\MiscStatus\\1", nullptr), L"131473");
  EXPECT_EQ(ClassesValue(L"CorvaneCompareLib.QuilletPropPage.1", nullptr), L"Quillet Property Page");
  for (const wchar_t* key : {L"TypeLib\\{DA1E7A6D-4C12-409A-8E6F-018BF6409897}\\1.0",
                             L"Interface\\{08F23B0B-A0AF-4A72-B5E4-A9AF822BA1B7}",
                             L"Interface\\{77081577-CE2C-4AE6-B2CA-F9540A7ED0B0}"}) {
    SCOPED_TRACE(FromWide(key));
    EXPECT_TRUE(ClassesKeyExists(key));
  }
  // The property page is creatable and names its caption.
  OleInitialize(nullptr);
  {
    // The inner scope releases the page before OleUninitialize.
    ComPtr<IPropertyPage> page;
    // The same class that the control's GetPages names, so a host following that list reaches this
    // page.
    const CLSID pageClass = {0x4EC37A75, 0x7508, 0x4B03, {0x9A, 0x94, 0x33, 0xD5, 0xC8, 0xA5, 0xA9, 0x26}};
    ASSERT_EQ(CoCreateInstance(pageClass, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, page.put_void()), S_OK);
    PROPPAGEINFO info{};
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_EQ(FromWide(info.pszTitle), "General");
    EXPECT_GT(info.size.cx, 0);
    CoTaskMemFree(info.pszTitle);
  }
  OleUninitialize();
}

}  // namespace
}  // namespace win32
