# The compare control's part of Quillet.ocx, included by win32/CMakeLists.txt
# after the Quillet target: its sources, the images drawn at build time, and
# its Wine tests.
target_sources(Quillet PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/quillet/CorvaneCompareTreeObject.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/quillet/QuilletPropPageObject.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/quillet/QuilletRegistry.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/quillet/TreeListWindow.cpp)
target_link_libraries(Quillet PRIVATE comctl32 gdi32)

# The built-in images, drawn here rather than taken from anywhere. The
# transparent colour is RGB(0,153,153); no antialiasing, so no pixel is
# half transparent.
set(_q "${CMAKE_CURRENT_BINARY_DIR}")
set(_bg "xc:rgb(0,153,153)")
set(_bmp -alpha off -type TrueColor)
add_custom_command(OUTPUT "${_q}/QuilletItems.bmp"
    COMMAND convert -size 80x16 ${_bg} +antialias
            -fill "#f0c850" -stroke "#8a6a10" -draw "rectangle 1,4 14,13" -draw "rectangle 1,2 6,4"
            -fill "#fff8e0" -stroke "#30408a" -draw "rectangle 18,1 29,14" -draw "line 18,5 29,5" -draw "line 18,9 29,9"
            -fill "#00d0d0" -stroke "#006060" -draw "polygon 40,1 47,8 40,15 33,8"
            -fill "#e000e0" -stroke "#600060" -draw "polygon 56,1 63,8 56,15 49,8"
            -fill "#404040" -stroke "#404040" -draw "circle 72,8 72,10"
            ${_bmp} "BMP3:${_q}/QuilletItems.bmp"
    COMMENT "Drawing the item images" VERBATIM)
add_custom_command(OUTPUT "${_q}/QuilletBadges.bmp"
    COMMAND convert -size 96x12 ${_bg} +antialias
            -fill "#2e8b3e" -draw "rectangle 4,0 43,11" -fill "#c03030" -draw "rectangle 48,0 95,11"
            -fill white -font DejaVu-Sans-Bold -pointsize 9 -gravity center
            -annotate -24+0 "NEW" -pointsize 8 -annotate +24+0 "REMOVED"
            ${_bmp} "BMP3:${_q}/QuilletBadges.bmp"
    COMMENT "Drawing the side badges" VERBATIM)
add_custom_command(OUTPUT "${_q}/QuilletMarks.bmp"
    COMMAND convert -size 80x10 ${_bg} +antialias -stroke "#404040" -fill "#404040"
            -draw "line 4,3 15,3" -draw "line 4,6 15,6"
            -stroke "#1f4e9f" -fill "#1f4e9f" -draw "rectangle 26,4 37,5" -draw "polygon 22,4 27,0 27,9 22,5"
            -stroke "#2e8b3e" -fill "#2e8b3e" -draw "rectangle 42,4 53,5" -draw "polygon 57,4 52,0 52,9 57,5"
            -stroke none -fill "#c03030" -font DejaVu-Sans-Bold -pointsize 9 -gravity center -annotate +30+0 "??"
            ${_bmp} "BMP3:${_q}/QuilletMarks.bmp"
    COMMENT "Drawing the middle marks" VERBATIM)
add_custom_command(OUTPUT "${_q}/QuilletToolbox.bmp"
    COMMAND convert -size 16x15 "xc:rgb(192,192,192)" +antialias -stroke "#30408a" -fill white
            -draw "rectangle 1,1 14,13" -draw "line 1,4 14,4" -draw "line 6,4 6,13" -stroke "#2e8b3e"
            -draw "line 8,7 12,7" -stroke "#c03030" -draw "line 8,10 12,10"
            ${_bmp} "BMP3:${_q}/QuilletToolbox.bmp"
    COMMENT "Drawing the toolbox bitmap" VERBATIM)
add_custom_command(OUTPUT "${_q}/Quillet.ico"
    COMMAND convert -size 32x32 xc:#30408a -fill white -draw "rectangle 4,4 27,27" -fill "#30408a"
            -draw "rectangle 4,9 27,10" -draw "rectangle 13,10 14,27" -fill "#2e8b3e" -draw "rectangle 17,14 24,16"
            -fill "#c03030" -draw "rectangle 17,20 24,22" -define icon:auto-resize=32,16 "${_q}/Quillet.ico"
    COMMENT "Drawing Quillet.ico" VERBATIM)
set(_quillet_images "${_q}/QuilletItems.bmp" "${_q}/QuilletBadges.bmp" "${_q}/QuilletMarks.bmp"
    "${_q}/QuilletToolbox.bmp" "${_q}/Quillet.ico")
target_sources(Quillet PRIVATE ${_quillet_images})
set_property(SOURCE quillet/Quillet.rc APPEND PROPERTY OBJECT_DEPENDS ${_quillet_images}
    "${CMAKE_SOURCE_DIR}/treelist/resources/StringTable.inc" "${CMAKE_CURRENT_SOURCE_DIR}/quillet/QuilletResources.h")

# ---------------------------------------------------------------- Wine tests
# The control in Wine's ATL container, for the tests, the screenshots and the
# benchmark.
add_library(quillet_control_host STATIC tests/ControlHost.cpp)
target_link_libraries(quillet_control_host PUBLIC halyard_win32_testsupport halyard_win32 comctl32)

halyard_test(win32_control_test LABEL win32 WINE SOURCES tests/control_test.cpp quillet/QuilletRegistry.cpp
    DEPS quillet_control_host halyard_win32_testsupport halyard_win32)
add_dependencies(win32_control_test Quillet)
set_tests_properties(win32_control_test PROPERTIES
    FIXTURES_REQUIRED win32_registered LABELS win32 TIMEOUT 300 RESOURCE_LOCK win32_registry)

# The benchmark under Wine (./x bench-wine); not part of the test run.
add_executable(control_bench tests/control_bench.cpp)
target_link_libraries(control_bench PRIVATE quillet_control_host halyard_win32_testsupport halyard_win32)
add_dependencies(control_bench Quillet)

# The photographed host program (./x screens).
add_executable(control_screens tests/control_screens.cpp)
target_link_libraries(control_screens PRIVATE quillet_control_host halyard_win32_testsupport halyard_win32)
add_dependencies(control_screens Quillet)
