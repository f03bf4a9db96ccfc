#include "ltapp/editor/pages/PropertiesBase.h"

#include <QKeyEvent>

#include "itempaint/ItemPaint.h"
#include "ltapp/editor/EditorMessages.h"
#include "ltapp/editor/pages/OfficConvertProgress.h"
#include "showmodel/ItemKinds.h"
#include "zk4common/MessageBus.h"

namespace lt::editor {

CPropertiesBase::CPropertiesBase(int32_t pageNumber, int32_t dialogId, QWidget* parent)
    : QWidget(parent), m_pageNumber(pageNumber), m_dialogId(dialogId) {
    setObjectName(QStringLiteral("IDD%1").arg(dialogId));
}

CPropertiesBase::~CPropertiesBase() = default;

HRESULT CPropertiesBase::CommitChange(const QString& name) {
    return HRESULT(SendToMainWindow(kMsgNodeChanged, reinterpret_cast<uintptr_t>(Node()), NameParam(name)));
}

HRESULT CPropertiesBase::NotifyProjectChanged() {
    return HRESULT(SendToMainWindow(kMsgProjectChanged, 0, 0));
}

HRESULT CPropertiesBase::OpenContentEditor() {
    return HRESULT(SendToMainWindow(kMsgOpenSource, reinterpret_cast<uintptr_t>(Node()), 0));
}

void CPropertiesBase::SetNode(IPrjNode* node) {
    m_node = lt::ComPtr<IPrjNode>(node);
}

HRESULT CPropertiesBase::GenerateMultiPictures(IItem* item, int32_t width, int32_t height,
                                               const QString& cachePath) {
    // On the interface thread, as the pages' commits are: the window
    // repaints its bar at every report and nothing else runs meanwhile.
    COfficConvertProgress progress(this);
    if (auto* main = qobject_cast<QWidget*>(lt::MessageBus::MainWindow()))
        progress.move(main->geometry().center() - progress.rect().center());
    return DoMultiPicGen(item, width, height, cachePath, &progress);
}

intptr_t CPropertiesBase::OnContainerMessage(uint32_t message, uintptr_t, intptr_t) {
    if (message != kMsgRegionResized) return 0;
    lt::ComPtr<IItem> item;
    if (!m_node || LT_FAILED(m_node->QueryInterface(IID_IItem, item.PutVoid())) || !item) return 0;
    const int32_t kind = item->GetKind();
    // Video, TV and capture fill whatever rectangle they get.
    if (kind != ITEM_VIDEO && kind != ITEM_TV && kind != ITEM_CAPTURECARD) Commit();
    return 0;
}

void CPropertiesBase::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace lt::editor
