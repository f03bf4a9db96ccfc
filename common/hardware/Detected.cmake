# Cards and screens found by detection, sending-card and monitor information,
# chip brightness:
# Zk4Common alone.
target_sources(Zk4Common PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RcvCardsInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SCInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MonitorManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChipBrightness.cpp)

lt_test(Zk4Detected_tests LABEL unit
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/tests/RcvCardsInfoTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tests/EDIDRawTest.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tests/ChipBrightnessTest.cpp
    LIBS Zk4Common)

# The monitor manager sets the other outputs' modes through XRandR.
find_package(X11 REQUIRED COMPONENTS Xrandr)
find_package(Qt6 6.4 REQUIRED COMPONENTS Gui)
target_link_libraries(Zk4Common PRIVATE X11::X11 X11::Xrandr Qt6::Gui)

# Under a two-head X server of the dummy driver that the test starts itself.
find_program(LT_XORG Xorg)
lt_test(Zk4Monitor_tests LABEL peer
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/MonitorManagerTest.cpp
    LIBS Zk4Common Qt6::Gui X11::X11 X11::Xrandr)
target_compile_definitions(Zk4Monitor_tests PRIVATE LT_XORG="${LT_XORG}")
