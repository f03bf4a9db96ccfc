#include "HotKeyFile.h"

#include <QFile>
#include <algorithm>
#include <cstring>

#include "ltplatform/atomicfile/atomicfile.h"
#include "zk4common/ModuleFolder.h"

namespace lt::shell {
namespace {

// {06C42B66-E902-4107-BB7B-0C125DDD38C0} in memory order.
constexpr uint8_t kSignature[16] = {0x66, 0x2B, 0xC4, 0x06, 0x02, 0xE9, 0x07, 0x41,
                                    0xBB, 0x7B, 0x0C, 0x12, 0x5D, 0xDD, 0x38, 0xC0};
constexpr uint32_t kVersion = 0x00010000;
constexpr int kHeaderBytes = 20;
constexpr int kFileBytes = kHeaderBytes + kHotKeyCount * int(sizeof(SHotKey));

void PutU32(char* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = char(v >> (8 * i));
}
uint32_t GetU32(const char* at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(at[i])) << (8 * i);
    return v;
}

void DecodeRecord(const char* r, SHotKey& k) {
    k.index = int32_t(GetU32(r));
    k.code = GetU32(r + 4);
    for (int c = 0; c < 26; ++c) k.text[c] = char16_t(uint8_t(r[8 + 2 * c]) | uint8_t(r[9 + 2 * c]) << 8);
    k.text[25] = 0;  // whatever the file holds, the text ends
}

}  // namespace

HotKeyTable DefaultHotKeys() {
    HotKeyTable t;
    for (int i = 0; i < kHotKeyCount; ++i) t[size_t(i)].index = i;
    for (int i = 0; i < 9; ++i) {
        t[size_t(i)].code = (kHotKeyCtrl << 16) | uint32_t('1' + i);
        SetHotKeyText(t[size_t(i)], QStringLiteral("Ctrl+%1").arg(i + 1));
    }
    const struct {
        int index;
        uint32_t code;
        const char* text;
    } rest[] = {{kHotKeyHelp, 112, "F1"},         {kHotKeyPause, 32, "SPACE"},
                {kHotKeyPlay, 'P', "P"},          {kHotKeyStop, 'S', "S"},
                {kHotKeyPrevPage, 33, "PAGE UP"}, {kHotKeyNextPage, 34, "PAGE DOWN"}};
    for (const auto& r : rest) {
        t[size_t(r.index)].code = r.code;
        SetHotKeyText(t[size_t(r.index)], QString::fromLatin1(r.text));
    }
    return t;
}

QString HotKeyText(const SHotKey& key) {
    size_t n = 0;
    while (n < std::size(key.text) && key.text[n]) ++n;
    return QString::fromUtf16(key.text, qsizetype(n));
}

void SetHotKeyText(SHotKey& key, const QString& text) {
    std::memset(key.text, 0, sizeof(key.text));
    const QString kept = text.left(25);
    std::memcpy(key.text, kept.utf16(), size_t(kept.size()) * 2);
}

QString HotKeyFilePath() {
    return GetModuleFolder() + QStringLiteral("data/hotkey.dat");
}

bool ReadHotKeyFile(const QString& path, HotKeyTable* table) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.read(kFileBytes);
    if (bytes.size() != kFileBytes || std::memcmp(bytes.constData(), kSignature, 16) != 0 ||
        GetU32(bytes.constData() + 16) != kVersion)
        return false;
    for (int i = 0; i < kHotKeyCount; ++i)
        DecodeRecord(bytes.constData() + kHeaderBytes + i * int(sizeof(SHotKey)), (*table)[size_t(i)]);
    return true;
}

int ReadHotKeyRecords(const QString& path, HotKeyTable* table) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = f.read(kFileBytes);
    if (bytes.size() < kHeaderBytes || std::memcmp(bytes.constData(), kSignature, 16) != 0 ||
        GetU32(bytes.constData() + 16) != kVersion)
        return -1;
    const int whole = std::min(kHotKeyCount, int(bytes.size() - kHeaderBytes) / int(sizeof(SHotKey)));
    for (int i = 0; i < whole; ++i)
        DecodeRecord(bytes.constData() + kHeaderBytes + i * int(sizeof(SHotKey)), (*table)[size_t(i)]);
    return whole;
}

QByteArray HotKeyFileBytes(const HotKeyTable& table) {
    QByteArray b(kFileBytes, '\0');
    std::memcpy(b.data(), kSignature, 16);
    PutU32(b.data() + 16, kVersion);
    for (int i = 0; i < kHotKeyCount; ++i) {
        char* r = b.data() + kHeaderBytes + i * int(sizeof(SHotKey));
        const SHotKey& k = table[size_t(i)];
        PutU32(r, uint32_t(k.index));
        PutU32(r + 4, k.code);
        for (int c = 0; c < 26; ++c) {
            r[8 + 2 * c] = char(k.text[c] & 0xFF);
            r[9 + 2 * c] = char(k.text[c] >> 8);
        }
    }
    return b;
}

HRESULT WriteHotKeyFile(const QString& path, const HotKeyTable& table) {
    return lt::WriteFileAtomically(path, HotKeyFileBytes(table), true);
}

QString HotKeyName(uint32_t vk) {
    switch (vk) {
        case 8:
            return QStringLiteral("BACKSPACE");
        case 20:
            return QStringLiteral("Caps Lock");
        case 32:
            return QStringLiteral("SPACE");
        case 33:
            return QStringLiteral("PAGE UP");
        case 34:
            return QStringLiteral("PAGE DOWN");
        case 37:
            return QStringLiteral("LEFT");
        case 38:
            return QStringLiteral("UP");
        case 39:
            return QStringLiteral("RIGHT");
        case 40:
            return QStringLiteral("DOWN");
        case 146:
            return QStringLiteral("=");
        case 186:
            return QStringLiteral(";");
        case 187:
            return QStringLiteral("+");
        case 188:
            return QStringLiteral(",");
        case 189:
            return QStringLiteral("-");
        case 190:
            return QStringLiteral(".");
        case 191:
            return QStringLiteral("/");
        case 192:
            return QStringLiteral("`");
        case 219:
            return QStringLiteral("[");
        case 220:
            return QStringLiteral("\\");
        case 221:
            return QStringLiteral("]");
        case 222:
            return QStringLiteral("'");
        default:
            break;
    }
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return QString(QChar(char16_t(vk)));
    if (vk >= 112 && vk <= 122) return QStringLiteral("F%1").arg(vk - 111);
    return {};
}

QString HotKeyPrefix(uint32_t m) {
    static const char* const kPrefixes[8] = {"",     "Ctrl+",     "Shift+",     "Ctrl+Shift+",
                                             "Alt+", "Ctrl+Alt+", "Shift+Alt+", "Ctrl+Shift+Alt+"};
    return QString::fromLatin1(kPrefixes[m & 7]);
}

uint32_t HotKeyModifiers(Qt::KeyboardModifiers mods) {
    return (mods & Qt::ControlModifier ? kHotKeyCtrl : 0) | (mods & Qt::ShiftModifier ? kHotKeyShift : 0) |
           (mods & Qt::AltModifier ? kHotKeyAlt : 0);
}

uint32_t VirtualKeyOf(int key, Qt::KeyboardModifiers mods) {
    if (mods & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return 96 + uint32_t(key - Qt::Key_0);
        switch (key) {
            case Qt::Key_Asterisk:
                return 106;
            case Qt::Key_Plus:
                return 107;
            case Qt::Key_Comma:
                return 108;
            case Qt::Key_Minus:
                return 109;
            case Qt::Key_Period:
                return 110;
            case Qt::Key_Slash:
                return 111;
            default:
                break;  // the keypad's navigation and Enter keys are the main ones
        }
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return uint32_t(key);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return uint32_t(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + uint32_t(key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        case Qt::Key_Pause:
            return 19;
        case Qt::Key_CapsLock:
            return 20;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Print:
            return 44;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_Meta:
            return 91;
        case Qt::Key_Menu:
            return 93;
        case Qt::Key_NumLock:
            return 144;
        case Qt::Key_ScrollLock:
            return 145;
        // Shifted digits of a US keyboard are their digits' keys.
        case Qt::Key_ParenRight:
            return '0';
        case Qt::Key_Exclam:
            return '1';
        case Qt::Key_At:
            return '2';
        case Qt::Key_NumberSign:
            return '3';
        case Qt::Key_Dollar:
            return '4';
        case Qt::Key_Percent:
            return '5';
        case Qt::Key_AsciiCircum:
            return '6';
        case Qt::Key_Ampersand:
            return '7';
        case Qt::Key_Asterisk:
            return '8';
        case Qt::Key_ParenLeft:
            return '9';
        case Qt::Key_Semicolon:
        case Qt::Key_Colon:
            return 186;
        case Qt::Key_Equal:
        case Qt::Key_Plus:
            return 187;
        case Qt::Key_Comma:
        case Qt::Key_Less:
            return 188;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            return 189;
        case Qt::Key_Period:
        case Qt::Key_Greater:
            return 190;
        case Qt::Key_Slash:
        case Qt::Key_Question:
            return 191;
        case Qt::Key_QuoteLeft:
        case Qt::Key_AsciiTilde:
            return 192;
        case Qt::Key_BracketLeft:
        case Qt::Key_BraceLeft:
            return 219;
        case Qt::Key_Backslash:
        case Qt::Key_Bar:
            return 220;
        case Qt::Key_BracketRight:
        case Qt::Key_BraceRight:
            return 221;
        case Qt::Key_Apostrophe:
        case Qt::Key_QuoteDbl:
            return 222;
        default:
            return 0;
    }
}

}  // namespace lt::shell
