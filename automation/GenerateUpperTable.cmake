# Writes the simple upper-case mappings of the Basic Multilingual Plane,
# field 12 of the Unicode Character Database's UnicodeData.txt, as a C++
# table: the mapping Windows applies when it compares file names.
#
#   cmake -DINPUT=/usr/share/unicode/UnicodeData.txt -DOUTPUT=UnicodeUpper.inc -P GenerateUpperTable.cmake
if(NOT EXISTS "${INPUT}")
  message(FATAL_ERROR "Unicode data not found: ${INPUT} (Debian package unicode-data)")
endif()
# Only lines of a BMP code point with a BMP upper-case mapping. (CMake's
# regular expressions have no counted repetition.)
set(hex4 "[0-9A-F][0-9A-F][0-9A-F][0-9A-F]")
set(fields11 "")
foreach(i RANGE 1 11)
  string(APPEND fields11 "[^;]*;")
endforeach()
file(STRINGS "${INPUT}" lines REGEX "^${hex4};${fields11}${hex4};")
set(body "")
set(count 0)
foreach(line IN LISTS lines)
  string(REGEX MATCH "^(${hex4});${fields11}(${hex4});" _ "${line}")
  string(APPEND body "    {0x${CMAKE_MATCH_1}, 0x${CMAKE_MATCH_2}},\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count LESS 1000)
  message(FATAL_ERROR "only ${count} upper-case mappings in ${INPUT}")
endif()
file(WRITE "${OUTPUT}.tmp"
     "// Generated from ${INPUT} by GenerateUpperTable.cmake; do not edit.\n"
     "// Code point and its simple upper-case mapping, by code point.\n"
     "constexpr UpperPair kUpperPairs[] = {\n${body}};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
