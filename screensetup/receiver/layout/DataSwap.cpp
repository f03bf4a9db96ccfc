/*
 * Lets the user choose a source for each output port and keeps the result in the receiver's
 * parameter set. The dialog loads the set's table into m_routing, and from then on a list choice,
 * a fixed pattern or a loaded file goes into m_routing and straight on to the set, without waiting
 * for OK. Code that changes the routing as a whole must also refresh the lists with their signals
 * blocked, because a list change reads all lists back. A custom routing is kept in a signed file
 * in the module folder. The last block registers the function that opens the dialog.
 */
#include "DataSwap.h"

#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QtEndian>
#include <cstring>

#include "Controls.h"
#include "RcvSettingHigh.h"
#include "ReceiverTexts.h"
#include "ltplatform/atomicfile/atomicfile.h"
#include "zk4common/MessageBus.h"
#include "zk4common/ModuleFolder.h"
#include "zk4controls/ProgressDlg.h"

namespace lt::screensetup {
namespace {

// {D21D12E8-8022-47B7-BA70-CE3E5B04EE32} as stored.
constexpr uint8_t kSignature[16] = {0xE8, 0x12, 0x1D, 0xD2, 0x22, 0x80, 0xB7, 0x47,
                                    0xBA, 0x70, 0xCE, 0x3E, 0x5B, 0x04, 0xEE, 0x32};
constexpr char kSwapSaveFailKey[] = "ScreenSetup_CDataSwapDlg_SaveFail";
// Left edge of the lists in each column of 16 ports; the labels start 40 to the left.
constexpr int kColumnX[4] = {50, 199, 348, 497};
// The first label id of each column, with 16 consecutive ids following from it. The blocks are not
// in column order: column 0 has 8222 to 8237, column 1 has 8206 to 8221.
constexpr int kLabelIds[4] = {8222, 8206, 8238, 8254};
constexpr int kHeaderIds[8] = {8132, 8133, 8134, 8135, 8136, 8137, 8138, 8139};

struct Button {
    int id;
    const char* text;
};
// The id is also the command given to OnCommand(). The no-swap button must stay first, since the
// stacked layout measures from it.
constexpr Button kButtons[] = {{8027, "不交换"}, {8025, "逆序"},   {8028, "奇偶交换"},
                               {8026, "方式一"}, {8029, "方式二"}, {8030, "方式三"},
                               {8031, "方式四"}, {8033, "自定义"}, {8032, "存为自定义"}};
// Tops below the no-swap button's bottom in a stacked column, OK and Cancel last.
constexpr int kStackedTops[] = {3, 29, 55, 81, 107, 133, 159, 185, 238, 264};

// The table is split over three arrays of the set, so port 20 is entry 4 of the second and port 40
// entry 8 of the third. The pointer leads into the set itself, and the port must be below 64.
uint8_t* Table(CHWParamRcvGeneral& g, int port) {
    return port < 16   ? g.GetDataSwap() + port
           : port < 32 ? g.GetDataSwapEx32() + port - 16
                       : g.GetDataSwapEx64() + port - 32;
}

}  // namespace

// Mode 1 gives 32 ports, and so does mode 0 if the low four bits of the extension are not all
// zero: 0x01 gives 32, 0x10 gives 16. Mode 3 gives 64 and any other mode 16.
int SwapPortCount(const CHWParamRcvGeneral& general) {
    const uint8_t mode = general.IsBCDAsClock();
    if (mode == 1 || (mode == 0 && (general.GetOutputExtendEx() & 0x0F) != 0)) return 32;
    return mode == 3 ? 64 : 16;
}

// Builds a pattern in which each source from 0 to n - 1 occurs once; entries from n on stay 0.
// Ports are taken as equal groups, two of 8 for 16 ports, two of 16 for 32, four of 16 for 64.
PortRouting FixedRouting(int command, int n) {
    PortRouting v{};
    const int groups = n == 64 ? 4 : 2;
    const int per = n / groups;
    for (int j = 0; j < n; ++j) {
        // q is the group of port j and i its place within the group; for 16 ports, port 9 is place
        // 1 of group 1.
        const int q = j / per, i = j % per;
        switch (command) {
            case 8025:
            case 8031:
                v[j] = n - 1 - j;
                break;
            case 8028:
                v[j] = j % 2 == 0 ? j + 1 : j - 1;
                break;
            case 8026:
                // Deals the sources out in turn: with 16 ports the first group gets 0, 2, 4 and so
                // on, the second 1, 3, 5.
                v[j] = groups * i + q;
                break;
            case 8029:
                // The same deal with the groups in reverse, so that the first group gets 1, 3, 5.
                v[j] = groups * i + (groups - 1 - q);
                break;
            case 8030:
                // Reverses the order of the groups but not the order within them: with 16 ports,
                // port 0 takes 8 and port 8 takes 0.
                v[j] = per * (groups - 1 - q) + i;
                break;
            default:  // 8027: no swap
                v[j] = j;
        }
    }
    return v;
}

PortRouting RoutingOf(const CHWParamRcvGeneral& general, int n) {
    PortRouting routing{};
    // Table() hands out a writable pointer and so needs a non-const set; here it is only read.
    auto& g = const_cast<CHWParamRcvGeneral&>(general);
    for (int k = 0; k < n; ++k) routing[k] = *Table(g, k);
    return routing;
}

void WriteRouting(const PortRouting& routing, int n, CHWParamRcvGeneral& general) {
    // Ports from n on are left as they are in the set.
    for (int k = 0; k < n; ++k) *Table(general, k) = uint8_t(routing[k]);
}

QString CustomRoutingPath() {
    const QString folder = GetModuleFolder();
    // Joined without a separator, so the folder must end in one. An empty path counts as a failure
    // for both reading and writing.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("default.exch");
}

// The file is the 16-byte signature followed by 64 little-endian 32-bit entries. On a false return
// the caller's routing is unchanged.
bool ReadCustomRouting(const QString& path, PortRouting& routing) {
    if (path.isEmpty()) return false;
    QFile file(path);
    // A complete file has 272 bytes, but 256 are enough: these hold 60 entries after the
    // signature, and the last four then come from the caller.
    if (!file.open(QIODevice::ReadOnly) || file.size() < 256) return false;
    const QByteArray head = file.read(16);
    if (head.size() != 16 || std::memcmp(head.constData(), kSignature, 16) != 0) return false;
    const QByteArray body = file.read(256);
    // A short file fills what it holds and keeps the rest.
    QByteArray bytes(256, 0);
    // The caller's entries are laid down first, in the file's byte order, so that the copy below
    // replaces only as many as the file supplies.
    for (int k = 0; k < 64; ++k) qToLittleEndian(routing[k], bytes.data() + 4 * k);
    std::memcpy(bytes.data(), body.constData(), size_t(body.size()));
    PortRouting read{};
    for (int k = 0; k < 64; ++k) {
        read[k] = qFromLittleEndian<int32_t>(bytes.constData() + 4 * k);
        // One entry out of range rejects the whole file, even if it belongs to a port the current
        // mode does not use.
        if (read[k] < 0 || read[k] > 63) return false;
    }
    routing = read;
    return true;
}

HRESULT WriteCustomRouting(const QString& path, const PortRouting& routing) {
    if (path.isEmpty()) return E_FAIL;
    QByteArray content(reinterpret_cast<const char*>(kSignature), 16);
    // All 64 entries are stored, whatever the port count of the dialog, which makes the file 272
    // bytes long.
    for (int32_t v : routing) {
        const int32_t le = qToLittleEndian(v);
        content.append(reinterpret_cast<const char*>(&le), 4);
    }
    return WriteFileAtomically(path, content);
}

CDataSwapDlg::CDataSwapDlg(CHWParamRcvGeneral* general, QWidget* parent)
    : QDialog(parent), m_general(general), m_ports(SwapPortCount(*general)) {
    setWindowTitle(QStringLiteral("输出口交换"));
    m_routing = RoutingOf(*general, m_ports);

    const int columns = m_ports / 16;
    // Labels and headers are made for all four columns, lists only for the ports in use.
    for (int c = 0; c < 4; ++c) {
        auto* target = MakeControl<QLabel>(this, kHeaderIds[2 * c], QStringLiteral("目标"));
        target->setGeometry(kColumnX[c] - 40, 12, 36, 20);
        auto* source = MakeControl<QLabel>(this, kHeaderIds[2 * c + 1], QStringLiteral("源"));
        source->setGeometry(kColumnX[c], 12, 69, 20);
        for (int k = 0; k < 16; ++k) {
            auto* label =
                MakeControl<QLabel>(this, kLabelIds[c] + k, QStringLiteral("J%1").arg(c * 16 + k + 1));
            label->setGeometry(kColumnX[c] - 40, 37 + 26 * k, 36, 21);
        }
    }
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(10);
    font.setBold(true);
    font.setItalic(true);
    for (int k = 0; k < m_ports; ++k) {
        auto* list = MakeControl<QComboBox>(this, kFirstList + k);
        list->setFont(font);
        list->setGeometry(kColumnX[k / 16], 37 + 26 * (k % 16), 69, 21);
        m_lists[k] = list;
    }

    QPushButton* buttons[11] = {};
    for (int i = 0; i < 9; ++i) {
        buttons[i] = MakeControl<QPushButton>(this, kButtons[i].id, QString::fromUtf8(kButtons[i].text));
        // Without this, Enter could press a routing button, as push buttons in a dialog are
        // auto-default.
        buttons[i]->setAutoDefault(false);
        buttons[i]->setGeometry(660, 37 + 30 * i, 90, 23);
        connect(buttons[i], &QPushButton::clicked, this, [this, id = kButtons[i].id] { OnCommand(id); });
    }
    buttons[9] = MakeControl<QPushButton>(this, 1, QStringLiteral("确定"));
    buttons[10] = MakeControl<QPushButton>(this, 2, QStringLiteral("取消"));
    buttons[9]->setGeometry(660, 37 + 30 * 9 + 23, 90, 23);
    buttons[10]->setGeometry(660, 37 + 30 * 10 + 23, 90, 23);
    connect(buttons[9], &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons[10], &QPushButton::clicked, this, &QDialog::reject);
    resize(770, 37 + 26 * 16 + 20);

    // Modes 0 and 1 stack the buttons beside the columns in use; others keep all four.
    if (general->IsBCDAsClock() <= 1) {
        for (int c = columns; c < 4; ++c) {
            for (int k = 0; k < 16; ++k) FindControl(this, kLabelIds[c] + k)->hide();
            FindControl(this, kHeaderIds[2 * c])->hide();
            FindControl(this, kHeaderIds[2 * c + 1])->hide();
        }
        // The buttons stack beside the last column in use.
        const int left = columns == 1 ? FindControl(this, 8133)->geometry().right() + 1 + 90
                                      : m_lists[16]->geometry().right() + 1 + 40;
        const QRect first = buttons[0]->geometry();
        // bottom() is the last row inside the rectangle, hence the 1. The first button ends at 60,
        // so the second starts at 63 and OK at 298.
        const int b = first.bottom() + 1;
        buttons[0]->move(left, first.top());
        for (int i = 1; i < 11; ++i)
            buttons[i]->setGeometry(left, b + kStackedTops[i - 1], first.width(), 23);
        const int w = width();
        // From a width of 770 this leaves 385 for one column and 445 for two.
        resize(w - w / 2 + (columns == 2 ? 60 : 0), qMax(height(), b + kStackedTops[9] + 33));
    }
    FillLists();
    // Connected only after the fill: the first item added to an empty list becomes current, and a
    // signal at that point would write this choice over the loaded routing.
    for (int k = 0; k < m_ports; ++k)
        connect(m_lists[k], &QComboBox::currentIndexChanged, this, [this] { OnListChanged(); });
    LocalizeDialog(this, kDialogId);
}

void CDataSwapDlg::FillLists() {
    IProgressDlg* progress = nullptr;
    // The progress window is for 32 or 64 ports only; otherwise, or if it cannot be created, the
    // pointer stays null and the later steps skip it.
    if (m_ports > 16 &&
        CreateProcessDlg(&progress, qobject_cast<QWidget*>(MessageBus::MainWindow())) == S_OK) {
        progress->SetTitle(
            Text(QString::fromLatin1(m_ports == 32 ? "IDS_READING_32MOUDLE" : "IDS_READING_64MOUDLE")));
        progress->Begin();
    }
    QStringList items;
    for (int i = 0; i < m_ports; ++i) items << QStringLiteral("J%1").arg(i + 1);
    for (int k = 0; k < m_ports; ++k) {
        QComboBox* list = m_lists[k];
        // The names count from 1 and the data from 0: J1 stands for source 0.
        for (int i = 0; i < m_ports; ++i) list->addItem(items[i], i);
        if (progress) progress->Progress(float(k + 1) / float(m_ports), 0);
        // An entry naming no item leaves the list without a selection.
        list->setCurrentIndex(list->findData(m_routing[k]));
    }
    if (progress) {
        progress->End(S_OK);
        DestroyProcessDlg(progress);
    }
}

void CDataSwapDlg::ShowRouting() {
    for (int k = 0; k < m_ports; ++k) {
        // Unblocked, the first list changed would call OnListChanged(), which would copy the old
        // choices of the lists not yet updated back into m_routing.
        const QSignalBlocker block(m_lists[k]);
        m_lists[k]->setCurrentIndex(m_lists[k]->findData(m_routing[k]));
    }
}

void CDataSwapDlg::OnListChanged() {
    for (int k = 0; k < m_ports; ++k) {
        const QVariant data = m_lists[k]->currentData();
        // A list without a selection has no data, so its entry is kept: a source of 40 in a
        // 16-port dialog stays 40 until the user picks an item.
        if (data.isValid()) m_routing[k] = data.toInt();
    }
    WriteRouting(m_routing, m_ports, *m_general);
}

void CDataSwapDlg::Apply(const PortRouting& routing) {
    // Entries beyond the ports in use keep what a loaded file put there, and saving writes them
    // out again.
    for (int k = 0; k < m_ports; ++k) m_routing[k] = routing[k];
    WriteRouting(m_routing, m_ports, *m_general);
    ShowRouting();
}

void CDataSwapDlg::OnCommand(int id) {
    switch (id) {
        case 8033: {
            // Starts from the current routing, which supplies the entries a short file lacks.
            PortRouting read = m_routing;
            if (!ReadCustomRouting(CustomRoutingPath(), read)) return;
            m_routing = read;
            WriteRouting(m_routing, m_ports, *m_general);
            ShowRouting();
            return;
        }
        case 8032:
            if (WriteCustomRouting(CustomRoutingPath(), m_routing) != S_OK)
                Say(Text(QString::fromLatin1(kSwapSaveFailKey)), PromptIcon::kWarning);
            return;
        default:
            // The remaining button ids are the fixed patterns, which FixedRouting() tells apart
            // itself.
            Apply(FixedRouting(id, m_ports));
    }
}

namespace {
// Nothing reads this constant; its initializer runs at program start and stores the opener, so
// callers can run the dialog through DataSwapDialog() without knowing the class.
[[maybe_unused]] const bool g_opener = [] {
    DataSwapDialog() = [](QWidget* parent, CHWParamRcvGeneral* general) {
        CDataSwapDlg dialog(general, parent);
        return dialog.exec();
    };
    return true;
}();
}  // namespace

}  // namespace lt::screensetup
