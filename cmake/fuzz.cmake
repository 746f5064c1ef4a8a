# libFuzzer targets, one per parser of bytes from outside (fuzz/*_fuzz.cpp), built
# with clang by the "fuzz" preset. Each runs as a test from the committed seed corpus
# in fuzz/corpus/<name>; what it finds goes to the build tree. A fixed seed and a
# bounded number of runs make the test command's run the same on every machine; the
# time limit only caps a slow machine, which then runs a prefix of the same inputs.
set(KALMEO_FUZZ_SECONDS 20 CACHE STRING "longest time each fuzz test runs")
set(KALMEO_FUZZ_RUNS 20000 CACHE STRING "inputs each fuzz test tries")
set(KALMEO_FUZZ_SEED 1 CACHE STRING "seed of the fuzz tests' mutations")
file(GLOB KALMEO_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
add_custom_target(kalmeo_fuzz)
foreach(source IN LISTS KALMEO_FUZZ_SOURCES)
  get_filename_component(target ${source} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" corpus ${target})
  add_executable(${target} ${source})
  # Only the layers whose headers the target includes, so that the preset builds
  # what the fuzzers link and not the whole tree a second time.
  file(STRINGS ${source} includes REGEX "^#include \"[a-z]+/")
  set(layers "")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([a-z]+)/.*" "kalmeo_\\1" layer "${line}")
    list(APPEND layers ${layer})
  endforeach()
  list(REMOVE_DUPLICATES layers)
  target_link_libraries(${target} PRIVATE ${layers})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  add_dependencies(kalmeo_fuzz ${target})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-found/${corpus})
  add_test(NAME fuzz_${corpus}
    COMMAND ${target} -seed=${KALMEO_FUZZ_SEED} -runs=${KALMEO_FUZZ_RUNS} -max_total_time=${KALMEO_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
      ${CMAKE_BINARY_DIR}/fuzz-found/${corpus} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${corpus})
  set_tests_properties(fuzz_${corpus} PROPERTIES TIMEOUT 300)
endforeach()
