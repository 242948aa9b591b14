# Writes the C++ source that holds the console fonts: each Lat15-VGA<height>.psf.gz of FONT_DIR
# decompressed (with gzip) into a byte array, and EmbeddedFont() to find them. Run as
# cmake -DFONT_DIR=... -DWORK_DIR=... -DOUTPUT=... -P embed_fonts.cmake
set(source "// Generated from the console fonts of ${FONT_DIR}; do not edit.\n")
string(APPEND source "#include \"host/web/embedded_fonts.hpp\"\n\nnamespace host::web {\n\nnamespace {\n\n")
foreach(height 8 14 16)
  set(packed "${FONT_DIR}/Lat15-VGA${height}.psf.gz")
  if(NOT EXISTS "${packed}")
    message(FATAL_ERROR "The console font ${packed} is missing: install it with "
                        "apt-get install console-setup-linux")
  endif()
  set(plain "${WORK_DIR}/Lat15-VGA${height}.psf")
  execute_process(COMMAND gzip -dc "${packed}" OUTPUT_FILE "${plain}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Cannot decompress the console font ${packed} with gzip")
  endif()
  file(READ "${plain}" bytes HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
  string(APPEND source "constexpr uint8_t kFont${height}[] = {\n${bytes}\n};\n\n")
endforeach()
string(APPEND source "}  // namespace\n\nstd::span<const uint8_t> EmbeddedFont(int height) {\n"
       "  switch (height) {\n"
       "    case 8: return kFont8;\n    case 14: return kFont14;\n    case 16: return kFont16;\n"
       "    default: return {};\n  }\n}\n\n}  // namespace host::web\n")
file(WRITE "${OUTPUT}.tmp" "${source}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
