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

# A product target's own folder is private: it compiles with the folder of
# its CMakeLists.txt on its include path, and what another library needs of
# it is on its face (include/, or the include/ folder of a platform layer or
# an app library). lt_own_folder(<target>) marks a library so; the test and
# bench functions put the folders of the libraries they link on their own
# include path (lt_reach_insides), so tests reach the insides and nothing
# else does.
function(lt_own_folder target)
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    set_target_properties(${target} PROPERTIES LT_OWN_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# lt_reach_insides(<target> <library>...): the folders of the libraries' own
# sources on <target>'s include path, for test code only. The folders are
# resolved after every folder is configured, when each library has all its
# sources.
function(lt_reach_insides target)
    set_property(TARGET ${target} APPEND PROPERTY LT_REACHES ${ARGN})
    set_target_properties(${target} PROPERTIES LT_TEST_CODE TRUE)
endfunction()

function(lt_resolve_insides targets)
    foreach(target IN LISTS targets)
        get_target_property(libs ${target} LT_REACHES)
        if(NOT libs)
            continue()
        endif()
        set(dirs "")
        foreach(lib IN LISTS libs)
            if(NOT TARGET ${lib})
                continue()
            endif()
            get_target_property(own ${lib} LT_OWN_FOLDER)
            if(NOT own)
                continue()
            endif()
            list(APPEND dirs ${own})
            get_target_property(sources ${lib} SOURCES)
            get_target_property(lib_dir ${lib} SOURCE_DIR)
            if(NOT sources)
                set(sources "")
            endif()
            foreach(source IN LISTS sources)
                if(source MATCHES "\\$<")
                    continue()
                endif()
                if(NOT IS_ABSOLUTE ${source})
                    set(source ${lib_dir}/${source})
                endif()
                get_filename_component(dir ${source} DIRECTORY)
                if(NOT dir MATCHES "^${CMAKE_BINARY_DIR}(/|$)")
                    list(APPEND dirs ${dir})
                endif()
            endforeach()
        endforeach()
        if(dirs)
            list(REMOVE_DUPLICATES dirs)
            target_include_directories(${target} PRIVATE ${dirs})
        endif()
    endforeach()
endfunction()

# lt_shared_library(<name> <EXPORT_MACRO_BASE>): a shared library with hidden
# visibility and its own export header "<lowercase name>_export.h". Beside its
# CMakeLists.txt, <name>.map is the version script naming what leaves the
# library and <name>.abi the list of its exports that the test <name>.abi
# checks. <BASE>_HIDDEN_COPY empties the export macro: lt_object_library
# defines it for a copy of the library's sources compiled in elsewhere.
function(lt_shared_library name base)
    add_library(${name} SHARED)
    lt_own_folder(${name})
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
    lt_own_folder(${name})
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
    lt_reach_insides(${target} ${T_LIBS})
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
    lt_reach_insides(${target} ${F_LIBS})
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

# The layer table (cmake/layers.txt) at configure: every include keeps to
# it, and no target of a folder without widgets links a widget module. The
# faces each target publishes go to faces.txt for the test faces.interface.
# Called once, after every folder.
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
set(LT_LAYERS_TABLE ${CMAKE_CURRENT_LIST_DIR}/layers.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LT_LAYERS_TABLE})

function(lt_all_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        lt_all_targets(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} "${targets}" PARENT_SCOPE)
endfunction()

function(lt_layer_configure_checks)
    # The Qt headers' folder, for the bare class headers of the widget modules.
    get_target_property(qt_dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
    set(qt_include_dir "")
    foreach(dir IN LISTS qt_dirs)
        if(dir MATCHES "^(.*)/QtCore$")
            set(qt_include_dir ${CMAKE_MATCH_1})
        endif()
    endforeach()
    set(LT_QT_INCLUDE_DIR ${qt_include_dir} PARENT_SCOPE)
    lt_layer_offences(${CMAKE_SOURCE_DIR} ${LT_LAYERS_TABLE} "${qt_include_dir}" offences)
    if(offences)
        lt_layer_report("${offences}")
    endif()

    # Product targets: those with a source outside test code. Their rows, and
    # the folders their sources are in.
    lt_all_targets(${CMAKE_SOURCE_DIR} targets)
    lt_resolve_insides("${targets}")
    lt_layers_read(${LT_LAYERS_TABLE})
    set(products "")
    set(source_folders "")
    set(lines "")
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(test_code ${target} LT_TEST_CODE)
        if(type STREQUAL "UTILITY" OR test_code)
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(target_dir ${target} SOURCE_DIR)
        if(NOT sources)
            continue()
        endif()
        set(own "")
        foreach(source IN LISTS sources)
            if(source MATCHES "\\$<")
                continue()
            endif()
            if(NOT IS_ABSOLUTE ${source})
                set(source ${target_dir}/${source})
            endif()
            file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
            lt_layer_is_test_code(${relative} in_tests)
            if(relative MATCHES "^\\.\\./" OR source MATCHES "^${CMAKE_BINARY_DIR}/" OR in_tests)
                continue()
            endif()
            list(APPEND own ${relative})
            # Headers named for moc may lie on a face; the compiled sources
            # make the folder.
            if(NOT source MATCHES "\\.(h|hpp)$")
                get_filename_component(folder ${source} DIRECTORY)
                list(APPEND source_folders ${folder})
            endif()
        endforeach()
        if(own)
            list(GET own 0 first)
            lt_layer_of(${first} row)
            set_target_properties(${target} PROPERTIES LT_LAYER_ROW "${row}" LT_LAYER_SOURCES "${own}")
            list(APPEND products ${target})
        endif()
    endforeach()
    lt_layer_link_offences(${LT_LAYERS_TABLE} "${products}" link_offences)
    if(link_offences)
        list(JOIN link_offences "\n  " found)
        message(FATAL_ERROR "Targets outside the user-interface folders link widget modules:\n  ${found}\n"
            "Only rows of cmake/layers.txt with qt=<module>, or a named exception for one of the target's "
            "sources, may.")
    endif()

    # What every target publishes, beside the product source folders.
    list(REMOVE_DUPLICATES source_folders)
    foreach(folder IN LISTS source_folders)
        string(APPEND lines "source ${folder}\n")
    endforeach()
    foreach(target IN LISTS targets)
        get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
        if(NOT dirs)
            continue()
        endif()
        foreach(dir IN LISTS dirs)
            string(REGEX REPLACE "^\\$<BUILD_INTERFACE:(.*)>$" "\\1" dir "${dir}")
            if(dir AND NOT dir MATCHES "^\\$<")
                string(APPEND lines "interface ${target} ${dir}\n")
            endif()
        endforeach()
    endforeach()
    file(WRITE ${CMAKE_BINARY_DIR}/faces.txt "${lines}")
    message(STATUS "Every include and every widget link keeps to the layer table")
endfunction()
