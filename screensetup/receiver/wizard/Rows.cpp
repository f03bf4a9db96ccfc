// The wizard's pages in one table, and the parameters page's smart (1617)
// and quick (1618) buttons opening the wizard.
#include "ISStepI.h"
#include "ISStepVII.h"
#include "ISSteps.h"
#include "IntelligentSetting.h"
#include "RcvSettingTab1.h"
#include "SubDialogs.h"

namespace lt::screensetup {
namespace {

// One instance per page type gives the table a plain function pointer. Initialise runs as a second
// step, once the page is fully constructed.
template <class Page>
CISStepBase* Make(CHWParamRcvGeneral* general, CISStepsInitValues* values, QWidget* parent) {
    auto* page = new Page(general, values, parent);
    page->Initialise();
    return page;
}

// The mode, frame size and parameter set must be in place before Create, which sizes the frame and
// makes the first page. A parent of another type leaves the frame at 0 by 0. The dialog lives on
// the stack until exec returns.
void OpenWizard(QWidget* parent, CHWParamRcvGeneral* general, bool quick) {
    CIntelligentSetting wizard(parent);
    wizard.SetQuick(quick);
    if (auto* tab = dynamic_cast<CRcvSettingTab1*>(parent))
        wizard.SetFrameSize(tab->ScreenWidth(), tab->ScreenHeight());
    wizard.SetGeneral(general);
    if (wizard.Create()) wizard.exec();
}

// Exists for its side effect: its initialiser fills both tables at program start. These rows give
// quick mode pages for steps 1 and 7 only.
[[maybe_unused]] const bool g_rows = [] {
    using R = SStepPageRow;
    auto& pages = StepPages();
    pages.push_back({1, R::kFull, &Make<CISStep_I>});
    pages.push_back({1, R::kQuick, &Make<CISStep1Quick>});
    pages.push_back({2, R::kFull, &Make<CISStep_II>});
    pages.push_back({3, R::kFull, &Make<CISStep_III>});
    pages.push_back({4, R::kFull, &Make<CISStep_IV>});
    pages.push_back({5, R::kFull, &Make<CISStep_V>});
    pages.push_back({6, R::kFull, &Make<CISStep_VI>});
    pages.push_back({7, R::kEither, &Make<CISStep_VII>});

    auto& rows = SubDialogs();
    rows.push_back({1617, -1, [](QWidget* p, CHWParamRcvGeneral* g) { OpenWizard(p, g, false); }});
    rows.push_back({1618, -1, [](QWidget* p, CHWParamRcvGeneral* g) { OpenWizard(p, g, true); }});
    return true;
}();

}  // namespace
}  // namespace lt::screensetup
