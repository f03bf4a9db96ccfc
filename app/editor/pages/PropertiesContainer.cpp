#include "ltapp/editor/pages/PropertiesContainer.h"

#include <QGroupBox>
#include <QResizeEvent>
#include <array>

#include "CalcTimeProperty.h"
#include "ClockProperty.h"
#include "DBProperty.h"
#include "ExeItemPropertyDlg.h"
#include "FilePropertyDlg.h"
#include "FirstImgDlg.h"
#include "FlashProperty.h"
#include "FrameGrabDlg.h"
#include "MultiLineTextProperty.h"
#include "MyCapture.h"
#include "OfficeProperty.h"
#include "PageDlg.h"
#include "PicProperty.h"
#include "PropLiveArea.h"
#include "SensorPages.h"
#include "ShowWeather.h"
#include "SingleTxtDlg.h"
#include "TabProperty.h"
#include "VideoProperty.h"
#include "ltapp/editor/EditorMessages.h"
#include "ltapp/editor/PageKinds.h"
#include "ltapp/editor/pages/PropertiesBase.h"
#include "ltapp/ui/LangText.h"
#include "zk4common/MessageBus.h"

namespace lt::editor {

namespace {

constexpr int32_t kVideoPage = 4;
constexpr int32_t kDatabasePage = 16;
constexpr int32_t kProgramPage = 1;

constexpr SPageRow kPages[kPageCount] = {
    {1, "CFirstImgDlg", 149},      {2, "CPageDlg", 168},
    {3, "CFilePropertyDlg", 169},  {4, "CVideoProperty", 172},
    {5, "CPicProperty", 322},      {6, "CClockProperty", 199},
    {7, "CCalcTimeProperty", 202}, {8, "CShowWeather", 1565},
    {9, "CFLashProperty", 324},    {10, "CExcelProperty", 328},
    {11, "CPPTProperty", 329},     {12, "CWordProperty", 325},
    {13, "CSingleTxtDlg", 174},    {14, "CMultiLineTextProperty", 330},
    {15, "CTabProperty", 332},     {16, "CDBProperty", 334},
    {17, "CMyCapture", 159},       {18, "CExeItemPropertyDlg", 341},
    {19, "CShowTemperature", 370}, {20, "CShowHumidity", 1569},
    {21, "CShowSmoke", 401},       {22, "CShowNoise", 1567},
    {23, "CShowAirQuality", 1568}, {24, "CPropDesktopArea", 395},
    {25, "CPropWebpage", 1572},    {26, "CFrameGrabDlg", 1571},
};

// The maker of each page; the pages register their rows.
std::array<PageMaker, kPageCount>& Makers() {
    static std::array<PageMaker, kPageCount> makers = [] {
        std::array<PageMaker, kPageCount> m;
        m[kProgramPage - 1] = [](QWidget* parent) -> CPropertiesBase* { return new CFirstImgDlg(parent); };
        m[CPageDlg::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* { return new CPageDlg(parent); };
        m[CFilePropertyDlg::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* {
            return new CFilePropertyDlg(parent);
        };
        m[CVideoProperty::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* {
            return new CVideoProperty(parent);
        };
        m[CPicProperty::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* {
            return new CPicProperty(parent);
        };
        m[CShowWeather::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* {
            return new CShowWeather(parent);
        };
        m[CFLashProperty::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* {
            return new CFLashProperty(parent);
        };
        m[CSingleTxtDlg::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* {
            return new CSingleTxtDlg(parent);
        };
        m[CMultiLineTextProperty::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* {
            return new CMultiLineTextProperty(parent);
        };
        m[CTabProperty::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* {
            return new CTabProperty(parent);
        };
        m[CDBProperty::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* {
            return new CDBProperty(parent);
        };
        m[CMyCapture::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* { return new CMyCapture(parent); };
        m[CExeItemPropertyDlg::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* {
            return new CExeItemPropertyDlg(parent);
        };
        m[CPropDesktopArea::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* {
            return new CPropDesktopArea(parent);
        };
        m[CPropWebpage::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* {
            return new CPropWebpage(parent);
        };
        m[CFrameGrabDlg::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* {
            return new CFrameGrabDlg(parent);
        };
        m[CCalcTimeProperty::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* {
            return new CCalcTimeProperty(parent);
        };
        m[CClockProperty::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* {
            return new CClockProperty(parent);
        };
        m[CWordProperty::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* {
            return new CWordProperty(parent);
        };
        m[CExcelProperty::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* {
            return new CExcelProperty(parent);
        };
        m[CPPTProperty::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* {
            return new CPPTProperty(parent);
        };
        m[CShowTemperature::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* {
            return new CShowTemperature(parent);
        };
        m[CShowHumidity::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* {
            return new CShowHumidity(parent);
        };
        m[CShowSmoke::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* { return new CShowSmoke(parent); };
        m[CShowNoise::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* { return new CShowNoise(parent); };
        m[CShowAirQuality::kPage - 1] = [](QWidget* parent) -> CPropertiesBase* {
            return new CShowAirQuality(parent);
        };
        return m;
    }();
    return makers;
}

}  // namespace

const SPageRow* PageTable() {
    return kPages;
}

PageMaker SetPageMaker(int32_t number, PageMaker maker) {
    if (number < 1 || number > kPageCount) return {};
    PageMaker previous = std::move(Makers()[size_t(number - 1)]);
    Makers()[size_t(number - 1)] = std::move(maker);
    return previous;
}

CPropertiesContainer::CPropertiesContainer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("IDD321"));
    m_frame = new QGroupBox(this);
    lt::ui::SetControlId(m_frame, 1920);
    lt::ui::Translator().TranslateWindow(this, 321);
    lt::MessageBus::Listen(this, [this](uint32_t m, uintptr_t w, intptr_t l) { return OnMessage(m, w, l); });
}

CPropertiesContainer::~CPropertiesContainer() {
    lt::MessageBus::Forget(this);
    Dispose(std::exchange(m_current, nullptr));
    delete std::exchange(m_cachedVideo, nullptr);
}

intptr_t CPropertiesContainer::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case kMsgSelectNode:
            return CreatePage(reinterpret_cast<IPrjNode*>(wParam));
        case kMsgRegionResized:
        case kMsgRegionDragEnd:
        case kMsgNodeRenamed:
        case kMsgAfterSelect:
            return m_current ? m_current->OnContainerMessage(message, wParam, lParam) : 0;
        default:
            return 0;
    }
}

QRect CPropertiesContainer::PagePlace(int32_t pageNumber) const {
    const QRect client = rect();
    return pageNumber == kProgramPage ? client.adjusted(9, 14, -9, -9) : client.adjusted(5, 10, -5, -5);
}

void CPropertiesContainer::Dispose(CPropertiesBase* page) {
    if (!page) return;
    if (page->PageNumber() == kVideoPage) {
        page->hide();
        if (m_cachedVideo != page) delete std::exchange(m_cachedVideo, page);
        return;
    }
    delete page;
}

intptr_t CPropertiesContainer::CreatePage(IPrjNode* node) {
    const int32_t n = GetPropertyPageKind(node);
    CPropertiesBase* old = nullptr;
    if (!m_current || m_current->PageNumber() != n || n == kDatabasePage) {
        old = std::exchange(m_current, nullptr);
        if (n == kVideoPage && m_cachedVideo) {
            m_current = std::exchange(m_cachedVideo, nullptr);
        } else if (n >= 1 && n <= kPageCount && Makers()[size_t(n - 1)]) {
            m_current = Makers()[size_t(n - 1)](this);
            if (m_current) m_current->setParent(this);
        }
        if (m_current) m_current->setGeometry(PagePlace(n));
    }
    if (!m_current) {
        Dispose(old);
        return kNoPage;
    }
    m_current->SetProjectFolder(m_folder ? m_folder() : QString());
    m_current->SetNode(node);
    m_current->show();
    Dispose(old);
    return 0;
}

void CPropertiesContainer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_frame->setGeometry(rect());
    if (m_current) m_current->setGeometry(PagePlace(m_current->PageNumber()));
}

}  // namespace lt::editor
