# Fails when product code keeps or sets a language file path of its own: the
# process has one, held by Zk4Common (zk4common/LanguageFile.h) and chosen by
# lt_ui's SelectLanguage (app/ui/). Reported:
# - a QString variable named for a language path (g_languagePath, langPath ...)
#   anywhere in product code;
# - a call of SetLanguageFilePath or SetItemPaintLanguagePath outside app/ui/
#   and the files that declare or define them.
# Tests, fuzz targets and benchmarks may set the path as they need.
#   cmake -DLT_SOURCE_DIR=<tree> -P LanguagePath.cmake
# With -DLT_SELF_TEST=<scratch folder> it plants one offence of each kind, and
# the allowed uses beside them, in a tree made there and fails unless exactly
# the offences are reported.
cmake_minimum_required(VERSION 3.25)

set(LT_SETTER_HOMES
    include/zk4common/LanguageFile.h common/services/LanguageFile.cpp
    include/itempaint/ItemPaint.h itempaint/Helpers.cpp)

function(lt_language_path_offences source_dir out)
    file(GLOB_RECURSE files RELATIVE ${source_dir}
        ${source_dir}/*.h ${source_dir}/*.hpp ${source_dir}/*.cpp ${source_dir}/*.cc)
    set(offences "")
    foreach(file IN LISTS files)
        if(file MATCHES "^(build|\\.)" OR file MATCHES "(^|/)(tests|fuzz|bench)/")
            continue()
        endif()
        file(STRINGS ${source_dir}/${file} lines REGEX "[Ll]ang|LanguageFilePath")
        foreach(line IN LISTS lines)
            if(line MATCHES "^[ \t]*//")
                continue()
            endif()
            if(line MATCHES "QString[ \t&]+([A-Za-z_0-9]*[Ll]ang[A-Za-z_0-9]*[Pp]ath[A-Za-z_0-9]*)[ \t]*[;={]")
                list(APPEND offences "${file}: a language path of its own (${CMAKE_MATCH_1})")
            endif()
            if(line MATCHES "(SetLanguageFilePath|SetItemPaintLanguagePath)[ \t]*\\(")
                set(setter ${CMAKE_MATCH_1})
                if(NOT file MATCHES "^app/ui/" AND NOT file IN_LIST LT_SETTER_HOMES)
                    list(APPEND offences "${file}: sets the language path (${setter})")
                endif()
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
    file(WRITE ${LT_SELF_TEST}/app/ui/LangText.cpp "void Choose(const QString& path) { SetLanguageFilePath(path); }\n")
    file(WRITE ${LT_SELF_TEST}/itempaint/Helpers.cpp
        "void SetItemPaintLanguagePath(const QString& p) { SetLanguageFilePath(p); }\n")
    file(WRITE ${LT_SELF_TEST}/render/tests/TextTest.cpp "void Set() { SetItemPaintLanguagePath(\"x.ini\"); }\n")
    file(WRITE ${LT_SELF_TEST}/app/shell/MainDialog.cpp
        "// SetItemPaintLanguagePath(old) in a comment is no call\n"
        "void Start() { SetItemPaintLanguagePath(LanguageFilePath()); }\n")
    file(WRITE ${LT_SELF_TEST}/itempaint/Texts.cpp "static QString g_langFilePath;\nQString LangPathOf();\n")
    lt_language_path_offences(${LT_SELF_TEST} found)
    set(expected
        "app/shell/MainDialog.cpp: sets the language path (SetItemPaintLanguagePath)"
        "itempaint/Texts.cpp: a language path of its own (g_langFilePath)")
    list(SORT found)
    if(NOT found STREQUAL expected)
        list(JOIN found "\n  " found_text)
        message(FATAL_ERROR "planted offences not reported exactly; reported:\n  ${found_text}")
    endif()
    message(STATUS "the planted offences are reported, the allowed uses are not")
    return()
endif()

lt_language_path_offences(${LT_SOURCE_DIR} found)
if(found)
    list(JOIN found "\n  " text)
    message(FATAL_ERROR "a second language path (the process has one, set by lt_ui's SelectLanguage):\n  ${text}")
endif()
message(STATUS "one language path")
