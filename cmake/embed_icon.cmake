# Build step: writes the window icon's raw RGBA pixels (INPUT) as the C++ source OUTPUT that
# defines host::kWindowIconPixels (host/window_icon.hpp).
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR bytes "${digits} / 2")
if(NOT bytes EQUAL 16384)
  message(FATAL_ERROR "${INPUT} holds ${bytes} bytes; the 64 x 64 RGBA icon has 16384")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," values "${hex}")
# One long line: the file is only read by the compiler.
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} by cmake/embed_icon.cmake; do not edit.\n"
  "#include \"host/window_icon.hpp\"\n\n"
  "namespace host {\n\n"
  "const std::array<uint8_t, kWindowIconSize * kWindowIconSize * 4> kWindowIconPixels{{\n"
  "${values}}};\n\n"
  "}  // namespace host\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
