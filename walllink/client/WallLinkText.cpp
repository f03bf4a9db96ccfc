#include "walllink/WallLinkText.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "walllink/Viewer.h"
#include "zk4common/Language.h"

namespace walllink {

namespace {

constexpr int kSlots = 16;
constexpr qsizetype kSlotUnits = 255;  // with the terminator

struct Texts {
    std::mutex lock;
    CLanguage language;
    int next = 0;
    std::array<std::array<char16_t, kSlotUnits>, kSlots> ring{};
};

Texts& Table() {
    static Texts t;
    return t;
}

// Under the lock: the text into the next slot.
const char16_t* Put(Texts& t, const QString& text) {
    auto& slot = t.ring[size_t(t.next)];
    const qsizetype n = std::min(text.size(), kSlotUnits - 1);
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, slot.begin());
    slot[size_t(n)] = 0;
    t.next = (t.next + 1) % kSlots;
    return slot.data();
}

}  // namespace

const char16_t* GetLanguageText(const QString& key) {
    Texts& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    return Put(t, t.language.GetString(key));
}

QString LanguageText(const QString& key) {
    Texts& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    return QString::fromUtf16(Put(t, t.language.GetString(key)));
}

QString LanguageFile() {
    Texts& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    return t.language.File();
}

}  // namespace walllink

HRESULT SetWallLinkLanPath(const QString& path) {
    walllink::Texts& t = walllink::Table();
    std::lock_guard<std::mutex> hold(t.lock);
    t.language.SetFile(path);
    return S_OK;
}
