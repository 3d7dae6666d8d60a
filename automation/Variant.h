// Variant: the automation value every late-bound call passes and returns.
//
// It holds what an automation VARIANT holds in this system: Empty, Null,
// Boolean (true is -1 across automation), 16- and 32-bit integers, single
// and double, strings (UTF-8 inside the core), object references and
// one-dimensional arrays with their lower bound. Conversions follow
// automation rules:
//
//   Variant v = 2.5;
//   v.ToLong();              // 2 (banker's rounding)
//   Variant("12").ToLong();  // 12
//   Variant("x").ToLong();   // throws Error 13 (Type mismatch)
//   Variant(true).ToString() // "True"
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace automation {

class Object;
using ObjectPtr = std::shared_ptr<Object>;

class Variant;
using Args = std::vector<Variant>;

// VarType names the kind of value a Variant holds; the numbers are the
// platform's VARTYPE values so the bridge maps them one to one.
enum class VarType : uint16_t {
  Empty = 0,
  Null = 1,
  Short = 2,    // 16-bit integer
  Long = 3,     // 32-bit integer
  Single = 4,
  Double = 5,
  String = 8,
  Object = 9,
  Bool = 11,
  Variant = 12,  // only as an array's element type
  Array = 0x2000,
};

// Array: a one-dimensional automation array. `elementType` tells the bridge
// how to marshal it (String for a string array, Variant for a variant array).
struct Array {
  int32_t lowerBound = 0;
  VarType elementType = VarType::Variant;
  std::vector<Variant> items;

  int32_t UpperBound() const;
  // Element at automation index `index`; Error 9 outside the bounds.
  Variant& At(int32_t index);
  const Variant& At(int32_t index) const;
};

class Variant {
 public:
  Variant() = default;
  Variant(bool b);
  Variant(int16_t i);
  Variant(int32_t i);
  Variant(float f);
  Variant(double d);
  Variant(const char* s);
  Variant(std::string s);
  Variant(std::string_view s);
  Variant(ObjectPtr o);
  Variant(Array a);
  template <class T>
  Variant(std::shared_ptr<T> o) : Variant(ObjectPtr(std::move(o))) {}

  Variant(const Variant& other);
  // A moved-from Variant is Empty.
  Variant(Variant&& other) noexcept;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant();

  static Variant Null();
  // A 16-bit integer, for parameters that the peer expects as such.
  static Variant Short(int16_t i) { return Variant(i); }

  VarType Type() const { return type_; }
  bool IsEmpty() const { return type_ == VarType::Empty; }
  bool IsNull() const { return type_ == VarType::Null; }
  bool IsObject() const { return type_ == VarType::Object; }
  bool IsArray() const { return type_ == VarType::Array; }
  bool IsString() const { return type_ == VarType::String; }
  bool IsNumeric() const;
  // True for an object reference that holds nothing ("Nothing").
  bool IsNothing() const { return type_ == VarType::Object && !object_; }

  // Conversions by automation rules. Each throws automation::Error with
  // number 13 (type mismatch), 6 (overflow) or 94 (Null) when the value
  // cannot be converted.
  std::string ToString() const;   // CStr
  int32_t ToLong() const;         // CLng, banker's rounding
  int16_t ToShort() const;        // CInt, banker's rounding
  double ToDouble() const;        // CDbl
  bool ToBool() const;            // CBool ("True"/"False", numbers non-zero)
  // The object reference; Error 424 when the value is not an object.
  ObjectPtr ToObject() const;
  // The array; Error 13 when the value is not an array.
  const Array& ToArray() const;
  Array& MutableArray();

  // The automation Boolean form of a truth value: -1 or 0.
  static constexpr int16_t kTrue = -1;
  static constexpr int16_t kFalse = 0;

  // Raw access without conversion, for the bridge.
  bool RawBool() const { return int_ != 0; }
  int32_t RawInt() const { return int_; }
  double RawDouble() const { return double_; }
  const std::string& RawString() const { return string_; }
  const ObjectPtr& RawObject() const { return object_; }

 private:
  VarType type_ = VarType::Empty;
  int32_t int_ = 0;         // Bool, Short, Long
  double double_ = 0;       // Single, Double
  std::string string_;
  ObjectPtr object_;
  std::unique_ptr<Array> array_;
};

// Defined here, where Variant is complete: a vector's size() needs its
// element type.
inline int32_t Array::UpperBound() const { return lowerBound + static_cast<int32_t>(items.size()) - 1; }

// Automation equality of two scalar values: numbers by value, strings
// exactly (binary compare), Empty equal to 0 and "".
bool ValueEquals(const Variant& a, const Variant& b);

}  // namespace automation
