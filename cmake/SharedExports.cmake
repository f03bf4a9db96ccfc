# Fails when two shared libraries of the program folder export one C++ symbol:
# a class defined in two libraries has two definitions in every program that
# loads both, whichever the loader binds first. LT_DIR is the program folder;
# LT_PLANT names a library copied in under a second name first (the check's
# own test, which must fail).
file(GLOB libraries ${LT_DIR}/*.so)
if(LT_PLANT)
    set(copy ${LT_SCRATCH}/libPlantedCopy.so)
    file(MAKE_DIRECTORY ${LT_SCRATCH})
    file(COPY_FILE ${LT_PLANT} ${copy})
    list(APPEND libraries ${copy})
endif()
if(NOT libraries)
    message(FATAL_ERROR "No shared libraries in ${LT_DIR}")
endif()

set(duplicates "")
foreach(library IN LISTS libraries)
    get_filename_component(name ${library} NAME)
    execute_process(COMMAND ${LT_NM} -D --defined-only ${library}
        OUTPUT_VARIABLE out RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${LT_NM} failed on ${library}")
    endif()
    string(REPLACE "\n" ";" lines "${out}")
    foreach(line IN LISTS lines)
        # Weak and unique definitions (inline functions, template instances)
        # are merged by the loader; only strong ones are two definitions.
        if(line MATCHES " [TDBR] (_Z[^ ]+)$")
            set(symbol ${CMAKE_MATCH_1})
            if(DEFINED "owner_${symbol}")
                list(APPEND duplicates "${symbol}: ${owner_${symbol}} and ${name}")
            else()
                set("owner_${symbol}" ${name})
            endif()
        endif()
    endforeach()
endforeach()
if(LT_PLANT)
    file(REMOVE ${copy})
endif()

if(duplicates)
    list(LENGTH duplicates count)
    list(JOIN duplicates "\n  " text)
    message(FATAL_ERROR "${count} C++ symbols are exported by two libraries:\n  ${text}")
endif()
list(LENGTH libraries count)
message(STATUS "No C++ symbol is exported by two of the ${count} libraries in ${LT_DIR}")
