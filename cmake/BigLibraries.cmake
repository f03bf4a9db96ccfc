# Fails when ldd loads one of the big libraries that only ItemPaint's modules
# may bring (QtWebEngine, Poppler, libavcodec, unixODBC) with a program.
#   cmake -DLT_LDD=<ldd> -DLT_FILE=<program or library> -P BigLibraries.cmake
# With -DLT_EXPECT_FOUND=ON it fails unless one is loaded: run on a module,
# it shows the check sees them.
cmake_minimum_required(VERSION 3.25)

foreach(var LT_LDD LT_FILE)
    if(NOT ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

execute_process(COMMAND ${LT_LDD} ${LT_FILE} OUTPUT_VARIABLE ldd_out RESULT_VARIABLE ldd_result)
if(NOT ldd_result EQUAL 0)
    message(FATAL_ERROR "${LT_LDD} failed on ${LT_FILE}")
endif()
string(REPLACE "\n" ";" lines "${ldd_out}")
set(found "")
foreach(line IN LISTS lines)
    if(line MATCHES "(libQt6WebEngine[A-Za-z]*|libpoppler[-a-z0-9]*|libavcodec|libodbc)\\.so")
        list(APPEND found ${CMAKE_MATCH_1})
    endif()
endforeach()

get_filename_component(name ${LT_FILE} NAME)
if(LT_EXPECT_FOUND)
    if(NOT found)
        message(FATAL_ERROR "${name} loads none of the big libraries, but it should")
    endif()
    message(STATUS "${name} loads ${found}")
    return()
endif()
if(found)
    list(JOIN found ", " text)
    message(FATAL_ERROR "${name} loads ${text}: only ItemPaint's modules may, when their items are made")
endif()
message(STATUS "${name} loads none of the big libraries")
