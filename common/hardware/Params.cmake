# Tests and the fuzz target of the parameter image, files and packs.
lt_test(Zk4HardwareParams_tests LABEL unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/HWParamFileTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/RcvParamPacksTest.cpp
    LIBS Zk4Common)

lt_fuzz(Zk4ParamImage_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/ParamImageFuzz.cpp
    LIBS Zk4Common
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/corpus)
