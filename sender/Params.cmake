# Command packets and card detection, parameter images to and from the cards,
# per-frame parameters and the parameter handles, over the hidden copy of the
# hardware model.
target_sources(Zk4Sender_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CommandPackets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParamWriter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RealTimeParam.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParamHandles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FunCard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Storage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PixelDetect.cpp)
# Parameter files and the read-back file are written atomically.
target_link_libraries(Zk4Sender_core PUBLIC lt_atomicfile)

lt_test(Zk4SenderParams_tests LABEL unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ParamUnitTest.cpp
    LIBS Zk4Sender_core zk4_hardware_obj zk4_threads_obj)
lt_test(Zk4SenderParams_net_tests LABEL net TIMEOUT 600
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ParamNetTest.cpp
    LIBS Zk4Sender_core zk4_hardware_obj zk4_threads_obj lt_testsupport)
lt_fuzz(Zk4SenderParams_answer_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/ParamAnswerFuzz.cpp
    LIBS Zk4Sender_core zk4_hardware_obj zk4_threads_obj
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/params_corpus)
lt_test(Zk4SenderParams_serial_tests LABEL unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ParamSerialTest.cpp
    LIBS Zk4Sender_core zk4_hardware_obj zk4_threads_obj lt_sendingcard_sim)
lt_fuzz(Zk4SenderFunCard_answer_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/FunCardAnswerFuzz.cpp
    LIBS Zk4Sender_core zk4_hardware_obj zk4_threads_obj
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/funcard_corpus)

# The pixel detection map: conversion in process, the exports over veth.
lt_test(Zk4PixelDetect_tests LABEL unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/PixelDetectTest.cpp
    LIBS Zk4Sender_core zk4_hardware_obj zk4_threads_obj)
lt_test(Zk4PixelDetect_net_tests LABEL net
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/PixelDetectNetTest.cpp
    LIBS Zk4Sender_core zk4_hardware_obj zk4_threads_obj lt_testsupport)
lt_fuzz(Zk4PixelDetect_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/PixelDetectFuzz.cpp
    LIBS Zk4Sender_core zk4_hardware_obj zk4_threads_obj
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/pixel_corpus)
# Card and module flash, correction coefficients and the logic program.
find_package(ZLIB REQUIRED)
target_sources(Zk4Sender_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FlashWrite.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CardFlash.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Coefficients.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LogicUpgrade.cpp)
target_link_libraries(Zk4Sender_core PUBLIC ZLIB::ZLIB)
lt_test(Zk4SenderCoefFlash_net_tests LABEL net TIMEOUT 900
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/CoefFlashNetTest.cpp
    LIBS Zk4Sender_core zk4_hardware_obj zk4_threads_obj lt_testsupport)
lt_test(Zk4SenderCoefFlash_serial_tests LABEL unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/CoefFlashSerialTest.cpp
    LIBS Zk4Sender_core zk4_hardware_obj zk4_threads_obj lt_sendingcard_sim)
lt_fuzz(Zk4SenderCoefFlash_answer_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/CoefFlashAnswerFuzz.cpp
    LIBS Zk4Sender_core zk4_hardware_obj zk4_threads_obj
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/coefflash_corpus)
