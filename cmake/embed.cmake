# Build step: writes a file's bytes into a C++ source, so that a program carries them without
# reading anything at run time. Run as
#   cmake -DINPUT=FILE -DOUTPUT=SOURCE.cpp -DNAME=kName -DNAMESPACE=host -DHEADER=host/x.hpp
#         [-DBYTES=N] -P embed.cmake
# The source includes HEADER, which declares `extern const std::span<const uint8_t> NAME;` in
# NAMESPACE, and defines NAME there as a constexpr view of a constexpr array of the bytes. An
# INPUT ending in .gz is decompressed with gzip first; BYTES, when given, is the count the bytes
# must come to.
foreach(parameter INPUT OUTPUT NAME NAMESPACE HEADER)
  if(NOT DEFINED ${parameter})
    message(FATAL_ERROR "embed.cmake needs -D${parameter}=...")
  endif()
endforeach()
if(NOT EXISTS "${INPUT}")
  message(FATAL_ERROR "embed.cmake: ${INPUT} is missing")
endif()

set(bytes_file "${INPUT}")
if(INPUT MATCHES "\\.gz$")
  set(bytes_file "${OUTPUT}.bytes")
  execute_process(COMMAND gzip -dc "${INPUT}" OUTPUT_FILE "${bytes_file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "embed.cmake: cannot decompress ${INPUT} with gzip")
  endif()
endif()

file(READ "${bytes_file}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR count "${digits} / 2")
if(DEFINED BYTES AND NOT count EQUAL BYTES)
  message(FATAL_ERROR "embed.cmake: ${INPUT} holds ${count} bytes; ${NAME} needs ${BYTES}")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," values "${hex}")
# Lines of 16 bytes (80 columns), as the sources are kept within 100.
string(REPEAT "0x..," 16 line)  # CMake's expressions have no {16}
string(REGEX REPLACE "(${line})" "\\1\n" values "${values}")
string(REGEX REPLACE "\n$" "" values "${values}")

file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} by cmake/embed.cmake; do not edit.\n"
  "#include \"${HEADER}\"\n\n"
  "#include <array>\n\n"
  "namespace ${NAMESPACE} {\n\n"
  "namespace {\n\n"
  "constexpr std::array<uint8_t, ${count}> kBytes{{\n${values}\n}};\n\n"
  "}  // namespace\n\n"
  "constexpr std::span<const uint8_t> ${NAME}{kBytes};\n\n"
  "}  // namespace ${NAMESPACE}\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
