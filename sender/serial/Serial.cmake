# The serial and USB link to the sending card and the sending-card commands,
# with the sending-card block and gamma pack compiled in hidden.
target_sources(Zk4Sender_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Com.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SendingCardOps.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SendingCardExports.cpp
    ${CMAKE_SOURCE_DIR}/common/hardware/HWParamSendingCard.cpp
    ${CMAKE_SOURCE_DIR}/common/hardware/SendingCardGama.cpp)
set_source_files_properties(
    ${CMAKE_SOURCE_DIR}/common/hardware/HWParamSendingCard.cpp
    ${CMAKE_SOURCE_DIR}/common/hardware/SendingCardGama.cpp
    TARGET_DIRECTORY Zk4Sender_core
    PROPERTIES COMPILE_DEFINITIONS ZK4HW_HIDDEN)
target_include_directories(Zk4Sender_core PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/common/hardware)
target_link_libraries(Zk4Sender_core PUBLIC lt_serial)

include(${CMAKE_SOURCE_DIR}/tests/support/SendingCardSim.cmake)
lt_test(Zk4Sender_serial_tests LABEL unit TIMEOUT 600
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/SerialLinkTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/SendingCardCommandsTest.cpp
    LIBS Zk4Sender_core zk4_threads_obj lt_sendingcard_sim)
