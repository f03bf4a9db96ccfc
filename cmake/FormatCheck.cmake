# Fails when a C or C++ source differs from the committed .clang-format.
#   cmake -DLT_SOURCE_DIR=<tree> -DLT_CLANG_FORMAT=<clang-format-14> -P FormatCheck.cmake
# checks the files git lists (the tree's files when there is no git). With
# -DLT_SELF_TEST=<scratch folder> it checks a copy of one source of the tree,
# then the same copy with a tab indent put in, and fails unless only the
# second is reported.
cmake_minimum_required(VERSION 3.25)

if(NOT LT_CLANG_FORMAT OR NOT EXISTS "${LT_CLANG_FORMAT}")
    message(FATAL_ERROR "clang-format-14 is missing (scripts/deps.txt installs it)")
endif()

# Runs clang-format over the files (relative to dir) in batches; sets out
# to its report, empty when every file is formatted.
function(lt_format_report dir files out)
    set(report "")
    set(batch "")
    list(LENGTH files count)
    set(index 0)
    foreach(file IN LISTS files)
        list(APPEND batch ${file})
        math(EXPR index "${index} + 1")
        list(LENGTH batch size)
        if(size EQUAL 200 OR index EQUAL count)
            execute_process(COMMAND ${LT_CLANG_FORMAT} --dry-run -Werror ${batch}
                WORKING_DIRECTORY ${dir}
                RESULT_VARIABLE result
                OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
            if(NOT result EQUAL 0)
                string(APPEND report "${output}")
                if(output STREQUAL "")
                    string(APPEND report "${LT_CLANG_FORMAT} failed (${result})\n")
                endif()
            endif()
            set(batch "")
        endif()
    endforeach()
    set(${out} "${report}" PARENT_SCOPE)
endfunction()

set(pattern "\\.(h|hpp|c|cc|cpp)$")

if(LT_SELF_TEST)
    file(REMOVE_RECURSE ${LT_SELF_TEST})
    file(COPY ${LT_SOURCE_DIR}/.clang-format ${LT_SOURCE_DIR}/include/lt/frames.h DESTINATION ${LT_SELF_TEST})
    lt_format_report(${LT_SELF_TEST} frames.h clean)
    if(NOT clean STREQUAL "")
        message(FATAL_ERROR "The formatted probe is reported:\n${clean}")
    endif()
    file(READ ${LT_SELF_TEST}/frames.h text)
    string(REPLACE "\n    return" "\n\treturn" planted "${text}")
    if(planted STREQUAL text)
        message(FATAL_ERROR "The probe has no indented return to plant a tab in")
    endif()
    file(WRITE ${LT_SELF_TEST}/frames.h "${planted}")
    lt_format_report(${LT_SELF_TEST} frames.h dirty)
    if(NOT dirty MATCHES "frames\\.h")
        message(FATAL_ERROR "The tab indent put into the probe is not reported")
    endif()
    message(STATUS "The format check passes the probe and reports it with a tab indent")
    return()
endif()

set(files "")
find_program(LT_GIT git)
if(LT_GIT AND EXISTS ${LT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${LT_GIT} ls-files -- "*.h" "*.hpp" "*.c" "*.cc" "*.cpp"
        WORKING_DIRECTORY ${LT_SOURCE_DIR}
        RESULT_VARIABLE result
        OUTPUT_VARIABLE listed)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "git ls-files failed in ${LT_SOURCE_DIR}")
    endif()
    string(REPLACE "\n" ";" files "${listed}")
    # A file deleted in the worktree but still in the index is no source.
    list(FILTER files INCLUDE REGEX "${pattern}")
    set(present "")
    foreach(file IN LISTS files)
        if(EXISTS ${LT_SOURCE_DIR}/${file})
            list(APPEND present ${file})
        endif()
    endforeach()
    set(files ${present})
else()
    file(GLOB top RELATIVE ${LT_SOURCE_DIR} ${LT_SOURCE_DIR}/*)
    foreach(dir IN LISTS top)
        if(IS_DIRECTORY ${LT_SOURCE_DIR}/${dir} AND NOT dir MATCHES "^(\\.|build)")
            file(GLOB_RECURSE found RELATIVE ${LT_SOURCE_DIR} ${LT_SOURCE_DIR}/${dir}/*)
            list(FILTER found INCLUDE REGEX "${pattern}")
            list(APPEND files ${found})
        endif()
    endforeach()
endif()
if(NOT files)
    message(FATAL_ERROR "No sources found under ${LT_SOURCE_DIR}")
endif()
lt_format_report(${LT_SOURCE_DIR} "${files}" report)
if(NOT report STREQUAL "")
    message(FATAL_ERROR "Sources differ from .clang-format:\n${report}\n"
        "Format them with ${LT_CLANG_FORMAT} -i <file>.")
endif()
list(LENGTH files count)
message(STATUS "${count} sources match .clang-format")
