/*
 * Writes a VHDL simulation source that plays the receiving card's parameters as network frames.
 * The template data_emu.txt is read line by line, BuildEmulationText fetches the parameter packs
 * and replaces the template's markers with generated branches, and the result is saved as
 * data_emu.vhd. In the generated code y numbers the frame and x the byte position within it. The
 * export is reached through a hook set when the program loads.
 */
#include "EmulationExport.h"

#include <QStringList>
#include <algorithm>
#include <cstring>
#include <vector>

#include "SubDialogs.h"
#include "Zk4ScreenSetup.h"
#include "ltplatform/atomicfile/atomicfile.h"
#include "zk4common/AnsiText.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/RcvLayout.h"
#include "zk4common/RcvParamPacks.h"
#include "zk4common/StdioFileEx.h"

namespace lt::screensetup {

namespace {

QString Hex(uint8_t b) {
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

// One branch that puts a byte on the bus at position x: 42 and 0x0A give elsif x = 42 then P0_RXD
// <= X"0A";
QString Assign(int x, uint8_t b, const char* lead, const char* gap = " ") {
    return QString::fromLatin1(lead) + QStringLiteral("elsif x =") + QString::fromLatin1(gap) +
           QString::number(x) + QStringLiteral(" then P0_RXD <= X\"") + Hex(b) + QStringLiteral("\";");
}

// Opens the if chain that Close must end. Positions up to 17 are the gap, 18 to 24 the Ethernet
// preamble, 25 the start delimiter, 26 to 37 the two addresses, 38 the pack type and 39 and 40
// zeros. SubFrame then fills 41, and data starts at 42.
void FrameHead(QString& out, uint8_t type, const QString& comment) {
    out += QStringLiteral("    if x <= 17 then P0_RXDV <= '0'; P0_RXD <= X\"00\"; test_crc <= X\"00\";\n");
    out += QStringLiteral("    elsif x >= 18 and x <= 24 then P0_RXDV <= '1'; P0_RXD <= X\"55\";\n");
    out += QStringLiteral("    elsif x = 25 then P0_RXD <= X\"D5\";\n");
    const uint8_t mac[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    // The six bytes are used twice, so destination and source address are the same.
    for (int x = 26; x <= 37; ++x)
        out +=
            QStringLiteral("    elsif x = %1 then P0_RXD <= X\"%2\";\n").arg(x).arg(Hex(mac[(x - 26) % 6]));
    out += QStringLiteral("    elsif x = 38 then P0_RXD <= X\"%1\";     %2\n").arg(Hex(type), comment);
    out += QStringLiteral("    elsif x = 39 then P0_RXD <= X\"00\";     --流水号\n");
    out += QStringLiteral("    elsif x = 40 then P0_RXD <= X\"00\";\n");
}

void SubFrame(QString& out, int p) {
    out += QStringLiteral("elsif x =41 then P0_RXD <= X\"%1\";     --子帧编号\n").arg(Hex(uint8_t(p)));
}

void Close(QString& out) {
    out += QStringLiteral("    else\n       P0_RXDV <= '0';\nend if; \n");
}

// The last byte sits at 41 + n, so the filler takes over right after it: 256 bytes end at x = 297.
void DataLines(QString& out, const uint8_t* data, int n, bool filler) {
    for (int i = 0; i < n; ++i) out += Assign(42 + i, data[i], "       ", " ") + QStringLiteral(" \n");
    if (filler) out += QStringLiteral("       elsif x > %1 then P0_RXD <= X\"00\"; \n").arg(41 + n);
}

}  // namespace

// On failure status holds the HRESULT and the text is null; on success status is 0. Frames are
// numbered from 76 in the order they are built, card areas first and then the route table, so
// moving these blocks changes the numbers in the output.
QString BuildEmulationText(CHWParamReceiver& param, const QStringList& lines, int& status) {
    status = 0;
    int y = 76;
    QString cards, route, gamma, scan, basic, voids;

    std::vector<SCardAreaPack> areas(16);
    for (auto& a : areas) {
        std::memset(&a, 0, sizeof a);
        a.head[0] = 2;
    }
    // Passed as the room available; the route part below relies on the same variable coming back
    // as the number of packs.
    int count = int(areas.size());
    if (HRESULT hr = param.GetCardAreaPacks(areas.data(), &count); LT_FAILED(hr))
        return status = int(hr), QString();
    const int valid = param.GetRcvLayOut()->GetValidCount();
    // Rounds up, so one card more than a pack holds makes a second pack, and never goes past the
    // buffers.
    const int packs =
        std::min((valid + SCardAreaPack::kAreas - 1) / SCardAreaPack::kAreas, int(areas.size()));
    for (int p = 0; p < packs; ++p) {
        const int m = std::min(valid - p * SCardAreaPack::kAreas, int(SCardAreaPack::kAreas));
        cards += QStringLiteral("\nelsif y = %1 then       --写入控制区域，每张卡10个字节\n").arg(y++);
        FrameHead(cards, 2, QStringLiteral("--02表示控制区域"));
        SubFrame(cards, p);
        for (int i = 0; i < 10 * m; ++i)
            cards += Assign(42 + i, areas[size_t(p)].data[i], "       ", " ") + '\n';
        // A pack that is not full is padded with zeros. With a single card the data ends at x = 51
        // and the filler begins at 52.
        if (m < SCardAreaPack::kAreas)
            cards +=
                QStringLiteral("    elsif x>%1 and x<41+1280 then P0_RXD <= X\"00\";\n").arg(10 * m + 41);
        Close(cards);
    }

    std::vector<SPixelSequencePack> seq(SPixelSequencePack::kMaxPacks);
    for (auto& s : seq) {
        std::memset(&s, 0, sizeof s);
        s.head[0] = 3;
    }
    count = int(seq.size());
    if (HRESULT hr = param.GetPixelSequencePacks(seq.data(), &count); LT_FAILED(hr))
        return status = int(hr), QString();
    const SModuleInfo module = param.GetParamGeneral()->GetModuleInfo();
    int n = module.width * module.height;
    // Each pack carries up to 256 pixels of three bytes. A module of 32 x 16 has 512 pixels and
    // fills two packs; the clamp gives a pack beyond the last pixel no data lines.
    for (int p = 0; p < count; ++p, n -= 256) {
        const int m = std::clamp(n, 0, 256);
        route += QStringLiteral("\n   elsif y = %1 then       --写入走线表\n").arg(y++);
        FrameHead(route, 3, QStringLiteral("--03表示走线表"));
        SubFrame(route, p);
        for (int e = 0; e < m; ++e) {
            const int x = 42 + 3 * e;
            const uint8_t* d = seq[size_t(p)].data + 3 * e;
            route += Assign(x, d[0], "  ", " ").replace(QStringLiteral(" then"), QStringLiteral("  then")) +
                     Assign(x + 1, d[1], "", " ").replace(QStringLiteral(" then"), QStringLiteral("  then")) +
                     Assign(x + 2, d[2], "", " ").replace(QStringLiteral(" then"), QStringLiteral("  then")) +
                     '\n';
        }
        Close(route);
    }

    SGamaTablePack g{};
    g.head[0] = 4;
    if (HRESULT hr = param.GetGamaTable(&g); LT_FAILED(hr)) return status = int(hr), QString();
    for (int i = 0; i < 512; i += 2)
        gamma += Assign(42 + i, g.data[i], "  ", " ") + Assign(43 + i, g.data[i + 1], "", " ") + '\n';

    SScanTablePack s{};
    s.head[0] = 24;
    if (HRESULT hr = param.GetScanTable(&s); LT_FAILED(hr)) return status = int(hr), QString();
    for (int i = 0; i < 1024; ++i) scan += Assign(42 + i, s.data[i], "  ", " ") + '\n';

    SBasicParamPack b{};
    b.head[0] = 5;
    b.data[6] = 1, b.data[26] = 0x80, b.data[36] = 1;
    param.GetBasicParam(&b);
    DataLines(basic, b.data, 256, true);

    SVoidPointPack v{};
    v.head[0] = 16;
    param.GetVoidTablePack(&v);
    DataLines(voids, v.data, 1024, true);

    // At this point y is the first free frame number. With one card pack and two route packs it is
    // 79, so gamma gets 79, the scan schedule 80 and the basic parameters 81. Each marker includes
    // its closing -#, which keeps VOID_TABLE from matching inside VOID_TABLE_Y_INDEX.
    const std::pair<const char*, QString> markers[] = {
        {"#-CARDAREA-#", cards},
        {"#-BASICROUTE-#", route},
        {"#-BASICSCAN-#", QString()},
        {"#-GAMATABLE-#", gamma},
        {"#-BASICPARAM-#", basic},
        {"#-GAMA_Y_INDEX-#", QString::number(y)},
        {"#-SCANSCHEDULE_Y_INDEX-#", QString::number(y + 1)},
        {"#-BASIC_PARAM_Y_INDEX-#", QString::number(y + 2)},
        {"#-VOID_TABLE_Y_INDEX-#", QString::number(y + 3)},
        {"#-SWITCH_FRAME_Y_INDEX-#", QString::number(y + 4)},
        {"#-LEFT_Y_INDEX-#", QString::number(y + 5)},
        {"#-VOID_TABLE-#", voids},
        {"#-SCANSCHEDULE-#", scan},
    };
    QString out;
    // Taken by value because the replacement edits the line; one template line may grow into many.
    for (QString line : lines) {
        for (const auto& [marker, text] : markers) line.replace(QString::fromLatin1(marker), text);
        out += line + '\n';
    }
    return out;
}

// Returns 0 when the file is written, E_FAIL without parameters, -2 if the template cannot be
// opened, -3 if writing fails, or the HRESULT from building the text. The folder must end in a
// separator, as the file names are appended directly.
int ExportEmulationFile(CHWParamReceiver* param, const QString& folder) {
    if (!param) return int(E_FAIL);
    CStdioFileEx in;
    in.Open(folder + QStringLiteral("data_emu.txt"), CStdioFileEx::modeRead);
    if (!in.IsOpen()) return -2;
    QStringList lines;
    QString line;
    while (in.ReadString(line)) lines << line;
    in.Close();
    int status = 0;
    const QString text = BuildEmulationText(*param, lines, status);
    // Leaves before anything is written, so a failed build keeps an earlier output file.
    if (status != 0) return status;
    // ANSI text, one CR LF a line, as the template is read.
    const std::string ansi = lt::ansi::ToAnsi(text);
    QByteArray bytes(ansi.data(), qsizetype(ansi.size()));
    bytes.replace("\n", "\r\n");
    return lt::WriteFileAtomically(folder + QStringLiteral("data_emu.vhd"), bytes) == S_OK ? 0 : -3;
}

namespace {
// Without a callback the null parameter makes the export return E_FAIL.
int RunExport(QWidget*) {
    return ExportEmulationFile(Entry().Callback() ? Entry().Callback()->GetRcvParam() : nullptr,
                               GetModuleFolder());
}
// The variable exists only for its initialiser, which installs the hook during static
// initialisation; the comma expression gives it its value.
[[maybe_unused]] const bool g_registered = (DeveloperExportHook() = &RunExport, true);
}  // namespace

}  // namespace lt::screensetup
