// The compare control filled with a comparison, for photographs: a host
// program that reads the rows `halyard-host check --format tree` writes,
// fills the real control in Wine's ATL container and answers its GetInfo
// requests from them.
//
//   control_screens.exe ROWS.tsv tree|menu READY-FILE DONE-FILE
//
// It writes READY-FILE when the picture is on screen (for "menu", with the
// host's popup menu open on a row's code side) and ends when DONE-FILE
// appears, or after 30 seconds.
#include <windows.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "win32/com/WideText.h"
#include "win32/tests/ComTestSupport.h"
#include "win32/tests/ControlHost.h"

using namespace win32;
using namespace win32::testing;

namespace {

struct Row {
  int depth = 0;
  std::string name, left, right;
  long leftBadge = -1, mark = -1, rightBadge = -1;
};

std::vector<Row> ReadRows(const std::string& path) {
  std::vector<Row> rows;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream s(line);
    std::string part;
    while (std::getline(s, part, '\t')) f.push_back(part);
    while (f.size() < 7) f.emplace_back();
    Row r;
    r.depth = std::atoi(f[0].c_str());
    r.name = f[1];
    r.left = f[2];
    r.leftBadge = std::atol(f[3].c_str());
    r.mark = std::atol(f[4].c_str());
    r.rightBadge = std::atol(f[5].c_str());
    r.right = f[6];
    rows.push_back(r);
  }
  return rows;
}

VARIANT Short(short n) {
  VARIANT v;
  V_VT(&v) = VT_I2;
  V_I2(&v) = n;
  return v;
}

bool Exists(const std::string& path) { return GetFileAttributesW(ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// The screen rectangle to photograph, as ImageMagick's -crop takes it.
std::string Geometry(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + "+" + std::to_string(r.left) +
         "+" + std::to_string(r.top);
}

// Says the picture can be taken, and of which rectangle.
void Touch(const std::string& path, const std::string& geometry) { std::ofstream(path) << geometry << "\n"; }

// Keeps the window painted until the photograph is taken.
void WaitFor(const std::string& done) {
  for (int i = 0; i < 3000 && !Exists(done); ++i) {
    ControlHost::Pump();
    Sleep(10);
  }
}

HWND VisiblePopup() {
  for (HWND w = FindWindowExW(nullptr, nullptr, MAKEINTATOM(0x8000), nullptr); w;
       w = FindWindowExW(nullptr, w, MAKEINTATOM(0x8000), nullptr))
    if (IsWindowVisible(w)) return w;
  return nullptr;
}

struct MenuPhoto {
  std::string ready, done, geometry;
};

DWORD WINAPI WatchMenu(void* p) {
  auto* photo = static_cast<MenuPhoto*>(p);
  HWND popup = nullptr;
  for (int i = 0; i < 500 && !(popup = VisiblePopup()); ++i) Sleep(10);
  Sleep(300);
  Touch(photo->ready, photo->geometry);
  for (int i = 0; i < 3000 && !Exists(photo->done); ++i) Sleep(10);
  if (popup) PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  const std::string mode = argv[2], ready = argv[3], done = argv[4];
  std::vector<Row> rows = ReadRows(argv[1]);
  OleInitialize(nullptr);
  {
    ControlHost host(760, 330);
    if (!host.Ok()) return 1;
    IDispatch* c = host.control.get();
    const wchar_t* titles[] = {L"Element", L"Model (package Shop)", L"", L"Code (project Shop)"};
    const short widths[] = {230, 240, 34, 240};
    for (short i = 0; i < 4; ++i) CallById(c, 4, {Short(i), Str(titles[i]), Short(2), Short(widths[i])});
    std::map<long, const Row*> byHandle;
    std::vector<LONG> parents;
    for (const Row& r : rows) {
      parents.resize(r.depth);
      BSTR name = SysAllocString(ToWide(r.name).c_str());
      // Folders for what holds rows, classes for the rest.
      long image = r.mark < 0 ? 0 : 1;
      CallResult added = CallById(c, 24, {Long(parents.empty() ? 0 : parents.back()), Long(image), RefStr(&name)});
      SysFreeString(name);
      LONG handle = V_I4(added.value.get());
      byHandle[handle] = &r;
      parents.push_back(handle);
    }
    for (const auto& [handle, row] : byHandle) CallById(c, 20, {Long(handle), Short(2)});  // expanded
    host.sink.answer = [&](long kind, long row, long column, VARIANT* ret) {
      auto it = byHandle.find(row);
      if (it == byHandle.end()) return S_OK;
      const Row& r = *it->second;
      VariantClear(ret);
      if (kind == 2 || kind == 4) {
        V_VT(ret) = VT_I4;
        V_I4(ret) = kind == 2 ? r.mark : column == 1 ? r.leftBadge : r.rightBadge;
      } else if (kind == 1) {
        const std::string& text = column == 1 ? r.left : r.right;
        V_VT(ret) = VT_BSTR;
        V_BSTR(ret) = SysAllocString(ToWide(text).c_str());
      } else if (kind == 5) {
        *ret = VariantArray({Str(L"Export to code"), Str(L"-"), Str(L"Import into model"),
                             VariantArray({Str(L"More"), Str(L"Ignore"), Str(L"Show code")})});
      }
      return S_OK;
    };
    // The row under the mouse: the second member of the first type.
    LONG pick = static_cast<LONG>(SendMessageW(host.tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    for (int step = 0; step < 3 && pick; ++step)
      pick = static_cast<LONG>(SendMessageW(host.tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, pick));
    if (pick) CallById(c, 22, {Long(pick)});
    host.Paint();
    ControlHost::Pump();
    if (mode == "menu" && pick) {
      MenuPhoto photo{ready, done, Geometry(host.host)};
      HANDLE watcher = CreateThread(nullptr, 0, &WatchMenu, &photo, 0, nullptr);
      POINT pt = host.CellPoint(3, reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(pick)));
      // Left of the cell's middle: the menu opens to the right of the
      // pointer and so stays inside the window the picture shows.
      pt.x -= 90;
      POINT screen = pt;
      ClientToScreen(host.tree, &screen);
      SetCursorPos(screen.x, screen.y);
      SendMessageW(host.tree, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
      SendMessageW(host.tree, WM_RBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
      WaitForSingleObject(watcher, 40000);
      CloseHandle(watcher);
    } else {
      Sleep(300);
      ControlHost::Pump();
      Touch(ready, Geometry(host.host));
      WaitFor(done);
    }
  }
  OleUninitialize();
  return 0;
}
