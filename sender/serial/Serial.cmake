# The serial and USB link to the sending card and the sending-card commands,
# over the hidden copy of the hardware model (the sending-card block, the gamma
# pack of a parameter set).
target_sources(Zk4Sender_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Com.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SendingCardOps.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SendingCardExports.cpp)
target_include_directories(Zk4Sender_core PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(Zk4Sender_core PUBLIC lt_serial)

include(${CMAKE_SOURCE_DIR}/tests/support/SendingCardSim.cmake)
lt_test(Zk4Sender_serial_tests LABEL unit TIMEOUT 600
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/SerialLinkTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/SendingCardCommandsTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/UsbLinkTest.cpp
    LIBS Zk4Sender_core zk4_hardware_obj zk4_threads_obj lt_sendingcard_sim)

lt_fuzz(Zk4Sender_serial_reply_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/ReplyStreamFuzz.cpp
    LIBS Zk4Sender_core zk4_hardware_obj zk4_threads_obj
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/corpus)
lt_test(Zk4Sender_serial_exports_tests LABEL unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/SendingCardExportsLibraryTest.cpp
    LIBS Zk4Sender ${CMAKE_DL_LIBS})
