// A benchmark of the compare control under Wine (not a test): the cost per
// row of inserting 1 000 and 100 000 rows, as top-level rows and as the
// children of one row, and the GetInfo requests raised per painted row.
//
//   ./x bench-wine
#include <windows.h>

#include <cstdio>
#include <set>

#include "win32/tests/ComTestSupport.h"
#include "win32/tests/ControlHost.h"

using namespace win32;
using namespace win32::testing;

namespace {

VARIANT Short(short n) {
  VARIANT v;
  V_VT(&v) = VT_I2;
  V_I2(&v) = n;
  return v;
}

VARIANT Bool(bool b) {
  VARIANT v;
  V_VT(&v) = VT_BOOL;
  V_BOOL(&v) = b ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

double Now() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

LONG Insert(IDispatch* c, LONG parent, BSTR name) {
  CallResult r = CallById(c, 24, {Long(parent), Long(1), RefStr(&name)});
  return V_VT(r.value.get()) == VT_I4 ? V_I4(r.value.get()) : 0;
}

// Seconds per row for inserting `count` rows into a fresh control.
double PerRow(int count, bool children) {
  ControlHost host(640, 320);
  if (!host.Ok()) return -1;
  IDispatch* c = host.control.get();
  const wchar_t* titles[] = {L"Element", L"Model", L"", L"Code"};
  const short widths[] = {200, 150, 30, 150};
  for (short i = 0; i < 4; ++i) CallById(c, 4, {Short(i), Str(titles[i]), Short(2), Short(widths[i])});
  CallById(c, 2, {Bool(true)}, DISPATCH_PROPERTYPUT);
  BSTR name = SysAllocString(L"Element");
  LONG parent = children ? Insert(c, 0, name) : 0;
  double start = Now();
  for (int i = 0; i < count; ++i) Insert(c, parent, name);
  double seconds = Now() - start;
  SysFreeString(name);
  CallById(c, 14, {});
  return seconds / count;
}

}  // namespace

int main() {
  OleInitialize(nullptr);
  for (bool children : {false, true}) {
    double small = PerRow(1000, children);
    double large = PerRow(100000, children);
    std::printf("insert %s: %.1f us/row at 1 000, %.1f us/row at 100 000, ratio %.2f (goal <= 1.5)\n",
                children ? "as children of one row" : "at the top level", small * 1e6, large * 1e6, large / small);
  }

  // Painting one screen of rows with a host that answers every request.
  ControlHost host(640, 480);
  IDispatch* c = host.control.get();
  const wchar_t* titles[] = {L"Element", L"Model", L"", L"Code"};
  const short widths[] = {200, 150, 30, 150};
  for (short i = 0; i < 4; ++i) CallById(c, 4, {Short(i), Str(titles[i]), Short(2), Short(widths[i])});
  BSTR name = SysAllocString(L"Element");
  for (int i = 0; i < 200; ++i) Insert(c, 0, name);
  SysFreeString(name);
  host.sink.answer = [](long kind, long, long, VARIANT* ret) {
    VariantClear(ret);
    if (kind == 1) {
      V_VT(ret) = VT_BSTR;
      V_BSTR(ret) = SysAllocString(L"text");
    } else {
      V_VT(ret) = VT_I4;
      V_I4(ret) = 0;
    }
    return S_OK;
  };
  host.sink.Clear();
  double start = Now();
  host.Paint();
  double seconds = Now() - start;
  std::set<long> rows;
  size_t requests = 0;
  for (const auto& e : host.sink.Of(3)) {
    rows.insert(e.numbers[1]);
    ++requests;
  }
  if (!rows.empty())
    std::printf("painting: %zu rows, %zu GetInfo requests, %.1f per painted row, %.2f ms per row\n", rows.size(),
                requests, static_cast<double>(requests) / rows.size(), seconds * 1e3 / rows.size());
  OleUninitialize();
  return 0;
}
