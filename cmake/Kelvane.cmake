include(${CMAKE_CURRENT_LIST_DIR}/TestSuites.cmake)

# What every test program, the demo's included, runs with under a sanitizer.
set(KELVANE_SANITIZER_ENVIRONMENT)
if(KELVANE_SANITIZE STREQUAL "thread")
  set(KELVANE_SANITIZER_ENVIRONMENT
      "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/tsan.supp halt_on_error=1")
elseif(KELVANE_SANITIZE MATCHES "undefined|vptr")
  # UndefinedBehaviorSanitizer only prints and goes on unless told to stop.
  set(KELVANE_SANITIZER_ENVIRONMENT "UBSAN_OPTIONS=halt_on_error=1 print_stacktrace=1")
endif()
if(KELVANE_SANITIZE MATCHES "address")
  # LeakSanitizer, leaving out what the window's libraries keep to the end.
  list(APPEND KELVANE_SANITIZER_ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp")
endif()

# Libraries, tests and benchmarks collect their sources from their folders, so
# adding a class never means editing a build file.

function(kelvane_glob out)
  set(files)
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${folder}/*.cpp ${folder}/*.h)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# kelvane_library(<name> FOLDERS <folders under src/> LINKS <targets>)
function(kelvane_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;LINKS" ${ARGN})
  set(folders)
  foreach(folder IN LISTS ARG_FOLDERS)
    list(APPEND folders ${PROJECT_SOURCE_DIR}/src/${folder})
  endforeach()
  kelvane_glob(sources ${folders})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(NOT sources)
    # Header-only until its first class with a body arrives.
    add_library(kelvane_${name} INTERFACE)
    target_include_directories(kelvane_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(kelvane_${name} INTERFACE ${ARG_LINKS})
    return()
  endif()
  kelvane_glob(sources ${folders})
  add_library(kelvane_${name} STATIC ${sources})
  target_include_directories(kelvane_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(kelvane_${name} PUBLIC ${ARG_LINKS})
endfunction()

# kelvane_test_code(<target>): a test program's own code compiles at -O1 in
# the Release build. Its test cases are about two thirds of the build's
# compile time, and -O2 costs them half again for code that runs once; the
# libraries under test keep -O2.
function(kelvane_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O1>)
endfunction()

# kelvane_tests(<library> FOLDERS <folders under tests/>): one GoogleTest
# executable per library; every test suite is its own ctest entry so ctest
# runs them in parallel.
function(kelvane_tests library)
  cmake_parse_arguments(ARG "" "" "FOLDERS" ${ARGN})
  set(folders)
  foreach(folder IN LISTS ARG_FOLDERS)
    list(APPEND folders ${PROJECT_SOURCE_DIR}/tests/${folder})
  endforeach()
  kelvane_glob(sources ${folders})
  if(NOT sources)
    return()
  endif()
  set(target kelvane_${library}_tests)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE kelvane_test_support kelvane_${library})
  kelvane_test_code(${target})
  set(environment)
  if(KELVANE_SANITIZER_ENVIRONMENT)
    set(environment ENVIRONMENT ${KELVANE_SANITIZER_ENVIRONMENT})
  endif()
  # The sanitizers make the heaviest suites (the value walks of the bundle
  # alignment) a hundred times slower: about 16 minutes under ThreadSanitizer.
  set(timeout 300)
  if(KELVANE_SANITIZE)
    set(timeout 1800)
  endif()
  kelvane_add_test_suites(${target} TIMEOUT ${timeout} ${environment})
endfunction()

# kelvane_bench(<library>): one Google Benchmark executable per library.
function(kelvane_bench library)
  kelvane_glob(sources ${PROJECT_SOURCE_DIR}/bench/${library})
  if(NOT sources)
    return()
  endif()
  set(target kelvane_${library}_bench)
  add_executable(${target} ${sources} ${PROJECT_SOURCE_DIR}/bench/support/HeapAllocations.cpp
                           ${PROJECT_SOURCE_DIR}/bench/support/BenchMain.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${target} PRIVATE kelvane_${library} benchmark::benchmark)
endfunction()

# kelvane_fuzz_program(LIBRARIES <library>... LINKS <targets>... SOURCES <files>...):
# every tests/fuzz/<library>/<Name>Fuzz.cpp in one program, so the targets
# are compiled in unity batches and linked once. Each target's entry is
# renamed KelvaneFuzz_<Name> by a generated wrapper and listed in a generated
# table (fuzz/support/FuzzTargets.h). Normally the program is
# kelvane_fuzz_replay and ctest replays each target over its corpus in
# tests/fixtures/fuzz/<Name>/ (fuzz.<Name>); with KELVANE_FUZZ it is the
# libFuzzer binary kelvane_fuzz, and kelvane_fuzz_<Name>, a link to it, runs
# the target its name gives.
function(kelvane_fuzz_program)
  cmake_parse_arguments(ARG "" "" "LIBRARIES;LINKS;SOURCES" ${ARGN})
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/fuzz)
  set(wrappers)
  set(declarations)
  set(entries)
  set(names)
  foreach(library IN LISTS ARG_LIBRARIES)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fuzz/${library}/*Fuzz.cpp)
    foreach(entry IN LISTS found)
      get_filename_component(stem ${entry} NAME_WE)
      string(REGEX REPLACE "Fuzz$" "" name ${stem})
      # Included by a path under tests/, so the wrapper reads the same in
      # every clone and the compiler cache serves them all.
      file(CONFIGURE OUTPUT ${generated}/${name}.cpp @ONLY CONTENT
"// Generated: the fuzz target ${name} under an entry name of its own.
#define LLVMFuzzerTestOneInput KelvaneFuzz_${name}
#include \"fuzz/${library}/${stem}.cpp\"
#undef LLVMFuzzerTestOneInput
")
      list(APPEND wrappers ${generated}/${name}.cpp)
      string(APPEND declarations "extern \"C\" int KelvaneFuzz_${name}(const std::uint8_t*, std::size_t);\n")
      string(APPEND entries "    {\"${name}\", &KelvaneFuzz_${name}},\n")
      list(APPEND names ${name})
    endforeach()
  endforeach()
  file(CONFIGURE OUTPUT ${generated}/FuzzTargetTable.cpp @ONLY CONTENT
"// Generated: every fuzz target of the program by name.
#include \"fuzz/support/FuzzTargets.h\"

${declarations}
namespace FuzzSupport {

std::span<const FuzzTarget> FuzzTargets()
{
    static constexpr FuzzTarget targets[] = {
${entries}    };
    return targets;
}

}  // namespace FuzzSupport
")
  set(support ${PROJECT_SOURCE_DIR}/tests/fuzz/support)
  if(KELVANE_FUZZ)
    set(program kelvane_fuzz)
    add_executable(${program} ${wrappers} ${generated}/FuzzTargetTable.cpp ${support}/FuzzTargetMain.cpp ${ARG_SOURCES})
    target_link_options(${program} PRIVATE -fsanitize=fuzzer)
  else()
    set(program kelvane_fuzz_replay)
    add_executable(${program} ${wrappers} ${generated}/FuzzTargetTable.cpp ${support}/ReplayMain.cpp ${ARG_SOURCES})
  endif()
  # No fuzz source declares a Qt object: automatic moc would only cost time.
  set_target_properties(${program} PROPERTIES AUTOMOC OFF)
  kelvane_test_code(${program})
  set_source_files_properties(${generated}/FuzzTargetTable.cpp ${support}/FuzzTargetMain.cpp ${support}/ReplayMain.cpp
                              TARGET_DIRECTORY ${program} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_link_libraries(${program} PRIVATE kelvane_fuzz_support ${ARG_LINKS})
  foreach(library IN LISTS ARG_LIBRARIES)
    target_link_libraries(${program} PRIVATE kelvane_${library})
  endforeach()
  foreach(name IN LISTS names)
    if(KELVANE_FUZZ)
      # Ninja names a phony rule after the target's path, so the link is
      # made beside the program when it is linked, not as an output.
      add_custom_command(TARGET ${program} POST_BUILD
                         COMMAND ${CMAKE_COMMAND} -E create_symlink kelvane_fuzz kelvane_fuzz_${name}
                         WORKING_DIRECTORY $<TARGET_FILE_DIR:${program}> VERBATIM)
      add_custom_target(kelvane_fuzz_${name})
      add_dependencies(kelvane_fuzz_${name} ${program})
    else()
      add_test(NAME fuzz.${name}
               COMMAND ${program} ${name} ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/${name})
    endif()
  endforeach()
endfunction()
