# The sending-card parameter block in Zk4Common (Zk4Sender compiles the same
# source into itself, hidden), and its tests.
add_library(zk4hw_sendingcard OBJECT ${CMAKE_CURRENT_LIST_DIR}/HWParamSendingCard.cpp)
target_link_libraries(zk4hw_sendingcard PUBLIC lt_include)
target_compile_definitions(zk4hw_sendingcard PRIVATE Zk4Common_EXPORTS)
target_link_libraries(Zk4Common PRIVATE zk4hw_sendingcard)

lt_test(zk4hw_sendingcard_tests LABEL unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/HWParamSendingCardTest.cpp
    LIBS zk4hw_sendingcard)
