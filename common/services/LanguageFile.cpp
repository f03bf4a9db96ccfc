#include "zk4common/LanguageFile.h"

#include <mutex>

namespace {
std::mutex g_lock;
QString g_path;
}  // namespace

void SetLanguageFilePath(const QString& path) {
    std::lock_guard hold(g_lock);
    g_path = path;
}

QString GetLanguageFilePath() {
    std::lock_guard hold(g_lock);
    return g_path;
}
