#include "ScanMethodSel.h"

#include <QGroupBox>
#include <QRadioButton>

#include "Controls.h"
#include "Zk4ScreenSetup.h"

namespace lt::screensetup {

CScanMethodSel::CScanMethodSel(QWidget* parent) : QWidget(parent) {
    auto* group = MakeControl<QGroupBox>(this, 1196, QStringLiteral("扫描方法"));
    group->setGeometry(0, 0, 200, 60);
    auto* normal = MakeControl<QRadioButton>(this, 8116, QStringLiteral("常规"));
    normal->setGeometry(10, 24, 80, 22);
    auto* refresh = MakeControl<QRadioButton>(this, 8117, QStringLiteral("刷新优先"));
    refresh->setGeometry(100, 24, 90, 22);
    normal->setChecked(true);
    setMinimumSize(200, 60);
    LocalizeDialog(this, kDialogId);
    connect(normal, &QRadioButton::clicked, this, [this] { m_choice = 0; });
    connect(refresh, &QRadioButton::clicked, this, [this] { m_choice = 1; });
}

}  // namespace lt::screensetup
