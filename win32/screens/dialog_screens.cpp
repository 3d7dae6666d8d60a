// dialog_screens: photographs Halyard's dialogs in the states a user meets
// them, for the README and for looking at them.
//
//   dialog_screens.exe <output folder> <examples folder>
//
// Plays the host on a copy of the Shop example with a stand-in Visual
// Studio in another process, opens every dialog through the add-in made by
// its ProgID, drives it with the UI driver and writes one <name>.bmp per
// picture. Exit 0 when every picture was taken.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "standins/host/HostRepository.h"
#include "win32/com/Bridge.h"
#include "win32/com/WideText.h"
#include "win32/dialogs/DialogIds.h"
#include "win32/platform/WinPlatform.h"
#include "win32/tests/ComTestSupport.h"
#include "win32/uidriver/UiDriver.h"

namespace {

namespace fs = std::filesystem;
using namespace win32;
using namespace win32::testing;
using uidriver::Driver;

// The same identifier names the connection record and goes into the merge and build calls, so the
// record written by WriteRecord is the one for the package those calls ask about.
constexpr const wchar_t* kShopPackage = L"{3F2A9C10-5B7D-4E21-9A64-0C1D2E3F4A52}";

fs::path output;
int taken = 0;
// Photograph and Scene add to this list and carry on, so one broken dialog does not cost the
// remaining pictures. wmain returns 0 only when it is still empty.
std::vector<std::string> failures;

// Writes what the screen shows of `window` (its frame included) as a
// 24-bit bitmap file.
void Photograph(HWND window, const std::wstring& name, DWORD settleMs = 400) {
  // This only marks the window as needing paint; its own thread does the painting later. The sleep
  // gives it that time, since the pixels are copied from the screen as they stand.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
  Sleep(settleMs);
  RECT r{};
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Checked after the wait, because the dialog may have closed meanwhile. If GetWindowRect failed,
  // the zeroed rectangle gives a width and height of 0 and ends up here as well.
  if (!IsWindowVisible(window) || w <= 0 || h <= 0) {
    failures.push_back(FromWide(name) + ": the window was gone before its picture was taken");
    return;
  }
  // The source is the screen's own device context, so the frame is included, and so is anything
  // that covers the window at that moment.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  // GetDIBits requires that the bitmap is not selected into a device context, so it is taken out
  // before its pixels are read.
  SelectObject(memory, old);

  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = w;
  // A positive height makes GetDIBits deliver the rows bottom-up, the usual order in a bitmap
  // file, so the buffer can be written unchanged.
  info.biHeight = h;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  // Bitmap rows are padded to a multiple of four bytes. A width of 401 needs 1203 bytes, and (1203
  // + 3) / 4 * 4 gives 1204.
  const DWORD stride = ((static_cast<DWORD>(w) * 3 + 3) / 4) * 4;
  std::vector<char> pixels(static_cast<size_t>(stride) * static_cast<size_t>(h));
  // The bare header can be passed as a BITMAPINFO because an uncompressed 24-bit image has no
  // colour table to be filled in behind it.
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(h), pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);

  BITMAPFILEHEADER file{};
  // The letters "BM" in little-endian order, the signature of a bitmap file.
  file.bfType = 0x4D42;
  // With no colour table the pixels follow the two headers directly, at 14 + 40 = 54 bytes.
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
  std::ofstream out(output / (name + L".bmp"), std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info), sizeof info);
  out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
  if (out.good()) ++taken;
  std::printf("dialog_screens: %ls.bmp (%dx%d)\n", name.c_str(), w, h);
}

// Holds everything the scenes share: the work copy, the repository, the server process and the
// connected add-in. The constructor does not throw when the add-in or server fails to start, so
// Ready must be asked before the first call.
class Session {
 public:
  Session(const fs::path& examples) {
    work_ = win32::FreshTempFolder(L"halyard-screens-");
    std::error_code ec;
    fs::copy(examples / L"Shop2005", work_ / L"Shop2005", fs::copy_options::recursive);
    solution_ = work_ / L"Shop2005" / L"Shop.sln";
    repository_ = standins::host::HostRepository::Load(FromWide((work_ / L"Shop2005" / L"Shop.repository.xml").wstring()));
    repository_->SetLibraryVersion(785);
    repo_ = DispatchFromObject(repository_);
    record_ = ConnectionRecordPath(kShopPackage);
    // A record left by an earlier run would make the package appear linked from the start. The
    // link is made only when WriteRecord is called.
    fs::remove(record_, ec);
    // The constructor waits until the server reports ready, exits or times out, so the add-in is
    // created after that. The solution path carries its own quotes because it is appended to the
    // command line as given.
    server_ = std::make_unique<VsServer>(BuildFolder() + "\\vs_server.exe", "8.0", L"\"" + solution_.wstring() + L"\"");
    addin_ = Create(L"Halyard.TessaryVSAddin");
    if (addin_) CallByName(addin_.get(), L"Tessary_Connect", {Disp(repo_.get())});
  }
  // The add-in is disconnected while the repository it was given still exists, then released. The
  // server is stopped before the work folder is removed, because it was started on the solution in
  // there.
  ~Session() {
    if (addin_) CallByName(addin_.get(), L"Tessary_Disconnect", {});
    addin_.reset();
    server_.reset();
    repo_.reset();
    std::error_code ec;
    fs::remove(record_, ec);
    fs::remove_all(work_, ec);
  }
  bool Ready() const { return addin_ && server_ && server_->Ready(); }

  void WriteRecord() { WriteShopRecord(record_.wstring(), solution_.wstring()); }

  void Call(const wchar_t* member, std::vector<VARIANT> args) {
    // The add-in's members take the repository first, so scenes list only what follows it:
    // Call(L"Vantor_BuildProject", {guid}) sends the repository and then the guid.
    args.insert(args.begin(), Disp(repo_.get()));
    CallByName(addin_.get(), member, std::move(args));
  }

 private:
  fs::path work_, solution_, record_;
  std::shared_ptr<standins::host::HostRepository> repository_;
  ComPtr<IDispatch> repo_;
  std::unique_ptr<VsServer> server_;
  ComPtr<IDispatch> addin_;
};

// Runs one dialog's scenario: `call` makes the add-in open the dialog and `script` works it. A
// non-empty answer from RunDriven is kept under the scene's name.
void Scene(const char* what, Driver& ui, const std::function<void(Driver&)>& script, const std::function<void()>& call) {
  std::string failure = uidriver::RunDriven(ui, script, call);
  if (!failure.empty()) failures.push_back(std::string(what) + ": " + failure);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: dialog_screens <output folder> <examples folder>\n");
    return 2;
  }
  output = argv[1];
  // Comes before any picture, as an output stream does not create missing folders.
  fs::create_directories(output);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int result = 0;
  {
    Session s{fs::path(argv[2])};
    if (!s.Ready()) {
      std::fprintf(stderr, "dialog_screens: the add-in or the stand-in Visual Studio did not start\n");
      // The reason goes into the done file too, so that a starter waiting for that file also
      // learns of a failed start.
      std::ofstream(output / L"done") << "the add-in or the stand-in Visual Studio did not start";
      CoUninitialize();
      return 1;
    }
    Driver ui;

    Scene("about", ui,
          [](Driver& ui) {
            HWND d = ui.WaitForDialog(L"Vantor Dudo for Visual Studio.NET");
            Photograph(d, L"frmAbout");
            ui.Click(d, IDC_cmdOK);
          },
          [&] { s.Call(L"Tessary_MenuClick", {Str(L"MainMenu"), Str(L"-&Visual Studio"), Str(L"&About")}); });

    // The package linked already: its row carries its project.
    s.WriteRecord();
    Scene("connections", ui,
          [](Driver& ui) {
            HWND d = ui.WaitForDialog(L"Visual Studio Connections");
            ui.WaitUntil([&] { return ui.ListFind(d, IDC_ListViewVSProjects, L"Shop", 1) >= 0; }, "the projects");
            ui.WaitUntil([&] { return ui.ListFind(d, IDC_ListViewTessaryPackages, L"Shop", 2) >= 0; }, "the package");
            // Both lists were waited for above, so the row is there to be found and the picture
            // shows the two sides filled.
            ui.SelectRow(d, IDC_ListViewVSProjects, ui.ListFind(d, IDC_ListViewVSProjects, L"Shop", 1));
            Photograph(d, L"frmConnections");
            ui.Click(d, IDC_cmdClose);
          },
          [&] {
            s.Call(L"Tessary_MenuClick",
                   {Str(L"MainMenu"), Str(L"-&Visual Studio"), Str(L"View &Project Connections ...")});
          });

    Scene("merge", ui,
          [](Driver& ui) {
            // Taken before the analysis starts on the dialog's first tick.
            HWND progress = ui.WaitForDialog(L"Analysing Changes");
            // Waits 150 ms instead of the default 400, to be finished before the analysis moves
            // the dialog on.
            Photograph(progress, L"frmMergeProgress", 150);
            HWND merge = ui.WaitForDialog(L"Merge Project:", true);
            // The Run button becoming enabled is taken as the sign that the analysis has ended;
            // the lists are not touched before that.
            ui.WaitUntil([&] { return ui.IsEnabled(merge, IDC_cmdRun); }, "the analysis");
            ui.ChooseComboItem(merge, IDC_cmbSynch, 3);
            ui.CheckRow(merge, IDC_lstExport, ui.ListFind(merge, IDC_lstExport, L"Shop::Discount"), true);
            ui.CheckRow(merge, IDC_lstImport, ui.ListFind(merge, IDC_lstImport, L"Shop::PaymentService"), true);
            Photograph(merge, L"frmMergeProject");
            ui.Click(merge, IDC_cmdRun);
            HWND assign = ui.WaitForDialog(L"Assign classes to files for export", true);
            ui.CheckRow(assign, IDC_lvExport, 0, true);
            ui.WaitUntil([&] { return ui.IsEnabled(assign, IDC_cmdAssigntoFile); }, "Assign to be enabled");
            Photograph(assign, L"frmExportNewClass");
            ui.Click(assign, IDC_cmdAssigntoFile);
            // From here the dialogs are closed from the innermost outwards, and the chooser and
            // the assign dialog must be gone before the one beneath is clicked.
            HWND chooser = ui.WaitForDialog(L"Assign selected to the following file:");
            Photograph(chooser, L"frmExportNewClassFileChooser");
            ui.Click(chooser, IDC_cmdCancel);
            ui.WaitUntilGone(chooser);
            ui.Click(assign, IDC_cmdCancel);
            ui.WaitUntilGone(assign);
            ui.Click(merge, IDC_cmdCancel);
          },
          [&] {
            // Seven by-reference variants for the call to fill. They must be initialised before
            // it, and are cleared afterwards to release whatever was put into them.
            VARIANT v[7];
            for (VARIANT& x : v) VariantInit(&x);
            BSTR guid = SysAllocString(kShopPackage), language = SysAllocString(L"");
            s.Call(L"Vantor_MergeEx", {RefStr(&guid), RefVariant(&v[0]), RefVariant(&v[1]), RefVariant(&v[2]), RefVariant(&v[3]),
                                       RefVariant(&v[4]), RefVariant(&v[5]), RefVariant(&v[6]), RefStr(&language)});
            for (VARIANT& x : v) VariantClear(&x);
            SysFreeString(guid);
            SysFreeString(language);
          });

    Scene("build", ui,
          [](Driver& ui) {
            HWND d = ui.WaitForDialog(L"Build Shop");
            ui.WaitUntil([&] { return ui.IsEnabled(d, IDC_cmdRebuild) && ui.ListRowCount(d, IDC_lvErrors) > 0; },
                         "the build's errors");
            ui.SelectRow(d, IDC_lvErrors, 0);
            // Selecting the error row changes the button's caption, so the picture waits for the
            // new text.
            ui.WaitUntil([&] { return ui.Text(d, IDC_cmdView) == L"&View Error"; }, "View Error");
            Photograph(d, L"frmBuildVSProject");
            ui.Click(d, IDC_cmdClose);
          },
          [&] { s.Call(L"Vantor_BuildProject", {Str(kShopPackage)}); });

    for (const std::string& f : failures) std::fprintf(stderr, "dialog_screens: %s\n", f.c_str());
    result = failures.empty() ? 0 : 1;
  }
  // The session's block has closed, so its COM pointers are already released when the apartment
  // ends.
  CoUninitialize();
  std::printf("dialog_screens: %d pictures\n", taken);
  // Whoever started this under Wine's desktop learns here that it ended.
  std::ofstream done(output / L"done", std::ios::binary);
  // The file holds exactly "ok" on success; otherwise it holds each failure followed by a
  // semicolon.
  if (result == 0) {
    done << "ok";
  } else {
    for (const std::string& f : failures) done << f << "; ";
  }
  return result;
}
