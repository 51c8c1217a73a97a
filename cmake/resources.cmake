# Resources of the native build: windres compiles the program's .rc into a
# standard .res, whose bytes become a generated source that defines the array
# that posix/resource.cpp reads. The file is also its own embedding step, run
# with `cmake -P` (RES_INPUT, RES_OUTPUT, RES_SYMBOL).
#
#   posix_resources(TARGET RCFILE [SYMBOL name] [INCLUDE_DIRS dirs...] [DEPENDS files...])
#
# SYMBOL names the array (ProgramResources by default, and <SYMBOL>Size its
# length); INCLUDE_DIRS are searched for headers and for the files that the
# script names (icons); DEPENDS are files the .res is made from besides the
# script and the headers it includes, which a depfile tracks.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${RES_INPUT}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Sixteen bytes a line keeps the generated file readable in a diff.
  string(REPEAT "0x..," 16 line)
  string(REGEX REPLACE "(${line})" "\\1\n" bytes "${bytes}")
  file(WRITE "${RES_OUTPUT}.tmp"
    "// Generated from ${RES_INPUT}: the program's resources as windres wrote them.\n"
    "extern const unsigned char ${RES_SYMBOL}[];\n"
    "extern const unsigned long ${RES_SYMBOL}Size;\n"
    "const unsigned char ${RES_SYMBOL}[] = {\n${bytes}\n};\n"
    "const unsigned long ${RES_SYMBOL}Size = ${size};\n")
  file(COPY_FILE "${RES_OUTPUT}.tmp" "${RES_OUTPUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${RES_OUTPUT}.tmp")
  return()
endif()

set(POSIX_RESOURCES_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

if(CMAKE_RC_COMPILER)
  set(POSIX_WINDRES "${CMAKE_RC_COMPILER}")
else()
  find_program(POSIX_WINDRES NAMES x86_64-w64-mingw32-windres REQUIRED)
endif()

function(posix_resources target rcfile)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "SYMBOL" "INCLUDE_DIRS;DEPENDS")
  if(NOT arg_SYMBOL)
    set(arg_SYMBOL ProgramResources)
  endif()
  cmake_path(ABSOLUTE_PATH rcfile BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" OUTPUT_VARIABLE rc)
  cmake_path(GET rc PARENT_PATH rcdir)
  cmake_path(GET rc STEM stem)
  set(res "${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}.res")
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}_res.cpp")
  set(includes -I "${rcdir}")
  foreach(dir IN LISTS arg_INCLUDE_DIRS)
    cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND includes -I "${dir}")
  endforeach()
  # windres preprocesses with mingw's own gcc (its windows.h gives VK_F2 and
  # the styles); the preprocessor's depfile brings in resource.h and the rest.
  add_custom_command(OUTPUT "${res}"
    COMMAND "${POSIX_WINDRES}" -O res ${includes}
      "--preprocessor-arg=-MMD" "--preprocessor-arg=-MF${res}.d" "--preprocessor-arg=-MT${res}"
      "${rc}" -o "${res}"
    DEPENDS "${rc}" ${arg_DEPENDS}
    DEPFILE "${res}.d"
    COMMENT "Compiling ${rcfile} into ${target}_${stem}.res"
    VERBATIM)
  add_custom_command(OUTPUT "${source}"
    COMMAND "${CMAKE_COMMAND}" "-DRES_INPUT=${res}" "-DRES_OUTPUT=${source}" "-DRES_SYMBOL=${arg_SYMBOL}"
      -P "${POSIX_RESOURCES_SCRIPT}"
    DEPENDS "${res}" "${POSIX_RESOURCES_SCRIPT}"
    VERBATIM)
  target_sources(${target} PRIVATE "${source}")
endfunction()
