# Fails when a target publishes a product target's source folder (or a
# folder above one) in its INTERFACE_INCLUDE_DIRECTORIES: what another target
# includes of a library is its face, never its folder.
#   cmake -DLT_FACES=<build>/faces.txt -P Faces.cmake
# reads the list the configure writes ("source <folder>", "interface <target>
# <folder>"). With -DLT_SELF_TEST=<scratch file> it checks a list with planted
# offences and fails unless exactly those are reported.
cmake_minimum_required(VERSION 3.25)

function(lt_face_offences list_file out)
    file(STRINGS ${list_file} lines)
    set(sources "")
    set(published "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^source (.+)$")
            list(APPEND sources ${CMAKE_MATCH_1})
        elseif(line MATCHES "^interface ([^ ]+) (.+)$")
            list(APPEND published "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}")
        endif()
    endforeach()
    set(offences "")
    foreach(entry IN LISTS published)
        string(REPLACE "|" ";" pair "${entry}")
        list(GET pair 0 target)
        list(GET pair 1 dir)
        foreach(source IN LISTS sources)
            string(FIND "${source}/" "${dir}/" at)
            if(at EQUAL 0)
                list(APPEND offences "${target} publishes ${dir}")
                break()
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES offences)
    set(${out} "${offences}" PARENT_SCOPE)
endfunction()

if(LT_SELF_TEST)
    # The source folder itself and a folder above one are reported; a face
    # beside the sources, and a folder that merely shares a prefix, are not.
    file(WRITE ${LT_SELF_TEST}
        "source /tree/render\nsource /tree/walllink/client\nsource /tree/app/output\n"
        "interface Render /tree/render\ninterface Framing /tree/walllink\n"
        "interface Output /tree/app/output/include\ninterface Base /tree/include\n"
        "interface Near /tree/app/out\n")
    lt_face_offences(${LT_SELF_TEST} offences)
    set(expected "Render publishes /tree/render" "Framing publishes /tree/walllink")
    if(NOT offences STREQUAL expected)
        list(JOIN offences "\n  " found)
        message(FATAL_ERROR "The face check reported\n  ${found}\ninstead of the two planted folders")
    endif()
    message(STATUS "The face check reports exactly the planted folders")
    return()
endif()

lt_face_offences(${LT_FACES} offences)
if(offences)
    list(JOIN offences "\n  " found)
    message(FATAL_ERROR "Targets publish product source folders:\n  ${found}\n"
        "Keep a target's own folder PRIVATE (lt_own_folder) and move what others include to its face.")
endif()
message(STATUS "No target publishes a product source folder")
