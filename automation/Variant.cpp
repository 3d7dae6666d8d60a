#include "automation/Variant.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "automation/Error.h"
#include "automation/Text.h"

namespace automation {

namespace {

// Being noreturn, these two can end a switch branch in a function that must return a value.
[[noreturn]] void TypeMismatch() { throw Error::Standard(errors::kTypeMismatch); }
[[noreturn]] void Overflow() { throw Error::Standard(errors::kOverflow); }

// The outcome of reading a text; the parsed value is written only with kNumber.
enum class Parse { kNumber, kMismatch, kOverflow };

// Reads a number the way automation converts a string: surrounding blanks
// allowed, decimal or "&H" hexadecimal; anything else is a type mismatch.
// Without raising: IsNumeric asks it of every text key.
Parse TryParseNumber(std::string_view text, double& value) {
  std::string s = Trim(text);
  if (s.empty()) return Parse::kMismatch;
  if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h')) {
    char* end = nullptr;
    errno = 0;
    const char* digits = s.c_str() + 2;
    // strtoull would itself skip blanks and accept a sign, so the first character must be a digit:
    // "&H-1" is a mismatch.
    if (!std::isxdigit(static_cast<unsigned char>(*digits))) return Parse::kMismatch;
    unsigned long long v = std::strtoull(digits, &end, 16);
    if (*end != '\0') return Parse::kMismatch;
    // Up to 4 digits are a 16-bit and up to 8 a 32-bit two's complement
    // value, as automation reads "&H" numbers; more do not fit.
    size_t count = static_cast<size_t>(end - digits);
    if (errno == ERANGE || v > 0xFFFFFFFFull) return Parse::kOverflow;
    // The count of digits written decides the width, not the value: "&HFFFF" has four and gives
    // -1, while "&H10000" has five and gives 65536.
    value = count <= 4 ? static_cast<int16_t>(static_cast<uint16_t>(v)) : static_cast<int32_t>(static_cast<uint32_t>(v));
    return Parse::kNumber;
  }
  // strtod also reads words such as "inf" and hexadecimal such as "0x10"; this filter turns them
  // away first. It also refuses a bare "&H", which is too short for the branch above.
  for (char c : s) {
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' ||
          c == 'e' || c == 'E'))
      return Parse::kMismatch;
  }
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(s.c_str(), &end);
  if (end == s.c_str() || *end != '\0') return Parse::kMismatch;
  // ERANGE is also set for results too small to represent; those are kept as strtod returns them,
  // and only an infinite result is an overflow.
  if (errno == ERANGE && std::isinf(v)) return Parse::kOverflow;
  value = v;
  return Parse::kNumber;
}

double ParseNumber(std::string_view text) {
  double value = 0;
  switch (TryParseNumber(text, value)) {
    case Parse::kNumber: return value;
    case Parse::kMismatch: TypeMismatch();
    case Parse::kOverflow: Overflow();
  }
  TypeMismatch();
}

// Round half to even, as automation does when it converts to an integer.
double BankersRound(double v) {
  double r = std::nearbyint(v);  // default rounding mode is to-nearest-even
  return r;
}

std::string FormatDouble(double d, int digits) {
  // Catches negative zero as well, which printf would write as "-0".
  if (d == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*G", digits, d);
  std::string s = buf;
  // "1E+20" is written by automation as "1E+20"; strip the leading zeros
  // of the exponent that printf adds ("1E+020" on some runtimes).
  auto e = s.find('E');
  if (e != std::string::npos) {
    std::string mant = s.substr(0, e), exp = s.substr(e + 1);
    char sign = exp[0];
    // At least two exponent digits stay: "020" becomes "20", and "05" is left alone.
    std::string digitsPart = exp.substr(1);
    while (digitsPart.size() > 2 && digitsPart[0] == '0') digitsPart.erase(0, 1);
    s = mant + "E" + sign + digitsPart;
  }
  return s;
}

}  // namespace

Variant& Array::At(int32_t index) {
  // Worked out in 64 bits, since the lowest int32_t minus a lower bound of 1 would not fit in 32.
  // With lower bound 1, index 1 gives offset 0 and index 0 gives -1, which is refused.
  int64_t offset = static_cast<int64_t>(index) - lowerBound;
  if (offset < 0 || offset >= static_cast<int64_t>(items.size()))
    throw Error::Standard(errors::kSubscriptOutOfRange);
  return items[static_cast<size_t>(offset)];
}

// The const_cast is sound because the other overload changes nothing itself, and the result is
// handed out as const again.
const Variant& Array::At(int32_t index) const { return const_cast<Array*>(this)->At(index); }

// True is stored as -1, so the integer conversions can return int_ without a case of their own for
// Booleans.
Variant::Variant(bool b) : type_(VarType::Bool), int_(b ? kTrue : kFalse) {}
Variant::Variant(int16_t i) : type_(VarType::Short), int_(i) {}
Variant::Variant(int32_t i) : type_(VarType::Long), int_(i) {}
Variant::Variant(float f) : type_(VarType::Single), double_(f) {}
Variant::Variant(double d) : type_(VarType::Double), double_(d) {}
// Without this overload a string literal would pick the bool constructor, as a pointer converts to
// bool before it converts to a class. A null pointer becomes an empty string.
Variant::Variant(const char* s) : type_(VarType::String), string_(s ? s : "") {}
Variant::Variant(std::string s) : type_(VarType::String), string_(std::move(s)) {}
Variant::Variant(std::string_view s) : type_(VarType::String), string_(s) {}
// A null reference still has type Object; that is how Nothing differs from Empty.
Variant::Variant(ObjectPtr o) : type_(VarType::Object), object_(std::move(o)) {}
Variant::Variant(Array a) : type_(VarType::Array), array_(std::make_unique<Array>(std::move(a))) {}

// The array is copied with its elements, while an object is shared: both Variants then refer to
// the same one.
Variant::Variant(const Variant& other)
    : type_(other.type_),
      int_(other.int_),
      double_(other.double_),
      string_(other.string_),
      object_(other.object_),
      array_(other.array_ ? std::make_unique<Array>(*other.array_) : nullptr) {}

Variant::Variant(Variant&& other) noexcept
    : type_(other.type_),
      int_(other.int_),
      double_(other.double_),
      string_(std::move(other.string_)),
      object_(std::move(other.object_)),
      array_(std::move(other.array_)) {
  // The source has lost its array, so it must stop calling itself one: ToArray checks only type_
  // before it dereferences array_.
  other.type_ = VarType::Empty;
}

Variant& Variant::operator=(const Variant& other) {
  if (this != &other) {
    // Copying first leaves this value untouched if the copy throws, and allows `other` to be an
    // element of this Variant's own array.
    Variant copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  // Without this test, moving a value onto itself would end with its type set to Empty.
  if (this != &other) {
    type_ = other.type_;
    int_ = other.int_;
    double_ = other.double_;
    string_ = std::move(other.string_);
    object_ = std::move(other.object_);
    array_ = std::move(other.array_);
    other.type_ = VarType::Empty;
  }
  return *this;
}

Variant::~Variant() = default;

Variant Variant::Null() {
  Variant v;
  v.type_ = VarType::Null;
  return v;
}

bool Variant::IsNumeric() const {
  switch (type_) {
    case VarType::Empty:
    case VarType::Bool:
    case VarType::Short:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double: return true;
    case VarType::String: {
      double value = 0;
      return TryParseNumber(string_, value) == Parse::kNumber;
    }
    default: return false;
  }
}

std::string Variant::ToString() const {
  switch (type_) {
    case VarType::Empty: return {};
    case VarType::Null: throw Error::Standard(errors::kInvalidUseOfNull);
    case VarType::Bool: return int_ ? "True" : "False";
    case VarType::Short:
    case VarType::Long: return std::to_string(int_);
    // Seven digits suit a float: 0.1f widened to double would show as 0.100000001490116 with
    // fifteen.
    case VarType::Single: return FormatDouble(double_, 7);
    case VarType::Double: return FormatDouble(double_, 15);
    case VarType::String: return string_;
    default: TypeMismatch();
  }
}

double Variant::ToDouble() const {
  switch (type_) {
    case VarType::Empty: return 0;
    case VarType::Null: throw Error::Standard(errors::kInvalidUseOfNull);
    case VarType::Bool:
    case VarType::Short:
    case VarType::Long: return int_;
    case VarType::Single:
    case VarType::Double: return double_;
    case VarType::String: {
      std::string t = Trim(string_);
      // The two words are tested before ParseNumber, which refuses letters of this kind as a type
      // mismatch.
      if (EqualsNoCase(t, "True")) return -1;
      if (EqualsNoCase(t, "False")) return 0;
      return ParseNumber(string_);
    }
    default: TypeMismatch();
  }
}

int32_t Variant::ToLong() const {
  switch (type_) {
    case VarType::Bool:
    case VarType::Short:
    case VarType::Long: return int_;
    default: break;
  }
  double r = BankersRound(ToDouble());
  // Written as a negated range test so that NaN, for which both comparisons are false, overflows
  // too. It must precede the cast, which is undefined for values outside the range.
  if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max()))
    Overflow();
  return static_cast<int32_t>(r);
}

int16_t Variant::ToShort() const {
  // The range is tested after rounding: 32767.5 becomes 32768 and overflows, while -32768.5
  // becomes -32768 and fits.
  double r = BankersRound(ToDouble());
  if (!(r >= std::numeric_limits<int16_t>::min() && r <= std::numeric_limits<int16_t>::max()))
    Overflow();
  return static_cast<int16_t>(r);
}

bool Variant::ToBool() const {
  switch (type_) {
    case VarType::Empty: return false;
    case VarType::Null: throw Error::Standard(errors::kInvalidUseOfNull);
    case VarType::Bool:
    case VarType::Short:
    case VarType::Long: return int_ != 0;
    case VarType::Single:
    // No rounding takes place, so 0.5 is true although ToLong would make it 0.
    case VarType::Double: return double_ != 0;
    case VarType::String: return ToDouble() != 0;
    default: TypeMismatch();
  }
}

ObjectPtr Variant::ToObject() const {
  // Only the type is tested; Nothing passes and comes back as a null pointer.
  if (type_ != VarType::Object) throw Error::Standard(errors::kObjectRequired);
  return object_;
}

const Array& Variant::ToArray() const {
  if (type_ != VarType::Array) TypeMismatch();
  return *array_;
}

Array& Variant::MutableArray() {
  if (type_ != VarType::Array) TypeMismatch();
  return *array_;
}

bool ValueEquals(const Variant& a, const Variant& b) {
  if (a.IsString() && b.IsString()) return a.RawString() == b.RawString();
  if (a.IsString() || b.IsString()) {
    // Empty is numeric, so without this line it would equal the text "0". Compared as text it
    // equals only "".
    if (a.IsEmpty() || b.IsEmpty()) return a.ToString() == b.ToString();
    // "1" equals 1 by value, while "x" against 0 falls through to comparing "x" with "0".
    if (a.IsNumeric() && b.IsNumeric()) return a.ToDouble() == b.ToDouble();
    return a.ToString() == b.ToString();
  }
  // Objects are equal when they are the same object; their contents are not looked at.
  if (a.IsObject() || b.IsObject()) return a.IsObject() && b.IsObject() && a.RawObject() == b.RawObject();
  // Null equals nothing that gets this far, not even another Null.
  if (a.IsNull() || b.IsNull()) return false;
  return a.ToDouble() == b.ToDouble();
}

}  // namespace automation
