// The fonts of the suites that compare grabbed pictures (target
// lt_testfonts): fontconfig reads the support folder's file, which draws the
// dialogs' "宋体", "微软雅黑" and "system" with WenQuanYi Micro Hei. Call
// before the application is made (fontconfig reads its configuration once).
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace lt::test {

inline void UseTestFonts() {
    qputenv("FONTCONFIG_FILE", QByteArray(LT_TEST_FONTS_CONF));
}

}  // namespace lt::test
