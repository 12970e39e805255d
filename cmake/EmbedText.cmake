# Turns a file into a C++ source that holds it as bytes, so the program
# carries the text and reads nothing from disk at run time.
#   cmake -DINPUT=... -DOUTPUT=... -DHEADER=... -DSYMBOL=... [-DCRLF=ON] -P EmbedText.cmake
# HEADER declares SYMBOL as a function returning std::string_view.
# With CRLF=ON the file's lines are joined by CR LF and the final line break
# is dropped: the embedded text is "the lines joined by CR LF".
if(CRLF)
  file(READ "${INPUT}" content)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REGEX REPLACE "\n+$" "" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE "${OUTPUT}.txt" "${content}")
  file(READ "${OUTPUT}.txt" hex HEX)
  file(REMOVE "${OUTPUT}.txt")
else()
  # Bytes as they are: the input may be binary.
  file(READ "${INPUT}" hex HEX)
endif()
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}"
"// Generated from ${INPUT} at build time; do not edit.\n"
"#include \"${HEADER}\"\n\n"
"namespace {\n"
"alignas(8) const unsigned char kBytes[] = {\n${bytes}0x00};\n"
"}  // namespace\n\n"
"std::string_view ${SYMBOL}() {\n"
"  return {reinterpret_cast<const char*>(kBytes), ${byte_count}};\n"
"}\n")
