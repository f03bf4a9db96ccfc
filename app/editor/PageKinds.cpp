/*
 * Maps a project node to the number of the property page that shows it. Programs, pages and
 * regions have the fixed numbers 1 to 3; an item goes on to PageOfItemKind, which gives 4 to 26 by
 * its kind. Zero means no page, and it also answers for a null node and for an item node that does
 * not yield its IItem interface.
 */
#include "ltapp/editor/PageKinds.h"

#include "lt/unknown.h"
#include "showmodel/ItemKinds.h"

namespace lt::editor {

// Page numbers are not item kinds: Word is kind 11 but has page 12. Pictures and GIFs share page
// 5. A page added here must stay within kPageCount.
int32_t PageOfItemKind(int32_t kind) {
    switch (kind) {
        case ITEM_VIDEO:
            return 4;
        case ITEM_PICTURE:
        case ITEM_GIF:
            return 5;
        case ITEM_CLOCK:
            return 6;
        case ITEM_CALCTIME:
            return 7;
        case ITEM_WEATHER:
            return 8;
        case ITEM_FLASH:
            return 9;
        case ITEM_EXCEL:
            return 10;
        case ITEM_POWERPOINT:
            return 11;
        case ITEM_WORD:
            return 12;
        case ITEM_SINGLELINETEXT:
            return 13;
        case ITEM_MULTILINETEXT:
            return 14;
        case ITEM_TABLE:
            return 15;
        case ITEM_DATABASE:
            return 16;
        case ITEM_TV:
            return 17;
        case ITEM_EXE:
            return 18;
        case ITEM_TEMPERATURE:
            return 19;
        case ITEM_HUMIDITY:
            return 20;
        case ITEM_SMOKE:
            return 21;
        case ITEM_NOISE:
            return 22;
        case ITEM_AIRPOLLUTION:
            return 23;
        case ITEM_DESKTOPAREA:
            return 24;
        case ITEM_WEBPAGE:
            return 25;
        case ITEM_CAPTURECARD:
            return 26;
        default:
            return 0;
    }
}

int32_t GetPropertyPageKind(IPrjNode* node) {
    if (!node) return 0;
    switch (node->GetType()) {
        case PRJ_NODE_PROGRAM:
            return 1;
        case PRJ_NODE_PAGE:
            return 2;
        case PRJ_NODE_REGION:
            return 3;
        case PRJ_NODE_ITEM: {
            lt::ComPtr<IItem> item;
            if (LT_FAILED(node->QueryInterface(IID_IItem, item.PutVoid())) || !item) return 0;
            return PageOfItemKind(item->GetKind());
        }
        default:
            return 0;
    }
}

}  // namespace lt::editor
