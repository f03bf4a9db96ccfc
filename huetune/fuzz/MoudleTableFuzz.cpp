// Detection answers, module sizes and presence maps through the card table:
// cards, addresses and merging must stay inside the card and its map.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "MoudleTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Line direction, split method, module width and height, sub-modules,
    // the answer's area, then the presence map.
    constexpr size_t kHead = 7 + lt::huetune::RcvMoudleIndexInfo::kAnswerBytes;
    if (size < kHead) return 0;
    const int line = data[0] % 6, split = data[1] % 7;
    const uint16_t mw = uint16_t(data[2] << 8 | data[3]), mh = uint16_t(data[4] << 8 | data[5]);
    lt::huetune::MoudleTable table;
    for (int i = 0; i < 2; ++i) {
        auto card = lt::huetune::RcvMoudleIndexInfo::FromAnswer(data + 7, size - 7, mw, mh, data[6]);
        if (!card) break;
        const size_t map = std::min(size - kHead, card->presence.size());
        if (map) std::memcpy(card->presence.data(), data + kHead, map);
        table.push_back(std::move(card));
    }
    lt::huetune::CalcModuleAddress(table, line, split);
    for (const auto& card : table) {
        if (card->modules.size() > size_t(lt::huetune::RcvMoudleIndexInfo::kMaxModules)) std::abort();
        for (const lt::huetune::UMoudleInfo& m : card->modules) {
            const bool addressed = m.group != 255 || m.position != 255;
            if (addressed && !card->Present(m.group, m.position)) std::abort();
            if (m.width < 0 || m.height < 0 || int64_t(m.x) + m.width > int64_t(card->x) + card->width ||
                int64_t(m.y) + m.height > int64_t(card->y) + card->height)
                std::abort();
        }
    }
    return 0;
}
