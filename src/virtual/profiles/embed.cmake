# Makes a header holding a file's bytes as a character array and a std::string_view NAME
# over them: cmake -DINPUT=file -DOUTPUT=header -DNAME=kName -P embed.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
get_filename_component(source "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
  "// Made at build time from src/virtual/profiles/${source}; edit that file instead.\n"
  "#pragma once\n\n#include <string_view>\n\nnamespace dorvex::vdrive {\n\n"
  "inline constexpr char ${NAME}Bytes[] = {\n${bytes}0x00};\n"
  "inline constexpr std::string_view ${NAME}(${NAME}Bytes, sizeof ${NAME}Bytes - 1);\n\n"
  "}  // namespace dorvex::vdrive\n")
configure_file("${OUTPUT}.tmp" "${OUTPUT}" COPYONLY)
file(REMOVE "${OUTPUT}.tmp")
