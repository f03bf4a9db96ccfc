// Records a list of pictures and videos into the recorded screen's cards. The
// list, or the entry selected in its tree, plays looping in the screen window
// as a preview; a send plays the whole list once, as fast as it renders, into
// the writer.
#pragma once

#include "FrameRecorder.h"
#include "ResourceList.h"
#include "render/IRenderEngine.h"

class CTrueColorToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWindow;
struct IPrjNode;

namespace lt::storage {

class CConfigCommenDlg;
class CConfigPicDlg;
class CConfigVideoDlg;

// Plays one node of the model in a window: the list itself, or one item put
// alone into a region of the player's own so the list is never emptied.
class CRegionPlayer {
public:
    CRegionPlayer();
    ~CRegionPlayer() { Stop(); }
    void Play(IPrjNode* node, QWindow* host, IScrnBufReciever* receiver, int32_t loop);
    void Stop();
    IPrjNode* Node() const { return m_node.Get(); }
    bool Playing() const { return !(m_engine == nullptr); }

private:
    lt::ComPtr<IPrjNode> m_node;
    lt::ComPtr<IRegion> m_preview;
    lt::ComPtr<IRenderEngine> m_engine;
};

class CRecordVideoPic final : public CFrameRecorder {
public:
    CRecordVideoPic(IZk4StorageCallbacker* callback, CScrnInfo* screen, QWidget* parent = nullptr);
    ~CRecordVideoPic() override;

    // The control handlers, reachable for the tests as a click would.
    void OnSend();
    void OnAddPictures();
    void OnAddVideos();
    void OnMove(int step);
    void OnDelete();
    void OnLoad();
    // False when the list was not written.
    bool OnSave();
    void reject() override;

    CResourceList& List() { return m_list; }
    QTreeWidget* Tree() const { return m_tree; }
    CTrueColorToolBar* ToolBar() const { return m_toolbar; }
    const CRegionPlayer& Player() const { return m_player; }

private:
    // The whole list's frames, counted as the recording begins.
    int32_t FramesToRecord() override;
    // Back to the list looping in the screen window, open to edits.
    void EndRecording() override;
    void OnOtherMessage(uint32_t message) override;

    void MakeToolBar();
    void OnCommand(int command);
    void OpenAddMenu(const QPoint& screenPos);
    void RebuildTree();
    QTreeWidgetItem* AddTreeItem(IItem* item);
    void AddResource(const QString& path, bool video, bool select);
    void ShowPageOfSelection();
    void OnSelectionChanged();
    void OnSettingChanged();
    void Play(IPrjNode* node, int32_t loop);
    void SetEditing(bool on);

    CResourceList m_list;
    CRegionPlayer m_player;
    bool m_modified = false;

    QTreeWidget* m_tree = nullptr;
    CTrueColorToolBar* m_toolbar = nullptr;
    CConfigCommenDlg* m_listPage = nullptr;
    CConfigPicDlg* m_picPage = nullptr;
    CConfigVideoDlg* m_videoPage = nullptr;
};

}  // namespace lt::storage
