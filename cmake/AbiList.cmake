# Compares a shared library's dynamic symbols with its committed ABI list
# (LT_MODE=check) or rewrites the list from the library (LT_MODE=update).
# The list holds one mangled name a line, sorted.
execute_process(
    COMMAND ${LT_NM} -D --defined-only ${LT_LIBRARY}
    OUTPUT_VARIABLE nm_out
    RESULT_VARIABLE nm_result)
if(NOT nm_result EQUAL 0)
    message(FATAL_ERROR "${LT_NM} failed on ${LT_LIBRARY}")
endif()
string(REPLACE "\n" ";" nm_lines "${nm_out}")
set(actual "")
foreach(line IN LISTS nm_lines)
    if(line MATCHES "([^ ]+)$")
        list(APPEND actual ${CMAKE_MATCH_1})
    endif()
endforeach()
list(REMOVE_DUPLICATES actual)
list(SORT actual)

if(LT_MODE STREQUAL "update")
    list(JOIN actual "\n" text)
    file(WRITE ${LT_ABI_LIST} "${text}\n")
    message(STATUS "Wrote ${LT_ABI_LIST}")
    return()
endif()

set(expected "")
if(EXISTS ${LT_ABI_LIST})
    file(STRINGS ${LT_ABI_LIST} expected)
endif()
set(added ${actual})
if(expected)
    list(REMOVE_ITEM added ${expected})
endif()
set(removed ${expected})
if(actual)
    list(REMOVE_ITEM removed ${actual})
endif()
if(added OR removed)
    get_filename_component(library_name ${LT_LIBRARY} NAME)
    set(report "The exports of ${library_name} differ from ${LT_ABI_LIST}.\n")
    foreach(symbol IN LISTS added)
        string(APPEND report "  + ${symbol}\n")
    endforeach()
    foreach(symbol IN LISTS removed)
        string(APPEND report "  - ${symbol}\n")
    endforeach()
    string(APPEND report "If the change is meant (a new or removed export), update the list with\n"
        "  cmake --build --preset dev --target abi-lists\n"
        "and commit it with the change; otherwise fix the export macro or the version script (.map) beside it.")
    message(FATAL_ERROR "${report}")
endif()
message(STATUS "${LT_ABI_LIST}: ${LT_LIBRARY} exports exactly the listed symbols")
