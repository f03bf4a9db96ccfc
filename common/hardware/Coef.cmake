# Correction coefficients: the area data, the colour and chroma maps and
# their files (Zk4Common alone).
find_package(ZLIB REQUIRED)
target_sources(Zk4Common PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CoefText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AreaCoefData.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HueTuneCoef.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChromaCorrectCoef.cpp)
target_link_libraries(Zk4Common PRIVATE ZLIB::ZLIB lt_atomicfile)

# Golden files made by a script of their own from Python's struct and zlib.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(coef_golden ${CMAKE_CURRENT_BINARY_DIR}/coef_golden)
add_custom_command(
    OUTPUT ${coef_golden}/stamp
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/tests/make_coef.py ${coef_golden}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/make_coef.py
    COMMENT "Golden coefficient files")
add_custom_target(zk4_coef_golden DEPENDS ${coef_golden}/stamp)

lt_test(Zk4Coef_tests LABEL unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/CoefMapsTest.cpp
    LIBS Zk4Common ZLIB::ZLIB)
add_dependencies(Zk4Coef_tests zk4_coef_golden)
target_compile_definitions(Zk4Coef_tests PRIVATE ZK4COEF_GOLDEN_DIR="${coef_golden}")

lt_fuzz(Zk4CoefFiles_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/CoefFilesFuzz.cpp
    LIBS Zk4Common
    CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/coef_corpus)
