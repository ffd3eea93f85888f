# The saved inputs of every fuzz target (fuzz/corpus/<name>/) as plain tests:
# one program with all targets, built with the normal compiler and without
# libFuzzer, and one ctest entry per target. Each target's entry points are
# renamed so that they can share the program.
file(GLOB FUZZ_TARGET_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
set(FUZZ_TARGET_DECLARATIONS "")
set(FUZZ_TARGET_ROWS "")
set(FUZZ_TARGET_NAMES "")
foreach(src ${FUZZ_TARGET_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  set_property(SOURCE ${src} PROPERTY COMPILE_DEFINITIONS
    LLVMFuzzerTestOneInput=fuzz_${name}_TestOneInput LLVMFuzzerInitialize=fuzz_${name}_Initialize)
  string(APPEND FUZZ_TARGET_DECLARATIONS
    "extern \"C\" int fuzz_${name}_TestOneInput(const unsigned char*, std::size_t);\n"
    "extern \"C\" int fuzz_${name}_Initialize(int*, char***) __attribute__((weak));\n")
  string(APPEND FUZZ_TARGET_ROWS "    {\"${name}\", fuzz_${name}_TestOneInput, fuzz_${name}_Initialize},\n")
  list(APPEND FUZZ_TARGET_NAMES ${name})
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/fuzz_corpus_targets.cpp CONTENT
"// Made by fuzz/driver/CorpusTests.cmake.
#include \"driver/CorpusDriver.h\"

${FUZZ_TARGET_DECLARATIONS}
const FuzzTarget kFuzzTargets[] = {
${FUZZ_TARGET_ROWS}};
const std::size_t kFuzzTargetCount = sizeof kFuzzTargets / sizeof kFuzzTargets[0];
" @ONLY)

add_executable(fuzz_corpus ${CMAKE_SOURCE_DIR}/fuzz/driver/CorpusDriver.cpp
               ${CMAKE_CURRENT_BINARY_DIR}/fuzz_corpus_targets.cpp ${FUZZ_TARGET_SOURCES})
target_include_directories(fuzz_corpus PRIVATE ${CMAKE_SOURCE_DIR}/fuzz)
target_link_libraries(fuzz_corpus PRIVATE tovimar_system)
foreach(name ${FUZZ_TARGET_NAMES})
  add_test(NAME corpus_${name} COMMAND fuzz_corpus ${name} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  set_tests_properties(corpus_${name} PROPERTIES TIMEOUT 300)
endforeach()
