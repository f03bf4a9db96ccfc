# Fails when a platform layer includes a product header: the layers sit below
# every product library and may include only each other (ltplatform/...), the
# base types of include/lt, system and Qt headers, and their own files.
#   cmake -DLT_SOURCE_DIR=<tree> -P PlatformIncludes.cmake
# checks <tree>/platform. With -DLT_SELF_TEST=<scratch folder> it plants
# product includes in a layer made there and fails unless exactly those are
# reported, so the check is known to catch what it is for.
cmake_minimum_required(VERSION 3.25)

# Every header of a product, as all the names an include may reach it by
# ("a/b/C.h" also as "b/C.h" and "C.h"): include/ but include/lt, and every
# top-level folder that is not the platform layers, tests, benchmarks or tools.
function(lt_product_header_names source_dir out)
    file(GLOB top RELATIVE ${source_dir} ${source_dir}/*)
    set(roots "")
    foreach(dir IN LISTS top)
        if(IS_DIRECTORY ${source_dir}/${dir} AND NOT dir MATCHES "^(\\.|build|platform$|tests$|bench$|cmake$|scripts$|data$)")
            list(APPEND roots ${dir})
        endif()
    endforeach()
    set(names "")
    foreach(root IN LISTS roots)
        file(GLOB_RECURSE headers RELATIVE ${source_dir} ${source_dir}/${root}/*.h ${source_dir}/${root}/*.hpp)
        foreach(header IN LISTS headers)
            if(header MATCHES "^include/lt/")
                continue()
            endif()
            string(REGEX REPLACE "^include/" "" name "${header}")
            while(TRUE)
                list(APPEND names "${name}")
                if(NOT name MATCHES "/")
                    break()
                endif()
                string(REGEX REPLACE "^[^/]*/" "" name "${name}")
            endwhile()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES names)
    set(${out} "${names}" PARENT_SCOPE)
endfunction()

# Lists "<file>: <include>" for every product header a file under platform_dir
# includes, by name (through include/, or a product folder's own include path)
# or by a relative path that leaves platform_dir.
function(lt_platform_offences source_dir platform_dir out)
    lt_product_header_names(${source_dir} product_names)
    get_filename_component(platform_real ${platform_dir} REALPATH)
    file(GLOB_RECURSE files ${platform_dir}/*.h ${platform_dir}/*.hpp ${platform_dir}/*.cpp ${platform_dir}/*.cc)
    set(offences "")
    foreach(file IN LISTS files)
        file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        get_filename_component(file_dir ${file} DIRECTORY)
        file(RELATIVE_PATH shown ${platform_dir} ${file})
        foreach(line IN LISTS lines)
            if(NOT line MATCHES "#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
                continue()
            endif()
            set(name "${CMAKE_MATCH_1}")
            set(product FALSE)
            if(EXISTS ${file_dir}/${name})
                get_filename_component(target ${file_dir}/${name} REALPATH)
                string(FIND "${target}/" "${platform_real}/" at)
                if(NOT at EQUAL 0)
                    set(product TRUE)
                endif()
            elseif(name IN_LIST product_names OR name MATCHES "(^|/)[a-z0-9]+_export\\.h$")
                # The generated export headers belong to the product libraries.
                set(product TRUE)
            endif()
            if(product)
                list(APPEND offences "platform/${shown}: ${name}")
            endif()
        endforeach()
    endforeach()
    set(${out} "${offences}" PARENT_SCOPE)
endfunction()

if(NOT LT_SOURCE_DIR)
    message(FATAL_ERROR "LT_SOURCE_DIR is not set")
endif()

if(LT_SELF_TEST)
    # A layer with one file of allowed includes and one of product includes.
    set(planted ${LT_SELF_TEST}/platform)
    file(REMOVE_RECURSE ${LT_SELF_TEST})
    file(WRITE ${planted}/probe/Allowed.cpp
        "#include \"ltplatform/sync/Sync.h\"\n#include \"lt/hresult.h\"\n#include <QtCore/QString>\n"
        "#include <vector>\n#include \"Allowed.h\"\n")
    file(WRITE ${planted}/probe/Allowed.h "#pragma once\n")
    set(plant_dir ${planted}/probe/include/ltplatform/probe)
    file(RELATIVE_PATH relative ${plant_dir} ${LT_SOURCE_DIR}/include/zk4common/XMLHelper.h)
    file(WRITE ${plant_dir}/Planted.h
        "#include \"zk4common/Zk4Config.h\"\n#include <showmodel/ItemKinds.h>\n  #  include \"zk4common_export.h\"\n"
        "#include \"Com.h\"\n#include \"${relative}\"\n")
    lt_platform_offences(${LT_SOURCE_DIR} ${planted} offences)
    set(expected
        "platform/probe/include/ltplatform/probe/Planted.h: zk4common/Zk4Config.h"
        "platform/probe/include/ltplatform/probe/Planted.h: showmodel/ItemKinds.h"
        "platform/probe/include/ltplatform/probe/Planted.h: zk4common_export.h"
        "platform/probe/include/ltplatform/probe/Planted.h: Com.h"
        "platform/probe/include/ltplatform/probe/Planted.h: ${relative}")
    list(SORT offences)
    list(SORT expected)
    if(NOT offences STREQUAL expected)
        list(JOIN offences "\n  " found)
        message(FATAL_ERROR "The include check reported\n  ${found}\ninstead of the planted product includes")
    endif()
    message(STATUS "The include check reports exactly the planted product includes")
    return()
endif()

lt_platform_offences(${LT_SOURCE_DIR} ${LT_SOURCE_DIR}/platform offences)
if(offences)
    list(JOIN offences "\n  " found)
    message(FATAL_ERROR "Platform layers include product headers:\n  ${found}\n"
        "A platform layer may include only ltplatform/<layer>/..., include/lt, system and Qt headers "
        "and its own files; move what it needs into a layer, or the code into the product.")
endif()
message(STATUS "No platform layer includes a product header")
