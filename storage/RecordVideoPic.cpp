/*
 * Edits a list of pictures and videos through a tree, previews the selected node in the screen
 * window and records the whole list into the cards. An edit goes to m_list first and then to the
 * tree, so child i of the root stands for item i of the list. A change of selection picks the
 * settings page and restarts CRegionPlayer, which gives the dialog as receiver to the engine. A
 * send makes the writer and then plays the list anew; EndRecording goes back through player,
 * writer, preview and controls in that order.
 */
#include "RecordVideoPic.h"

#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

#include "LibraryState.h"
#include "Messages.h"
#include "ResourcePages.h"
#include "ltplatform/controlkit/ToolBar.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/PrjNode.h"
#include "showmodel/ShowModel.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4sender/Zk4Sender.h"
#include "zk4storage/IZk4StorageCallbacker.h"

namespace lt::storage {

namespace {

// Mask for Zk4IsSenderRunning and EnsureNetCard; a zero result from the first means the sender is
// running.
constexpr int kAdapter = 1;
// GetType() values that Play can turn into a region: a region plays as it is, an item through a
// clone. For other types no engine is made.
constexpr int kNodeRegion = 4;
constexpr int kNodeItem = 5;

// The first six follow the button order in MakeToolBar, which numbers its buttons upwards from
// 32771; the last two come from the add menu.
enum : int {
    kCmdAdd = 32771,
    kCmdUp = 32772,
    kCmdDown = 32773,
    kCmdDelete = 32774,
    kCmdLoad = 32775,
    kCmdSave = 32776,
    kCmdAddPictures = 1793,
    kCmdAddVideos = 1794,
};

const char kPictureFilter[] =
    "Photo File(*.bmp;*.png;*.jpg;*.tiff)|*.bmp;*.png;*.jpg;*.tiff|All File(*.*)|*.*||";
const char kVideoFilter[] =
    "Supported File(*.avi;*.rmvb;*.rm;*.wmv;*.asf;*.mpeg;*.vob;*.mpg;*.mkv;*.ts;*.tp;*.mov)|"
    "*.avi;*.rmvb;*.rm;*.wmv;*.asf;*.mpeg;*.vob;*.mpg;*.mkv;*.ts;*.tp;*.mov|All File(*.*)|*.*||";
const char kListFilter[] = "Resource file(*.list)|*.list||";

// A tree entry keeps its node alive while it shows it.
class CNodeItem final : public QTreeWidgetItem {
public:
    CNodeItem(IPrjNode* node, const QString& text) : m_node(node) { setText(0, text); }
    IPrjNode* Node() const { return m_node.Get(); }

private:
    lt::ComPtr<IPrjNode> m_node;
};

// Null for a null item as well as for one that is not a CNodeItem, so currentItem() can be passed
// in unchecked.
IPrjNode* NodeOf(QTreeWidgetItem* item) {
    auto* node = dynamic_cast<CNodeItem*>(item);
    return node ? node->Node() : nullptr;
}

// The toolbar's own pictures: a glyph per command on a plain tile.
QImage Glyph(const QString& text) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(0x30, 0x60, 0xA0));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

}  // namespace

CRegionPlayer::CRegionPlayer() {
    Prj_CreateRegion(m_preview.Put());
}

void CRegionPlayer::Stop() {
    if (m_engine) {
        if (lt::ComPtr<IScrnBufProvider> provider = m_engine.As<IScrnBufProvider>()) {
            // Delivery is switched off and the receiver detached before the engine stops, so the
            // engine no longer refers to the dialog when it is let go.
            provider->EnableBuffer(0);
            provider->SetReceiver(nullptr);
        }
        m_engine->Stop();
        m_engine.Reset();
    }
    m_node.Reset();
}

// A null node or host leaves the current playback untouched. Past that point Node() names the
// requested node even if no engine could be made, so a later settings change can try it again.
void CRegionPlayer::Play(IPrjNode* node, QWindow* host, IScrnBufReciever* receiver, int32_t loop) {
    if (!node || !host) return;
    // The node first: it may be the one being played.
    lt::ComPtr<IPrjNode> keep(node);
    // Stop clears m_node and ends the engine that may still be rendering m_preview, so it must run
    // before either is set up again.
    Stop();
    m_node = std::move(keep);
    lt::ComPtr<IRegion> region;
    if (m_node->GetType() == kNodeRegion) {
        region = m_node.As<IRegion>();
    } else if (m_node->GetType() == kNodeItem) {
        // The clone gets the rectangle of the region its original lies in, so it is laid out as in
        // the list: with a list region of 256 by 128 the preview region is 256 by 128 too.
        const SRegionRect rect = [&] {
            lt::ComPtr<IRegion> parent;
            m_node->GetParent(IID_IRegion, reinterpret_cast<void**>(parent.Put()));
            return parent ? parent->GetRect() : SRegionRect{};
        }();
        // Drops the clone of the previous preview; otherwise the earlier item would play along
        // with the new one.
        m_preview->RemoveAllItems();
        m_preview->SetRect(rect.X, rect.Y, rect.Width, rect.Height);
        // A clone: adding the item itself would take it from the list.
        lt::ComPtr<IItem> copy;
        if (LT_FAILED(m_node->Clone(IID_IItem, reinterpret_cast<void**>(copy.Put()))) || !copy) return;
        m_preview->AddItem(copy.Get());
        region = m_preview;
    }
    if (!region) return;
    lt::ComPtr<IRenderEngine> engine;
    if (LT_FAILED(CreateRegionRenderEngine(engine.Put(), region.Get(), host, 0, FrameInterval(), nullptr,
                                           loop, loop, nullptr, nullptr)))
        return;
    // The receiver is in place before the buffer is enabled, the reverse of the order in Stop.
    if (receiver) {
        if (lt::ComPtr<IScrnBufProvider> provider = engine.As<IScrnBufProvider>()) {
            provider->SetReceiver(receiver);
            provider->EnableBuffer(1);
        }
    }
    // The member is set only once the engine is fully wired, so Playing() stays false after any of
    // the early returns above.
    m_engine = std::move(engine);
    m_engine->Play();
}

CRecordVideoPic::CRecordVideoPic(IZk4StorageCallbacker* callback, CScrnInfo* screen, QWidget* parent)
    : CFrameRecorder(5004, callback, screen, parent), m_list(screen->GetWidth(), screen->GetHeight()) {
    setWindowTitle(QStringLiteral("Record pictures and videos"));
    MakeSharedControls(5005, 5006, 5004);
    m_tree = Numbered(new QTreeWidget(this), 5013);
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* frame = Numbered(new QFrame(this), 5008);
    frame->hide();
    m_listPage = new CConfigCommenDlg(this);
    m_picPage = new CConfigPicDlg(this);
    m_videoPage = new CConfigVideoDlg(this);
    m_picPage->hide();
    m_videoPage->hide();
    MakeToolBar();

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_toolbar, 0, 0, 1, 3);
    grid->addWidget(m_tree, 1, 0, 1, 1);
    // The four widgets share one grid cell; ShowPageOfSelection keeps one of the three pages
    // visible, and the frame stays hidden.
    for (QWidget* place : std::initializer_list<QWidget*>{frame, m_listPage, m_picPage, m_videoPage})
        grid->addWidget(place, 1, 1, 1, 2);
    LayOutShared(grid, 2);

    connect(m_send, &QPushButton::clicked, this, [this] { OnSend(); });
    connect(m_stop, &QPushButton::clicked, this, [this] { OnStop(); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { OnSelectionChanged(); });
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Only the root opens the menu; a click on empty space gives a null item and does not
        // match. The position is in viewport coordinates, hence the mapping through the viewport.
        if (m_tree->itemAt(at) == m_tree->topLevelItem(0)) OpenAddMenu(m_tree->viewport()->mapToGlobal(at));
    });

    InitShared(Zk4IsSenderRunning(kAdapter) == 0);
    // The main program stays in record mode while the dialog is open.
    m_callback->EnterRecordMode();
    m_callback->SetRecordWnd(this);
    // RebuildTree selects the root with signals blocked, so the first preview has to be started by
    // hand after it.
    RebuildTree();
    Play(m_list.Region(), 1);
}

CRecordVideoPic::~CRecordVideoPic() {
    m_callback->SetRecordWnd(nullptr);
    // The player goes before the writer, because a running engine still has this dialog as its
    // receiver.
    m_player.Stop();
    ReleaseWriter();
    m_callback->LeaveRecordMode();
}

void CRecordVideoPic::MakeToolBar() {
    m_toolbar = Numbered(new CTrueColorToolBar(this), 5004);
    const char* const glyphs[] = {"+", "\u2191", "\u2193", "x", "L", "S", "1", "2", "3"};
    QList<SToolButton> buttons;
    // The command comes from the position: i = 3 gives 32774, which is kCmdDelete. Moving a glyph
    // therefore changes what its button does.
    for (int i = 0; i < 9; ++i) buttons.append({32771 + i, Glyph(QString::fromUtf8(glyphs[i]))});
    m_toolbar->CreateFromButtons(buttons);
    m_toolbar->SetCheckStyle(6);
    m_toolbar->SetCheckStyle(7);
    connect(m_toolbar, &CTrueColorToolBar::Command, this, [this](int command) { OnCommand(command); });
}

void CRecordVideoPic::OnCommand(int command) {
    switch (command) {
        case kCmdAdd:
            return OpenAddMenu(QCursor::pos());
        case kCmdUp:
            return OnMove(-1);
        case kCmdDown:
            return OnMove(+1);
        case kCmdDelete:
            return OnDelete();
        case kCmdLoad:
            return OnLoad();
        case kCmdSave:
            OnSave();
            return;
        case kCmdAddPictures:
            return OnAddPictures();
        case kCmdAddVideos:
            return OnAddVideos();
        default:
            return;
    }
}

void CRecordVideoPic::OpenAddMenu(const QPoint& screenPos) {
    BCMenu menu(this);
    menu.AppendMenuW(0, kCmdAddPictures, Text("ZK4STORAGE_VideoPic_AddPic"));
    menu.AppendMenuW(0, kCmdAddVideos, Text("ZK4STORAGE_VideoPic_AddVideo"));
    // The picked command goes back through OnCommand, which ignores numbers it has no case for.
    OnCommand(menu.TrackPopupMenu(screenPos));
}

void CRecordVideoPic::RebuildTree() {
    // Clearing and refilling would otherwise report selection changes and restart the preview on
    // the way. The page is therefore updated directly at the end, and callers start the playback
    // themselves.
    const QSignalBlocker quiet(m_tree);
    m_tree->clear();
    auto* root = new CNodeItem(m_list.Region(), Text("ZK4STORAGE_VideoPic_Resource"));
    m_tree->addTopLevelItem(root);
    for (int32_t i = 0; i < m_list.Count(); ++i) AddTreeItem(m_list.At(i).Get());
    root->setExpanded(true);
    m_tree->setCurrentItem(root);
    ShowPageOfSelection();
}

// Appends under the root, which must exist already. The item must be the last one in m_list, or
// tree and list positions part.
QTreeWidgetItem* CRecordVideoPic::AddTreeItem(IItem* item) {
    auto* child = new CNodeItem(item, item->GetName());
    m_tree->topLevelItem(0)->addChild(child);
    return child;
}

void CRecordVideoPic::ShowPageOfSelection() {
    lt::ComPtr<IPrjNode> node(NodeOf(m_tree->currentItem()));
    // The root's node is a region, not an item, so it yields kind 0 and brings up the list page
    // with its totals; so does an empty selection.
    lt::ComPtr<IItem> item = node ? node.As<IItem>() : lt::ComPtr<IItem>();
    const int kind = item ? item->GetKind() : 0;
    m_listPage->setVisible(kind != ITEM_PICTURE && kind != ITEM_VIDEO);
    m_picPage->setVisible(kind == ITEM_PICTURE);
    m_videoPage->setVisible(kind == ITEM_VIDEO);
    if (kind == ITEM_PICTURE)
        m_picPage->ShowPic(item.As<IPic>().Get());
    else if (kind == ITEM_VIDEO)
        m_videoPage->ShowVideo(item.As<IVideo>().Get());
    else
        m_listPage->Fill(m_capacity, m_list.Region()->GetFrameCount(FrameInterval()),
                         m_list.Region()->GetDuration());
}

void CRecordVideoPic::OnSelectionChanged() {
    ShowPageOfSelection();
    if (IPrjNode* node = NodeOf(m_tree->currentItem())) Play(node, 1);
}

void CRecordVideoPic::Play(IPrjNode* node, int32_t loop) {
    QWindow* window = nullptr;
    m_callback->GetScreenWnd(&window);
    // The dialog is the receiver for previews as well as for recordings.
    m_player.Play(node, window, this, loop);
}

void CRecordVideoPic::AddResource(const QString& path, bool video, bool select) {
    // A refused file gives null: the operator is told its path, and list, tree and m_modified stay
    // as they were.
    lt::ComPtr<IItem> item = video ? m_list.AddVideo(path) : m_list.AddPicture(path);
    if (!item) {
        if (IHostPrompter* prompter = GetHostPrompter())
            prompter->Ask(windowTitle(), Text("ZK4STORAGE_VideoPic_Error_VideoFormat") + path,
                          PromptIcon::kNone, kPromptOk);
        return;
    }
    m_modified = true;
    QTreeWidgetItem* child = AddTreeItem(item.Get());
    if (select) m_tree->setCurrentItem(child);
}

void CRecordVideoPic::OnAddPictures() {
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter) return;
    FileRequest request;
    request.mode = FileRequest::kOpenMany;
    request.filter = QString::fromLatin1(kPictureFilter);
    const QStringList paths = prompter->ChooseFile(request);
    // Only the last path is selected, so adding three pictures starts one preview, at i = 2,
    // rather than three.
    for (qsizetype i = 0; i < paths.size(); ++i) AddResource(paths[i], false, i + 1 == paths.size());
}

void CRecordVideoPic::OnAddVideos() {
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter) return;
    FileRequest request;
    request.mode = FileRequest::kOpenMany;
    request.filter = QString::fromLatin1(kVideoFilter);
    const QStringList paths = prompter->ChooseFile(request);
    // The last file that was added is selected, whatever was refused after it.
    QTreeWidgetItem* last = nullptr;
    for (const QString& path : paths) {
        const int before = m_list.Count();
        AddResource(path, true, false);
        // A grown count shows that the file was accepted. With three files of which the third is
        // refused, last remains the second one's entry.
        if (m_list.Count() > before)
            last = m_tree->topLevelItem(0)->child(m_tree->topLevelItem(0)->childCount() - 1);
    }
    if (last) m_tree->setCurrentItem(last);
}

void CRecordVideoPic::OnMove(int step) {
    QTreeWidgetItem* current = m_tree->currentItem();
    QTreeWidgetItem* root = m_tree->topLevelItem(0);
    if (!current || current == root) return;
    lt::ComPtr<IPrjNode> node(NodeOf(current));
    lt::ComPtr<IItem> item = node.As<IItem>();
    // The list follows the tree, so recording and a saved list keep the order shown.
    if (!item || !m_list.Move(item.Get(), step)) return;
    // Taking out the current entry moves the selection for a moment; blocked signals keep the
    // running preview from restarting on a neighbour.
    const QSignalBlocker quiet(m_tree);
    const int at = root->indexOfChild(current);
    root->takeChild(at);
    // The index counts after the removal, as in CResourceList::Move. With A, B, C and B moved
    // down, at is 1, the children left are A, C, and inserting at 2 gives A, C, B.
    root->insertChild(at + step, current);
    m_tree->setCurrentItem(current);
    m_modified = true;
}

void CRecordVideoPic::OnDelete() {
    QTreeWidgetItem* current = m_tree->currentItem();
    QTreeWidgetItem* root = m_tree->topLevelItem(0);
    if (!current || current == root) return;
    lt::ComPtr<IPrjNode> node(NodeOf(current));
    // The local node pointer keeps the item alive until the handler returns, even after list and
    // tree have let go of it.
    m_list.Remove(node.As<IItem>().Get());
    const int at = root->indexOfChild(current);
    // Looked up while the entry is still in place: deleting row 1 of three finds the old row 2.
    // The last row has no successor, and the root is selected instead.
    QTreeWidgetItem* next = root->child(at + 1);
    {
        const QSignalBlocker quiet(m_tree);
        delete current;
    }
    m_tree->setCurrentItem(next ? next : root);
    m_modified = true;
}

void CRecordVideoPic::OnLoad() {
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter) return;
    FileRequest request;
    request.filter = QString::fromLatin1(kListFilter);
    const QStringList paths = prompter->ChooseFile(request);
    if (paths.isEmpty()) return;
    // A file that does not read leaves the list as it was.
    if (!m_list.Load(paths.front())) return Message("ZK4STORAGE_VideoPic_LoadError");
    RebuildTree();
    // The tree was rebuilt with its signals blocked, so the new list does not start playing by
    // itself.
    Play(m_list.Region(), 1);
}

// False also covers a cancelled file choice and an absent prompter, not just a failed write;
// reject relies on this to keep the dialog open.
bool CRecordVideoPic::OnSave() {
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter) return false;
    FileRequest request;
    request.mode = FileRequest::kSave;
    request.defaultExtension = QStringLiteral("list");
    request.name = QStringLiteral("*.list");
    request.filter = QStringLiteral("Resource file(*.list)");
    const QStringList paths = prompter->ChooseFile(request);
    if (paths.isEmpty()) return false;
    if (m_list.Save(paths.front())) return true;
    Message("ZK4STORAGE_VideoPic_SaveError");
    return false;
}

// A single item plays as a clone made when playback began, so changed settings show only after
// Play clones the node again.
void CRecordVideoPic::OnSettingChanged() {
    m_modified = true;
    if (IPrjNode* node = m_player.Node()) Play(node, 1);
}

void CRecordVideoPic::reject() {
    // With a writer present the base class decides whether closing is allowed, and the question
    // about saving the list is not asked.
    if (HasWriter()) return CRecorderBase::reject();
    // Kept open when the list the operator wanted saved was not written.
    if (m_modified && AskYes("ZK4STORAGE_VideoPic_ExportResource") && !OnSave()) return;
    CRecorderBase::reject();
}

void CRecordVideoPic::SetEditing(bool on) {
    m_toolbar->setEnabled(on);
    m_tree->setEnabled(on);
}

// The checks and questions come first, and each one that fails returns before any control or
// playback is changed.
void CRecordVideoPic::OnSend() {
    if (m_list.Count() == 0) return Message("ZK4STORAGE_COMMEN_NOCONTENT");
    if (!EnsureNetCard(kAdapter)) return;
    // A negative count is raised to 0 first, since as unsigned it would look enormous. The limit
    // itself is refused: with a capacity of 100, 99 frames pass and 100 do not.
    if (uint32_t(std::max(m_list.Region()->GetFrameCount(FrameInterval()), 0)) >= m_capacity)
        return Message("ZK4STORAGE_COMMEN_PicTooMuch", PromptIcon::kInformation);
    if (!EraseAgreed()) return;
    SetEditing(false);
    SetButtonsRecording();
    // Selecting the root hides the item settings pages for the recording. It can also start a list
    // preview through OnSelectionChanged, so the player is stopped after it, not before.
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
    m_player.Stop();
    // The writer must exist before playback starts, because frames can reach the dialog as soon as
    // the engine runs.
    if (!MakeWriter(0, 0)) return;
    Play(m_list.Region(), 0);
}

void CRecordVideoPic::OnOtherMessage(uint32_t message) {
    if (message == kMsgResourceSettingChanged) OnSettingChanged();
}

int32_t CRecordVideoPic::FramesToRecord() {
    // Counted at the same frame interval as the capacity check in OnSend, so both see the same
    // number for an unchanged list.
    return m_list.Region()->GetFrameCount(FrameInterval());
}

void CRecordVideoPic::EndRecording() {
    // The recording engine stops before its writer is released; only then does the preview start,
    // with no writer left to take its frames.
    m_player.Stop();
    ReleaseWriter();
    Play(m_list.Region(), 1);
    SetEditing(true);
    SetButtonsIdle();
}

}  // namespace lt::storage
