include(GenerateExportHeader)
include(GoogleTest)

option(LT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(LT_TSAN "Build with ThreadSanitizer (instead of LT_SANITIZE)" OFF)
option(LT_FUZZ "Build the libFuzzer targets (clang)" OFF)
option(LT_BENCH "Build the benchmarks" ON)

# Programs, shared libraries and tests all land in one folder, found through
# $ORIGIN run paths, so the build tree is a complete program folder.
set(LT_PROGRAM_DIR ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${LT_PROGRAM_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${LT_PROGRAM_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(CMAKE_BUILD_RPATH "$ORIGIN")
set(CMAKE_INSTALL_RPATH "$ORIGIN")
set(LT_EXPORT_DIR ${CMAKE_BINARY_DIR}/exports)

add_compile_options(-Wall -Wextra)
# float-cast-overflow is named on its own: gcc's "undefined" leaves it out.
set(LT_SANITIZERS address,undefined,float-cast-overflow)
if(LT_SANITIZE)
    add_compile_options(-fsanitize=${LT_SANITIZERS} -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined,float-cast-overflow)
    add_link_options(-fsanitize=${LT_SANITIZERS})
endif()
if(LT_TSAN)
    if(LT_SANITIZE)
        message(FATAL_ERROR "LT_TSAN and LT_SANITIZE exclude each other")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
# The fuzz build instruments every library and program, so the fuzzers get
# coverage feedback and the sanitizers from the code under test, not only
# from the harness; the harnesses alone link libFuzzer (lt_fuzz).
if(LT_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,${LT_SANITIZERS} -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined,float-cast-overflow)
    add_link_options(-fsanitize=${LT_SANITIZERS})
    add_custom_target(lt_fuzz_targets)
    # One line per target for scripts/fuzz.sh: name and corpus folder.
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz-targets.txt "")
endif()

find_package(Threads REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core)
find_package(GTest REQUIRED)

# The shared headers of include/ as one interface target.
add_library(lt_include INTERFACE)
target_include_directories(lt_include INTERFACE ${CMAKE_SOURCE_DIR}/include ${LT_EXPORT_DIR})
target_compile_features(lt_include INTERFACE cxx_std_20)

# Every shared library's dynamic symbols are checked against a committed list,
# so a change to what a library exports shows in review. The target abi-lists
# rewrites the lists from the libraries just built.
set(LT_ABI_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/AbiList.cmake)
add_custom_target(abi-lists)

# lt_shared_library(<name> <EXPORT_MACRO_BASE>): a shared library with hidden
# visibility and its own export header "<lowercase name>_export.h". Beside its
# CMakeLists.txt, <name>.map is the version script naming what leaves the
# library and <name>.abi the list of its exports that the test <name>.abi
# checks. <BASE>_HIDDEN_COPY empties the export macro: lt_object_library
# defines it for a copy of the library's sources compiled in elsewhere.
function(lt_shared_library name base)
    add_library(${name} SHARED)
    string(TOLOWER ${name} lower)
    generate_export_header(${name} BASE_NAME ${base} EXPORT_FILE_NAME ${LT_EXPORT_DIR}/${lower}_export.h
        STATIC_DEFINE ${base}_HIDDEN_COPY)
    set_target_properties(${name} PROPERTIES LT_EXPORT_BASE ${base})
    target_link_libraries(${name} PUBLIC lt_include)

    # A library stays loaded for the life of the process, as it did while the
    # standard library's unique symbols leaked out of it: unloading it would
    # also unload what it pulled in (libgomp through Qt), which does not free
    # what it allocated.
    set(map ${CMAKE_CURRENT_SOURCE_DIR}/${name}.map)
    target_link_options(${name} PRIVATE -Wl,--version-script=${map} -Wl,-z,nodelete)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})

    set(list ${CMAKE_CURRENT_SOURCE_DIR}/${name}.abi)
    set(script_args -DLT_NM=${CMAKE_NM} -DLT_LIBRARY=$<TARGET_FILE:${name}> -DLT_ABI_LIST=${list})
    add_test(NAME ${name}.abi COMMAND ${CMAKE_COMMAND} ${script_args} -DLT_MODE=check -P ${LT_ABI_SCRIPT})
    set_tests_properties(${name}.abi PROPERTIES LABELS unit TIMEOUT 60)
    add_custom_target(${name}_abi_list
        COMMAND ${CMAKE_COMMAND} ${script_args} -DLT_MODE=update -P ${LT_ABI_SCRIPT}
        DEPENDS ${name}
        COMMENT "ABI list of ${name}"
        VERBATIM)
    add_dependencies(abi-lists ${name}_abi_list)
endfunction()

# lt_object_library(<name> [HIDDEN <library>] [SOURCES ...] [LIBS ...])
# Sources compiled into more than one target (a deliverable and its tests, or
# two deliverables) as an OBJECT library; LIBS are linked PUBLIC. HIDDEN
# <library> builds the copy of <library>'s sources that another deliverable
# carries: the export macro of <library> is empty, so the copy never
# interposes with <library>'s own. The define is PUBLIC so the target linking
# the copy reads the headers the same way; it must not also link <library>.
function(lt_object_library name)
    cmake_parse_arguments(O "" "HIDDEN" "SOURCES;LIBS" ${ARGN})
    add_library(${name} OBJECT ${O_SOURCES})
    target_link_libraries(${name} PUBLIC lt_include ${O_LIBS})
    if(O_HIDDEN)
        get_target_property(base ${O_HIDDEN} LT_EXPORT_BASE)
        if(NOT base)
            message(FATAL_ERROR "lt_object_library(${name}): ${O_HIDDEN} is not an lt_shared_library")
        endif()
        target_compile_definitions(${name} PUBLIC ${base}_HIDDEN_COPY)
    endif()
endfunction()

# Every executable with tests labelled threads; scripts/test.sh builds this
# target alone under the tsan preset and runs that label there.
add_custom_target(lt_threads_tests)

# lt_test(<target> LABEL <unit|gui|gl|net|peer> [OWN_DISPLAY] [THREADS <regex>] SOURCES ... LIBS ...)
# One GoogleTest executable, its tests registered with CTest under the label.
# OWN_DISPLAY runs each of its tests on an X server of its own: for tests that
# read the screen back or find windows by their owner, which other tests'
# windows on the shared server would disturb. THREADS labels the tests whose
# full name (Suite.Test) matches the regex "threads" as well: the ones that run
# threads of their own and must also be race-free under ThreadSanitizer.
function(lt_test target)
    cmake_parse_arguments(T "OWN_DISPLAY" "LABEL;TIMEOUT;THREADS" "SOURCES;LIBS" ${ARGN})
    if(NOT T_LABEL)
        set(T_LABEL unit)
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_executable(${target} ${T_SOURCES})
    target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main lt_include Threads::Threads)
    # The header-only test support (waits, fixtures) of tests/support.
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/include)
    # gtest_discover_tests keeps only the first entry of a list-valued
    # property, so the environment holds one variable at most.
    set(env_property "")
    if(T_LABEL STREQUAL "gui")
        set(env_property ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
    if(T_OWN_DISPLAY)
        # gtest_discover_tests runs the listing and every test through it.
        set_target_properties(${target} PROPERTIES
            CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/own-display.sh)
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ${env_property})
    if(T_THREADS)
        # The discovered tests are known only when CTest runs: a script
        # included after the discovery's labels them from its test list.
        set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_threads.cmake)
        file(WRITE ${script}
            "foreach(t IN LISTS ${target}_TESTS)\n"
            "    if(t MATCHES [=[${T_THREADS}]=])\n"
            "        set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${T_LABEL};threads\")\n"
            "    endif()\n"
            "endforeach()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
        add_dependencies(lt_threads_tests ${target})
    endif()
endfunction()

# lt_fuzz(<target> SOURCES ... LIBS ... CORPUS <folder>)
# A libFuzzer target defining LLVMFuzzerTestOneInput. Under the fuzz preset it
# links libFuzzer; in every other build it links a replay driver and runs over
# the corpus and its mutations as a unit test, under the sanitizers of the build
# (the replay fails when the corpus folder is missing or empty).
function(lt_fuzz target)
    cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
    add_executable(${target} ${F_SOURCES})
    target_link_libraries(${target} PRIVATE ${F_LIBS} lt_include Threads::Threads)
    if(LT_FUZZ)
        target_link_options(${target} PRIVATE -fsanitize=fuzzer)
        add_dependencies(lt_fuzz_targets ${target})
        file(APPEND ${CMAKE_BINARY_DIR}/fuzz-targets.txt "${target} ${F_CORPUS}\n")
    else()
        target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/base/FuzzReplayMain.cpp)
        add_test(NAME ${target}.replay COMMAND ${target} ${F_CORPUS})
        set_tests_properties(${target}.replay PROPERTIES LABELS unit TIMEOUT 300)
    endif()
endfunction()

# lt_widget_free(<library> [EXPECT_WIDGETS]): the test <library>.widget_free
# fails when the shared library loads libQt6Widgets or its dynamic symbols name
# a QtWidgets class. EXPECT_WIDGETS turns it round (<library>.widgets_seen),
# for a library that uses widgets, so the check is known to see them.
function(lt_widget_free library)
    cmake_parse_arguments(W "EXPECT_WIDGETS" "" "" ${ARGN})
    find_program(LT_LDD ldd REQUIRED)
    find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets)
    set(headers ${Qt6Widgets_INCLUDE_DIRS})
    list(FILTER headers INCLUDE REGEX "/QtWidgets$")
    list(GET headers 0 headers)
    set(name ${library}.widget_free)
    set(expect "")
    if(W_EXPECT_WIDGETS)
        set(name ${library}.widgets_seen)
        set(expect -DLT_EXPECT_WIDGETS=ON)
    endif()
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DLT_LDD=${LT_LDD} -DLT_NM=${CMAKE_NM}
        -DLT_LIBRARY=$<TARGET_FILE:${library}> -DLT_WIDGET_HEADERS=${headers} ${expect}
        -P ${CMAKE_SOURCE_DIR}/cmake/WidgetFree.cmake)
    set_tests_properties(${name} PROPERTIES LABELS unit TIMEOUT 60)
endfunction()
