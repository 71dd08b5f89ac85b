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
  add_executable(${target} ${sources} ${PROJECT_SOURCE_DIR}/bench/support/HeapAllocations.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${target} PRIVATE kelvane_${library} benchmark::benchmark_main)
endfunction()

# kelvane_fuzz_targets(<library>): one executable per tests/fuzz/<library>/
# <Name>Fuzz.cpp. Normally each is linked with a replay main and ctest runs it
# over its corpus in tests/fixtures/fuzz/<Name>/; with KELVANE_FUZZ it is a
# libFuzzer binary instead (scripts/fuzz runs it).
function(kelvane_fuzz_targets library)
  set(targets)
  file(GLOB entries CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/fuzz/${library}/*Fuzz.cpp)
  foreach(entry IN LISTS entries)
    get_filename_component(stem ${entry} NAME_WE)
    string(REGEX REPLACE "Fuzz$" "" name ${stem})
    set(target kelvane_fuzz_${name})
    if(KELVANE_FUZZ)
      add_executable(${target} ${entry})
      target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    else()
      add_executable(${target} ${entry} ${PROJECT_SOURCE_DIR}/tests/fuzz/support/ReplayMain.cpp)
      add_test(NAME fuzz.${name}
               COMMAND ${target} ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/${name})
    endif()
    target_link_libraries(${target} PRIVATE kelvane_fuzz_support kelvane_${library})
    list(APPEND targets ${target})
  endforeach()
  # The caller links what a library's targets share beyond the library.
  set(kelvane_fuzz_targets_${library} ${targets} PARENT_SCOPE)
endfunction()
