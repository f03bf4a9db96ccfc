# The sending-card simulator and the socat pseudo-terminal pair it runs on.
include_guard(GLOBAL)
add_library(lt_sendingcard_sim STATIC
    ${CMAKE_CURRENT_LIST_DIR}/SocatPtyPair.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SendingCardSimulator.cpp)
target_include_directories(lt_sendingcard_sim PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(lt_sendingcard_sim PUBLIC lt_include Threads::Threads)

# A noise meter on the same kind of line.
add_library(lt_noisemeter_sim STATIC ${CMAKE_CURRENT_LIST_DIR}/NoiseMeterSimulator.cpp)
target_include_directories(lt_noisemeter_sim PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(lt_noisemeter_sim PUBLIC lt_sendingcard_sim PRIVATE lt_serial)
