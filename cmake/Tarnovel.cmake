# Helpers shared by every module's CMakeLists.txt.

# tarnovel_add_library(<target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A module library; headers are included by their path from the repository root.
function(tarnovel_add_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# tarnovel_test_batches(<exe> <out var> sources...)
# Test sources spend most of their compile time parsing GoogleTest and their
# module's headers again; compiled in batches they parse them once a batch.
# The batch files name their sources by paths relative to the source root
# (CMake's own unity files use absolute paths), so that the compiler cache
# serves them to a clone in another folder. A batch is one translation unit:
# file-local names in a module's tests must differ between files.
function(tarnovel_test_batches exe out)
  set(batched "")
  set(others "")
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${path}")
    if(path MATCHES "\\.cpp$" AND NOT relative MATCHES "^\\.\\." AND NOT path MATCHES "^${PROJECT_BINARY_DIR}/")
      list(APPEND batched "${relative}")
    else()
      list(APPEND others "${source}")
    endif()
  endforeach()
  set(files "")
  set(content "")
  set(count 0)
  set(index 0)
  list(LENGTH batched total)
  set(seen 0)
  foreach(relative IN LISTS batched)
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    math(EXPR seen "${seen} + 1")
    if(count EQUAL TARNOVEL_UNITY_BATCH OR seen EQUAL total)
      set(file "${CMAKE_CURRENT_BINARY_DIR}/${exe}Batches/batch${index}.cpp")
      # Written only when its text changes, so a reconfigure rebuilds nothing.
      file(CONFIGURE OUTPUT "${file}" CONTENT "// Generated: one batch of ${exe}'s sources.\n${content}" @ONLY)
      list(APPEND files "${file}")
      set(content "")
      set(count 0)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  set(${out} ${files} ${others} PARENT_SCOPE)
endfunction()

# tarnovel_add_tests(<module name> SOURCES ... DEPS ... [GMOCK] [ENVIRONMENT ...] [PROPERTIES ...])
# One GoogleTest executable per module; test names are prefixed with the module
# name so that `ctest -R <module>` selects them. GMOCK links GoogleMock too,
# for the executables whose tests use its matchers or mocks. PROPERTIES are
# further CTest properties of every test (for example RESOURCE_LOCK
# AbletonLink, so that tests whose peers find each other on the network never
# run side by side).
function(tarnovel_add_tests module)
  cmake_parse_arguments(ARG "GMOCK" "" "SOURCES;DEPS;ENVIRONMENT;PROPERTIES" ${ARGN})
  string(REPLACE "/" "_" exe "${module}")
  set(exe "${exe}Tests")
  if(TARNOVEL_UNITY_TESTS)
    tarnovel_test_batches(${exe} sources ${ARG_SOURCES})
  else()
    set(sources ${ARG_SOURCES})
  endif()
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  # The code under test keeps the preset's optimisation; the tests' own
  # bodies, mostly assertion macros, build a third faster at -O1.
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    target_compile_options(${exe} PRIVATE -O1)
  endif()
  if(ARG_GMOCK)
    target_link_libraries(${exe} PRIVATE GTest::gmock)
  endif()
  target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}")
  # Absolute paths stay out of the compile lines (platform::buildTree() has
  # them), so the compiler cache serves a clone in another folder.
  gtest_discover_tests(${exe}
    TEST_PREFIX "${module}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    # The properties go first: the discovery splits the environment's
    # entries into separate words, which would take the pairs after them.
    PROPERTIES ${ARG_PROPERTIES} ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENVIRONMENT}")
endfunction()

# tarnovel_add_test_support(<target> DEPS ...)
# The test helpers of the calling folder's tests/support/: the fakes and
# builders that the module's own tests and the tests of higher modules share,
# in namespace tarnovel::test. A library <target>TestSupport (an interface
# library when the folder holds headers only); other modules' tests and the
# benchmarks link it by that name instead of compiling these sources again.
function(tarnovel_add_test_support target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(support "${target}TestSupport")
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp")
  if(sources)
    add_library(${support} STATIC ${sources})
    target_include_directories(${support} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${support} PUBLIC ${target} ${ARG_DEPS} GTest::gtest)
  else()
    add_library(${support} INTERFACE)
    target_include_directories(${support} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${support} INTERFACE ${target} ${ARG_DEPS} GTest::gtest)
  endif()
endfunction()

# tarnovel_add_module(<target> [TEST_NAME <module name>] [NO_QT] DEPS ... [PRIVATE_DEPS ...]
#                     [EXCLUDE ...] [TEST_DEPS ...] [TEST_SUPPORT_DEPS ...] [TEST_GMOCK]
#                     [TEST_ENVIRONMENT ...] [TEST_PROPERTIES ...])
# A library made of every .cpp file of the calling folder (but those named in
# EXCLUDE, which another target of the folder builds), its test support
# library <target>TestSupport when there is a tests/support/ folder (see
# tarnovel_add_test_support), and its test executable made of every .cpp file
# of its tests/ folder. Files are picked up when they appear
# (CONFIGURE_DEPENDS), so adding a class needs no edit here. NO_QT marks a
# module of the output path: see tarnovel_forbid_qt.
function(tarnovel_add_module target)
  cmake_parse_arguments(ARG "TEST_GMOCK;NO_QT" "TEST_NAME"
                        "DEPS;PRIVATE_DEPS;EXCLUDE;TEST_DEPS;TEST_SUPPORT_DEPS;TEST_ENVIRONMENT;TEST_PROPERTIES"
                        ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
  endforeach()
  if(ARG_NO_QT)
    tarnovel_forbid_qt(${target})
  endif()
  if(sources)
    tarnovel_add_library(${target} SOURCES ${sources} DEPS ${ARG_DEPS} PRIVATE_DEPS ${ARG_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  set(support_target)
  if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/tests/support")
    tarnovel_add_test_support(${target} DEPS ${ARG_TEST_SUPPORT_DEPS})
    set(support_target "${target}TestSupport")
  endif()
  file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  if(test_sources)
    if(NOT ARG_TEST_NAME)
      set(ARG_TEST_NAME ${target})
    endif()
    set(gmock)
    if(ARG_TEST_GMOCK)
      set(gmock GMOCK)
    endif()
    tarnovel_add_tests(${ARG_TEST_NAME} SOURCES ${test_sources} DEPS ${target} ${support_target} ${ARG_TEST_DEPS}
                       ${gmock} ENVIRONMENT ${ARG_TEST_ENVIRONMENT} PROPERTIES ${ARG_TEST_PROPERTIES})
  endif()
endfunction()

# tarnovel_add_benchmark(<name> SOURCES ... DEPS ...)
# A Google Benchmark executable of bench/, also registered as the CTest test
# "bench.<name>", which runs every benchmark once (--benchmark_min_time=0) as
# a smoke run; timings are read from the executable's own output.
function(tarnovel_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  add_test(NAME bench.${name} COMMAND ${name} --benchmark_min_time=0)
endfunction()

# tarnovel_add_fuzz_target(<name> SOURCE <file> DEPS ...)
# A fuzz target of one reader of outside input: <file> defines
# LLVMFuzzerTestOneInput (see fuzz/driver/FuzzTarget.h) and is linked with our
# driver as the executable fuzz_<name>. CTest replays its corpus,
# fuzz/corpus/<name>, through it in every build as the test "fuzz.<name>";
# scripts/fuzz fuzzes it in the fuzz preset.
function(tarnovel_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "SOURCE" "DEPS" ${ARGN})
  add_executable(fuzz_${name} ${ARG_SOURCE})
  target_link_libraries(fuzz_${name} PRIVATE tarnovel_fuzz_driver ${ARG_DEPS})
  target_include_directories(fuzz_${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  add_test(NAME fuzz.${name} COMMAND fuzz_${name} "${PROJECT_SOURCE_DIR}/fuzz/corpus/${name}")
  set_tests_properties(fuzz.${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  add_dependencies(fuzz_targets fuzz_${name})
endfunction()

# tarnovel_forbid_qt(<target>...)
# The output path (payloads, specs, mixing, DMX, Hue) uses no Qt at all. Its
# targets must not see Qt's include folders, so that a Qt header included
# anywhere in their sources or in a header they include fails to compile;
# this check, run once every target is known, fails the configuration when
# one of them reaches a Qt target through what it or its dependencies link
# publicly. A dependency that uses Qt inside itself links it privately and
# stays allowed (only its library, not its headers, reaches the target).
function(tarnovel_forbid_qt)
  set_property(GLOBAL APPEND PROPERTY TARNOVEL_NO_QT_TARGETS ${ARGN})
  get_property(deferred GLOBAL PROPERTY TARNOVEL_NO_QT_CHECK_DEFERRED)
  if(NOT deferred)
    set_property(GLOBAL PROPERTY TARNOVEL_NO_QT_CHECK_DEFERRED ON)
    cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL tarnovel_check_no_qt_targets)
  endif()
endfunction()

# The chain of public dependencies from <target> to a Qt target or Qt's
# include folders, in <out> ("" when there is none); the targets visited
# are kept in TARNOVEL_QT_CHAIN_SEEN.
function(tarnovel_qt_chain target out)
  set(${out} "" PARENT_SCOPE)
  if(target MATCHES "^Qt6?::")
    set(${out} "${target}" PARENT_SCOPE)
    return()
  endif()
  if(NOT TARGET ${target} OR target IN_LIST TARNOVEL_QT_CHAIN_SEEN)
    return()
  endif()
  list(APPEND TARNOVEL_QT_CHAIN_SEEN ${target})
  set(TARNOVEL_QT_CHAIN_SEEN "${TARNOVEL_QT_CHAIN_SEEN}" PARENT_SCOPE)
  get_target_property(deps ${target} INTERFACE_LINK_LIBRARIES)
  if(NOT deps)
    set(deps)
  endif()
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(dirs)
    foreach(dir IN LISTS dirs)
      if(dir MATCHES "/qt6?(/|$)")
        set(${out} "${target} (includes ${dir})" PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endif()
  foreach(dep IN LISTS deps)
    # What a static library links privately reaches its users as
    # $<LINK_ONLY:...>: its library, never its include folders. (No module
    # links Qt under another generator expression.)
    if(dep MATCHES "^\\$<")
      continue()
    endif()
    tarnovel_qt_chain(${dep} chain)
    set(TARNOVEL_QT_CHAIN_SEEN "${TARNOVEL_QT_CHAIN_SEEN}" PARENT_SCOPE)
    if(chain)
      set(${out} "${target} -> ${chain}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

function(tarnovel_check_no_qt_targets)
  get_property(targets GLOBAL PROPERTY TARNOVEL_NO_QT_TARGETS)
  foreach(target IN LISTS targets)
    set(TARNOVEL_QT_CHAIN_SEEN)
    set(chain)
    get_target_property(own ${target} LINK_LIBRARIES)
    if(NOT own)
      set(own)
    endif()
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND own ${interface})
    endif()
    foreach(dep IN LISTS own)
      if(dep MATCHES "^\\$<")
        continue()
      endif()
      tarnovel_qt_chain(${dep} chain)
      if(chain)
        message(FATAL_ERROR "${target} is on the output path and must not use Qt, but it reaches Qt's headers "
                            "through ${target} -> ${chain}. Link Qt privately inside the dependency, or move "
                            "what needs Qt into a target the output path does not use.")
      endif()
    endforeach()
  endforeach()
endfunction()
