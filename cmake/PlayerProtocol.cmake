# Fails when the player protocol is written anywhere but its one definition
# (include/walllink/PlayerProtocol.h and walllink/client/PlayerProtocol.cpp),
# which both ends (WallLink and the daemon TideMonitor) build and read through.
# Reported, in the folders that speak the protocol:
# - number: a message number of the protocol, in decimal or hex, in daemon/,
#   walllink/ (but walllink/viewer/), app/remote/ or app/shell/DaemonLink.*;
# - offset: a field read or written at a literal offset (lt::ReadLE32(body + 18),
#   std::memcpy(b.data() + 2, ...)) or an integer put together by hand from its
#   bytes (p[0] | p[1] << 8), in daemon/, walllink/client/ or app/shell/DaemonLink.*.
#   The framing under the messages (walllink/client/BaseSocket.cpp) keeps its
#   own frame header.
# Tests and benchmarks are the protocol's independent peers and spell it as
# they need; fuzz targets read through the shared functions like the product.
#   cmake -DLT_SOURCE_DIR=<tree> -P PlayerProtocol.cmake
# With -DLT_SELF_TEST=<scratch folder> it plants one offence of each kind, and
# the allowed uses beside them, in a tree made there and fails unless exactly
# the offences are reported.
cmake_minimum_required(VERSION 3.25)

set(LT_PROTOCOL_HOMES include/walllink/PlayerProtocol.h walllink/client/PlayerProtocol.cpp)
set(LT_FRAMING_HOME walllink/client/BaseSocket.cpp)
set(LT_MESSAGE_NUMBERS 1005 1006 1010 1011 1015 1020 1025 1030 1031 1035 1036 1040 1045 1046 1050 1056 1060)

function(lt_protocol_offences source_dir out)
    set(alternatives "")
    foreach(number IN LISTS LT_MESSAGE_NUMBERS)
        math(EXPR hex "${number}" OUTPUT_FORMAT HEXADECIMAL)
        string(TOLOWER "${hex}" hex)
        list(APPEND alternatives ${number} ${hex})
    endforeach()
    list(JOIN alternatives "|" alternatives)
    set(number_rx "(^|[^0-9A-Za-z_.])(${alternatives})([^0-9A-Za-z_.]|$)")
    # A call (not a method's) whose first argument is a buffer and a literal.
    set(offset_rx
        "(^|[^.A-Za-z0-9_])[A-Za-z_][A-Za-z0-9_:]*[ \t]*\\([ \t]*[A-Za-z_][A-Za-z0-9_]*(\\.data\\(\\))?[ \t]*\\+[ \t]*[0-9]+[ \t]*[,)]")
    set(shift_rx "\\][ \t]*<<[ \t]*(8|16|24)([^0-9]|$)")

    file(GLOB_RECURSE files RELATIVE ${source_dir}
        ${source_dir}/*.h ${source_dir}/*.hpp ${source_dir}/*.cpp ${source_dir}/*.cc)
    set(offences "")
    foreach(file IN LISTS files)
        if(file MATCHES "^(build|\\.)" OR file MATCHES "(^|/)(tests|bench)/" OR file IN_LIST LT_PROTOCOL_HOMES)
            continue()
        endif()
        set(numbers_here FALSE)
        set(offsets_here FALSE)
        # The viewer speaks through its transport only, and its dialogs' control
        # ids share the messages' range; so do the function-card dialog's and the
        # timed-table editors', which speak no player protocol, and the player
        # dialogs' control numbers.
        if((file MATCHES "^(daemon|walllink|app/remote)/" AND NOT file MATCHES "^walllink/viewer/"
            AND NOT file MATCHES "^app/remote/(include/ltapp/remote/)?(RemoteCtrl|TimingCmdDialogs)\\."
            AND NOT file STREQUAL "app/remote/PlayerControls.h")
           OR file MATCHES "^app/shell/DaemonLink\\.")
            set(numbers_here TRUE)
        endif()
        if((file MATCHES "^(daemon|walllink/client)/" OR file MATCHES "^app/shell/DaemonLink\\.")
           AND NOT file STREQUAL LT_FRAMING_HOME)
            set(offsets_here TRUE)
        endif()
        if(NOT numbers_here AND NOT offsets_here)
            continue()
        endif()
        file(STRINGS ${source_dir}/${file} lines)
        set(line_no 0)
        foreach(line IN LISTS lines)
            math(EXPR line_no "${line_no} + 1")
            string(TOLOWER "${line}" lower)
            if(numbers_here AND lower MATCHES "${number_rx}")
                list(APPEND offences "${file}:${line_no}: a message number (${CMAKE_MATCH_2})")
            endif()
            if(offsets_here AND NOT line MATCHES "^[ \t]*//" AND (line MATCHES "${offset_rx}" OR line MATCHES "${shift_rx}"))
                list(APPEND offences "${file}:${line_no}: a field at a literal offset")
            endif()
        endforeach()
    endforeach()
    set(${out} "${offences}" PARENT_SCOPE)
endfunction()

if(NOT LT_SOURCE_DIR)
    message(FATAL_ERROR "LT_SOURCE_DIR is not set")
endif()

if(LT_SELF_TEST)
    file(REMOVE_RECURSE ${LT_SELF_TEST})
    # The offences: a copy of one message number in the daemon, a field at a
    # literal offset in the client, a hand-made integer in the main program's link.
    file(WRITE ${LT_SELF_TEST}/daemon/ServiceManager.cpp
        "// the logon is kMsgLogon\nbool Logon(uint16_t type) { return type == 1005; }\n")
    file(WRITE ${LT_SELF_TEST}/walllink/client/PlayerMessages.cpp
        "uint32_t Count(const uint8_t* body) { return lt::ReadLE32(body + 18); }\n")
    file(WRITE ${LT_SELF_TEST}/app/shell/DaemonLink.cpp
        "uint16_t Kind(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }\n")
    # The allowed uses.
    file(WRITE ${LT_SELF_TEST}/include/walllink/PlayerProtocol.h "enum : uint16_t { kMsgLogon = 1005 };\n")
    file(WRITE ${LT_SELF_TEST}/walllink/client/PlayerProtocol.cpp
        "uint32_t Count(const uint8_t* body) { return lt::ReadLE32(body + 18); }\n")
    file(WRITE ${LT_SELF_TEST}/walllink/client/BaseSocket.cpp "void Head(uint8_t* h, uint16_t t) { lt::WriteLE16(h + 4, t); }\n")
    file(WRITE ${LT_SELF_TEST}/daemon/tests/ScriptedController.h "constexpr uint16_t kLogon = 1005;\n")
    file(WRITE ${LT_SELF_TEST}/daemon/FileReceiver.cpp
        "int64_t At(const uint8_t* b) { return int64_t(lt::ReadLE64(b + kOffsetAt)); }\nconstexpr int kBuffer = 10050;\n"
        "QString Rest(const QString& p) { return p.mid(kName.size() + 1); }\n// 2 x (length + 1) bytes\n")
    file(WRITE ${LT_SELF_TEST}/app/shell/LoginDialogs.cpp "void Make() { Control(1005); }\n")
    lt_protocol_offences(${LT_SELF_TEST} found)
    set(expected
        "app/shell/DaemonLink.cpp:1: a field at a literal offset"
        "daemon/ServiceManager.cpp:2: a message number (1005)"
        "walllink/client/PlayerMessages.cpp:1: a field at a literal offset")
    list(SORT found)
    if(NOT found STREQUAL expected)
        list(JOIN found "\n  " found_text)
        message(FATAL_ERROR "planted offences not reported exactly; reported:\n  ${found_text}")
    endif()
    message(STATUS "the planted offences are reported, the allowed uses are not")
    return()
endif()

lt_protocol_offences(${LT_SOURCE_DIR} found)
if(found)
    list(JOIN found "\n  " text)
    message(FATAL_ERROR
        "the player protocol written outside include/walllink/PlayerProtocol.h and its implementation:\n  ${text}")
endif()
message(STATUS "the player protocol has one definition")
