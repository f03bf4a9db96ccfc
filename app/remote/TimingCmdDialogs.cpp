/*
 * Shows a table of timed commands as rows and lets the user add, edit, delete, sort, switch on and
 * send them. CAction works on a CTimingCmdTable it shares by reference; COMADD_EDIT edits one
 * record, and CAction runs it modally, then has StoreInto write the controls into the record and
 * redraws the row from that. The shared table can be replaced while a dialog's event loop runs, so
 * a row keeps its record's address and the table's generation, and RowRecord checks both before
 * the record is used. Changes go straight to the table, not at closing.
 */
#include "ltapp/remote/TimingCmdDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "ltapp/remote/TimingCmdTable.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "ltplatform/clock/SettableClock.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/Zk4Config.h"

namespace lt::remote {

namespace {

constexpr int kActionDialogId = 200;
constexpr int kEditDialogId = 207;

// Resource 200.
constexpr int kList = 1266;
constexpr int kSwitch = 1265;
constexpr int kEdit = 1263;
// Control ids are unique within one dialog, not across the two: 1013 is the Add button here and
// Thursday's box in the editor.
constexpr int kAdd = 1013;
constexpr int kDelete = 1264;
constexpr int kDeleteAll = 1015;
constexpr int kSend = 1;
constexpr int kTimeColumn = 2;
constexpr int kRowHeight = 28;
// Beside a row's record: the table's generation it came from.
constexpr int kGenerationRole = Qt::UserRole + 1;

// Resource 207.
constexpr int kCommand = 1011;
constexpr int kTime = 1056;
constexpr int kAnyDate = 1029;
constexpr int kDateRange = 1030;
constexpr int kStart = 1057;
constexpr int kEnd = 1058;
constexpr int kAnyDay = 1031;
constexpr int kSomeDays = 1032;
constexpr int kDayIds[7] = {1009, 1028, 1054, 1013, 1014, 1015, 1016};
constexpr int kValueLabel = 1131;
constexpr int kValue = 1003;
constexpr int kChoose = 1019;
constexpr int kMaxBrightness = 100;

const QString kPlayProgram = QStringLiteral("TideCmd_PlayProgram");
const QString kSetBright = QStringLiteral("TideCmd_SetBright");

QString T(const char* key) {
    return ui::LoadLangString(QString::fromLatin1(key));
}

template <class W>
W* Numbered(W* w, int id) {
    ui::SetControlId(w, id);
    return w;
}

QWidget* Find(const QWidget* parent, int id) {
    for (QWidget* w : parent->findChildren<QWidget*>())
        if (ui::ControlId(w) == id) return w;
    return nullptr;
}

QDateTime Local(int64_t secs) {
    return QDateTime::fromSecsSinceEpoch(secs);
}

// The number a value starts with ("%d"), if any.
bool ReadNumber(const QString& text, int* value) {
    // sscanf skips leading blanks, takes a sign and stops at the first character that is no digit:
    // "50abc" reads as 50. "abc" and an empty text return false and leave *value as it was, so
    // callers set it beforehand.
    return std::sscanf(text.toUtf8().constData(), "%d", value) == 1;
}

// Digits only, and no number past the brightness's top: a key that would
// make one is refused as it is typed.
class CBrightnessValidator : public QValidator {
public:
    using QValidator::QValidator;
    // An empty box is Intermediate, so the user can clear it and type anew. "100" is Acceptable,
    // while "101" is Invalid and its last key is refused. QChar::isDigit also takes digits outside
    // ASCII; ReadNumber cannot read those, so they end as Invalid too.
    State validate(QString& input, int&) const override {
        if (input.isEmpty()) return Intermediate;
        if (!std::all_of(input.begin(), input.end(), [](QChar c) { return c.isDigit(); })) return Invalid;
        int value = 0;
        return ReadNumber(input, &value) && value <= kMaxBrightness ? Acceptable : Invalid;
    }
};

}  // namespace

// ---- the record editor -------------------------------------------------------------

const QStringList& COMADD_EDIT::OfferedCommands() {
    // The position in this list is the index of the entry in the combo box, whose visible text is
    // translated. SelectedName and LoadFrom map between the two by position, so the box has to be
    // filled in this order and left unsorted.
    static const QStringList names{
        QStringLiteral("TideCmd_Play"),
        QStringLiteral("TideCmd_Pause"),
        kPlayProgram,
        QStringLiteral("TideCmd_PowerOnLEDScreen"),
        QStringLiteral("TideCmd_PowerOffLEDScreen"),
        QStringLiteral("TideCmd_ShowOnLEDScreen"),
        QStringLiteral("TideCmd_ShowOffLEDScreen"),
        kSetBright,
        QStringLiteral("TideCmd_ShowPlayWindow"),
        QStringLiteral("TideCmd_HidePlayWindow"),
        QStringLiteral("TideCmd_RestartApp"),
        QStringLiteral("TideCmd_CloseApp"),
        QStringLiteral("TideCmd_RestartComputer"),
        QStringLiteral("TideCmd_ShutDownComputer"),
    };
    return names;
}

COMADD_EDIT::COMADD_EDIT(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Timed Command"));
    auto* grid = new QGridLayout(this);

    m_command = Numbered(new QComboBox(this), kCommand);
    for (const QString& name : OfferedCommands()) m_command->addItem(ui::LoadLangString(name));
    grid->addWidget(new QLabel(QStringLiteral("Command"), this), 0, 0);
    grid->addWidget(m_command, 0, 1, 1, 3);

    const QDateTime now = Local(WallSeconds());
    m_time = Numbered(new QTimeEdit(now.time(), this), kTime);
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    grid->addWidget(new QLabel(QStringLiteral("Time"), this), 1, 0);
    grid->addWidget(m_time, 1, 1);

    auto* dates = new QGroupBox(QStringLiteral("Valid dates"), this);
    auto* dateGrid = new QGridLayout(dates);
    m_anyDate = Numbered(new QRadioButton(QStringLiteral("Any date"), dates), kAnyDate);
    m_dateRange = Numbered(new QRadioButton(QStringLiteral("These dates"), dates), kDateRange);
    m_start = Numbered(new QDateEdit(now.date(), dates), kStart);
    m_end = Numbered(new QDateEdit(now.date(), dates), kEnd);
    for (QDateEdit* d : {m_start, m_end}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    m_anyDate->setChecked(true);
    dateGrid->addWidget(m_anyDate, 0, 0);
    dateGrid->addWidget(m_dateRange, 0, 1);
    dateGrid->addWidget(new QLabel(QStringLiteral("From"), dates), 1, 0);
    dateGrid->addWidget(m_start, 1, 1);
    dateGrid->addWidget(new QLabel(QStringLiteral("To"), dates), 2, 0);
    dateGrid->addWidget(m_end, 2, 1);
    grid->addWidget(dates, 2, 0, 1, 4);

    auto* days = new QGroupBox(QStringLiteral("Valid weekdays"), this);
    auto* dayGrid = new QGridLayout(days);
    m_anyDay = Numbered(new QRadioButton(QStringLiteral("Any weekday"), days), kAnyDay);
    m_someDays = Numbered(new QRadioButton(QStringLiteral("These weekdays"), days), kSomeDays);
    m_anyDay->setChecked(true);
    dayGrid->addWidget(m_anyDay, 0, 0, 1, 2);
    dayGrid->addWidget(m_someDays, 0, 2, 1, 2);
    static const char* const kDayNames[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                             "Friday", "Saturday", "Sunday"};
    for (int i = 0; i < 7; ++i) {
        m_days[size_t(i)] = Numbered(new QCheckBox(QString::fromLatin1(kDayNames[i]), days), kDayIds[i]);
        dayGrid->addWidget(m_days[size_t(i)], 1 + i / 4, i % 4);
    }
    grid->addWidget(days, 3, 0, 1, 4);

    m_valueLabel = Numbered(new QLabel(QStringLiteral("Program file"), this), kValueLabel);
    m_value = Numbered(new QLineEdit(this), kValue);
    m_choose = Numbered(new QPushButton(QStringLiteral("Choose"), this), kChoose);
    grid->addWidget(m_valueLabel, 4, 0);
    grid->addWidget(m_value, 4, 1, 1, 2);
    grid->addWidget(m_choose, 4, 3);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ui::SetControlId(buttons->button(QDialogButtonBox::Ok), 1);
    ui::SetControlId(buttons->button(QDialogButtonBox::Cancel), 2);
    grid->addWidget(buttons, 5, 0, 1, 4);

    // accept is virtual, so connecting the base class's slot still ends in COMADD_EDIT::accept and
    // its checks.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // activated comes from a choice by the user, not from setCurrentIndex. LoadFrom can therefore
    // set the index without the restart messages appearing or the value being reset.
    connect(m_command, &QComboBox::activated, this, &COMADD_EDIT::OnCommandChosen);
    connect(m_choose, &QPushButton::clicked, this, &COMADD_EDIT::OnChooseFile);
    for (QRadioButton* r : {m_anyDate, m_dateRange, m_anyDay, m_someDays})
        connect(r, &QRadioButton::toggled, this, &COMADD_EDIT::EnableLimits);
    // While brightness is chosen, an edit that leaves the range is undone
    // (a pasted text, say, that the validator's keystrokes did not see).
    connect(m_value, &QLineEdit::textEdited, this, [this](const QString& text) {
        int value = 0;
        if (SelectedName() != kSetBright || !ReadNumber(text, &value)) return;
        if (value < 0 || value > kMaxBrightness) {
            m_value->undo();
            m_value->end(false);
        }
    });

    m_command->setCurrentIndex(0);
    ApplyValueControls();
    EnableLimits();
    ui::Translator().TranslateWindow(this, kEditDialogId);
    ui::Translator().TranslateWindow(dates, kEditDialogId);
    ui::Translator().TranslateWindow(days, kEditDialogId);
    ui::Translator().TranslateWindow(buttons, kEditDialogId);
}

QWidget* COMADD_EDIT::FindControl(int id) const {
    return Find(this, id);
}

int COMADD_EDIT::SelectedIndex() const {
    return m_command->currentIndex();
}

QString COMADD_EDIT::Value() const {
    return m_value->text();
}

// Gives the command's internal name rather than the translated text shown. An empty string means
// that nothing offered is selected; it equals neither of the two names that take a value, so
// ApplyValueControls then disables the value box.
QString COMADD_EDIT::SelectedName() const {
    const int index = SelectedIndex();
    return index >= 0 && index < OfferedCommands().size() ? OfferedCommands()[index] : QString();
}

// Order matters here: the combo index is set before the value, because SelectedName, and with it
// the parameter type to look for and the state of the value box, is read from it.
void COMADD_EDIT::LoadFrom(const TimeData& record) {
    m_time->setTime(Local(record.executeTime).time());
    // Qt ignores setChecked(false) on the checked button of an exclusive pair; it is the true call
    // on its partner that switches them. Setting both covers either starting state.
    m_dateRange->setChecked(record.dateRange != 0);
    m_anyDate->setChecked(record.dateRange == 0);
    m_start->setDate(Local(record.startDate).date());
    m_end->setDate(Local(record.endDate).date());
    m_someDays->setChecked(record.weekdayFlag != 0);
    m_anyDay->setChecked(record.weekdayFlag == 0);
    for (size_t i = 0; i < 7; ++i) m_days[i]->setChecked(record.weekdays[i] != 0);

    const QString type = record.command.GetType();
    const auto found =
        std::find_if(OfferedCommands().begin(), OfferedCommands().end(),
                     [&](const QString& n) { return n.compare(type, Qt::CaseInsensitive) == 0; });
    // Names are matched without regard to case. A command the list lacks, such as TideCmd_Stop,
    // gives -1 and a blank combo box, and StoreInto then keeps that command.
    m_command->setCurrentIndex(found == OfferedCommands().end() ? -1
                                                                : int(found - OfferedCommands().begin()));

    // A record stored without its parameter opens with an empty value.
    QString value;
    const CTdnCmdParam* param = record.command.GetParam();
    if (SelectedName() == kPlayProgram) {
        if (auto* path = dynamic_cast<const CTdnCmdParamSingle<QString>*>(param)) value = path->value;
    } else if (SelectedName() == kSetBright) {
        if (auto* level = dynamic_cast<const CTdnCmdParamSingle<int32_t>*>(param))
            value = QString::asprintf("%d", level->value);
    }
    ApplyValueControls();
    m_value->setText(value);
    EnableLimits();
}

// Writes into a fresh record or over an existing one. For a record that is already in the table,
// the caller holds the table's lock and calls ClearState afterwards, since the record caches its
// key and its second of day.
void COMADD_EDIT::StoreInto(TimeData& record) const {
    // The time of day is what counts; 1 January 1999 is the fixed date CTimingCmdTable uses too.
    // Reading it back converts the same date, so the zone's offset is the same both ways, whatever
    // the season.
    record.executeTime = QDateTime(QDate(1999, 1, 1), m_time->time()).toSecsSinceEpoch();
    record.dateRange = m_dateRange->isChecked() ? 1 : 0;
    record.startDate = QDateTime(m_start->date(), QTime(0, 0)).toSecsSinceEpoch();
    record.endDate = QDateTime(m_end->date(), QTime(0, 0)).toSecsSinceEpoch();
    record.weekdayFlag = m_someDays->isChecked() ? 1 : 0;
    for (size_t i = 0; i < 7; ++i) record.weekdays[i] = m_days[i]->isChecked() ? 1 : 0;

    // A command from elsewhere that the list does not offer stays as it was.
    const QString name = SelectedName();
    if (name.isEmpty()) return;
    record.command.SetType(name);
    if (name == kSetBright) {
        auto level = std::make_unique<CTdnCmdParamSingle<int32_t>>();
        int value = 0;
        level->value = ReadNumber(m_value->text(), &value) ? value : 0;
        record.command.SetParam(std::move(level));
    } else if (name == kPlayProgram) {
        auto path = std::make_unique<CTdnCmdParamSingle<QString>>();
        path->value = m_value->text();
        record.command.SetParam(std::move(path));
    } else {
        // Drops the parameter the previous command may have had; a brightness left on TideCmd_Play
        // would be shown in the list and saved with the record.
        record.command.SetParam(nullptr);
    }
}

// Makes the label, the value box, the chooser and the validator fit the selected command. It can
// be called repeatedly: the validator is created when brightness has none and removed when another
// command is selected. Commands without a value keep the last label text, greyed out.
void COMADD_EDIT::ApplyValueControls() {
    const QString name = SelectedName();
    const bool program = name == kPlayProgram;
    const bool bright = name == kSetBright;
    if (program) m_valueLabel->setText(T("IDS_INPUT_FILE"));
    if (bright) m_valueLabel->setText(T("IDS_BRIGHT_GLOABLE"));
    m_valueLabel->setEnabled(program || bright);
    m_value->setEnabled(program || bright);
    m_choose->setEnabled(program);
    if (bright) {
        if (!m_value->validator()) m_value->setValidator(new CBrightnessValidator(m_value));
    } else if (const QValidator* digits = m_value->validator()) {
        m_value->setValidator(nullptr);
        delete digits;
    }
}

void COMADD_EDIT::OnCommandChosen(int index) {
    const QStringList& names = OfferedCommands();
    if (index < 0 || index >= names.size()) return;
    if (names[index] == QLatin1String("TideCmd_RestartComputer"))
        ui::MessageByKey(QStringLiteral("Lumentide_OMADD_Restart"));
    else if (names[index] == QLatin1String("TideCmd_ShutDownComputer"))
        ui::MessageByKey(QStringLiteral("Lumentide_OMADD_ShutDown"));
    m_command->setCurrentIndex(index);
    // The old value means nothing to the new command.
    m_value->setValidator(nullptr);
    m_value->setText(names[index] == kSetBright ? QStringLiteral("100") : QString());
    ApplyValueControls();
}

void COMADD_EDIT::OnChooseFile() {
    if (SelectedName() != kPlayProgram) return;
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter) return;
    FileRequest request;
    request.mode = FileRequest::kOpen;
    request.filter = QStringLiteral("program file(*.tdn)|*.tdn|All file(*.*)|*.*||");
    const QStringList chosen = prompter->ChooseFile(request);
    if (!chosen.isEmpty()) m_value->setText(chosen.front());
}

void COMADD_EDIT::EnableLimits() {
    m_start->setEnabled(m_dateRange->isChecked());
    m_end->setEnabled(m_dateRange->isChecked());
    for (QCheckBox* day : m_days) day->setEnabled(m_someDays->isChecked());
}

// Checks the value before the dialog may close. The path test looks at the text alone, for ".tdn"
// in lower case, and does not open the file. An unlisted command has an empty name, matches
// neither test and is accepted.
void COMADD_EDIT::accept() {
    const QString name = SelectedName();
    const char* refused = nullptr;
    int value = 0;
    if (name == kSetBright && (!ReadNumber(m_value->text(), &value) || value < 0 || value > kMaxBrightness))
        refused = "IDS_INPUT_VALUE";
    else if (name == kPlayProgram && !m_value->text().contains(QLatin1String(".tdn")))
        refused = "IDS_PROG_NOT_FOUND";
    if (!refused) {
        QDialog::accept();
        return;
    }
    ui::MessageByKey(QString::fromLatin1(refused));
    m_value->clear();
    // The chooser where it can help, else the box the number goes into.
    if (m_choose->isEnabled())
        m_choose->setFocus();
    else
        m_value->setFocus();
}

// ---- the table dialog --------------------------------------------------------------

CAction::CAction(CTimingCmdTable& table, int32_t remote, CZk4Config& config, QWidget* parent)
    : QDialog(parent), m_table(table), m_remote(remote), m_config(config) {
    setWindowTitle(QStringLiteral("Timed Commands"));
    auto* layout = new QVBoxLayout(this);

    // Column 0 shows the row number and carries the record's address; columns 1 to 5 are command,
    // time, dates, weekdays and value, as SetRowTexts fills them.
    m_list = Numbered(new QTableWidget(0, 6, this), kList);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_list->horizontalHeader()->setSectionsClickable(true);
    static const std::pair<const char*, int> kColumns[6] = {
        {"IDS_ACTION0", 50},  {"IDS_ACTION1", 220}, {"IDS_ACTION2", 80},
        {"IDS_ACTION3", 180}, {"IDS_ACTION4", 80},  {"IDS_ACTION6", 60},
    };
    QStringList titles;
    for (int c = 0; c < 6; ++c) {
        titles << T(kColumns[c].first);
        m_list->setColumnWidth(c, kColumns[c].second);
    }
    m_list->setHorizontalHeaderLabels(titles);
    layout->addWidget(m_list);

    auto* row = new QHBoxLayout;
    m_switch = Numbered(new QCheckBox(QStringLiteral("Run timed commands"), this), kSwitch);
    auto* edit = Numbered(new QPushButton(QStringLiteral("Edit"), this), kEdit);
    auto* add = Numbered(new QPushButton(QStringLiteral("Add"), this), kAdd);
    auto* remove = Numbered(new QPushButton(QStringLiteral("Delete"), this), kDelete);
    auto* removeAll = Numbered(new QPushButton(QStringLiteral("Delete all"), this), kDeleteAll);
    m_sendButton = Numbered(new QPushButton(QStringLiteral("Send"), this), kSend);
    row->addWidget(m_switch);
    row->addStretch();
    for (QPushButton* b : {edit, add, remove, removeAll, m_sendButton}) {
        // Push buttons in a QDialog are auto-default, so Enter would press one of them. With this
        // off, Enter in the list does not set off Edit or Delete.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    layout->addLayout(row);
    resize(720, 420);

    {
        // Held over the whole fill so that Count and At speak of the same records. Both take the
        // lock again, so the table's mutex has to be recursive.
        QMutexLocker lock(&m_table.Lock());
        for (int i = 0; i < m_table.Count(); ++i) {
            TimeData* record = m_table.At(i);
            if (!record) continue;
            const int r = m_list->rowCount();
            m_list->insertRow(r);
            // SetRowTexts creates the cell in column 0 that Track and Renumber write to, so it has
            // to come first.
            SetRowTexts(r, *record);
            Track(r, record);
        }
        Renumber(0);
    }
    if (m_list->rowCount() > 0) m_list->selectRow(0);
    // Set before the toggled signal is connected below, so showing the present state does not
    // write it back.
    m_switch->setChecked(SwitchOn());
    // Only copies of remote players' tables are sent; the local table is
    // the one that keeps occurrence states.
    if (!m_table.StatePath().isEmpty()) {
        m_sendButton->hide();
        m_sendButton->setEnabled(false);
    }

    connect(m_switch, &QCheckBox::toggled, this, &CAction::OnSwitch);
    connect(edit, &QPushButton::clicked, this, &CAction::OnEdit);
    connect(add, &QPushButton::clicked, this, &CAction::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CAction::OnDelete);
    connect(removeAll, &QPushButton::clicked, this, &CAction::OnDeleteAll);
    connect(m_sendButton, &QPushButton::clicked, this, &CAction::OnSend);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this] { OnEdit(); });
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == kTimeColumn) SortByTime();
    });

    ui::Translator().TranslateWindow(this, kActionDialogId);
}

QWidget* CAction::FindControl(int id) const {
    return Find(this, id);
}

// The switch has two homes: with m_remote at 1 it is the table's own flag, otherwise the setting
// in m_config, which is the one ExecuteDueTimingCmd asks. OnSwitch has to choose in the same way.
bool CAction::SwitchOn() const {
    return m_remote == 1 ? m_table.EnableFlag() != 0 : m_config.IsTimeCmd() != 0;
}

// Turns a row back into its record, or nullptr when the record is gone. The stored address is
// compared and not followed, so it may be stale. The generation catches a replaced table, and the
// walk catches a record removed singly, which leaves the generation as it was. The pointer holds
// good as long as the table is unchanged, which is why OnEdit asks again after its editor closes.
TimeData* CAction::RowRecord(int row) const {
    const QTableWidgetItem* item = m_list->item(row, 0);
    if (!item) return nullptr;
    auto* record = reinterpret_cast<TimeData*>(item->data(Qt::UserRole).value<quintptr>());
    // A controller's table may have replaced the records while the dialog
    // was open: a row whose record went is left alone, even where a new
    // record now lives at its address.
    QMutexLocker lock(&m_table.Lock());
    if (item->data(kGenerationRole).value<quint64>() != m_table.Generation()) return nullptr;
    for (int i = 0; i < m_table.Count(); ++i)
        if (m_table.At(i) == record) return record;
    return nullptr;
}

// Call it with the table's lock held: the address and the generation have to belong to the same
// set of records, or RowRecord's comparison means nothing.
void CAction::Track(int row, TimeData* record) {
    QTableWidgetItem* item = m_list->item(row, 0);
    item->setData(Qt::UserRole, QVariant::fromValue(quintptr(record)));
    item->setData(kGenerationRole, QVariant::fromValue(quint64(m_table.Generation())));
}

QStringList CAction::RowTexts(int row) const {
    QStringList texts;
    for (int c = 0; c < m_list->columnCount(); ++c) {
        const QTableWidgetItem* item = m_list->item(row, c);
        texts << (item ? item->text() : QString());
    }
    return texts;
}

void CAction::SetRowTexts(int row, const TimeData& record) {
    QStringList texts(6);
    texts[1] = ui::LoadLangString(record.command.GetType());
    const QTime t = Local(record.executeTime).time();
    texts[2] = QString::asprintf("%.2d:%.2d:%.2d", t.hour(), t.minute(), t.second());
    if (record.dateRange) {
        const QDate s = Local(record.startDate).date(), e = Local(record.endDate).date();
        texts[3] = QString::asprintf("%d-%.2d-%.2d~%d-%.2d-%.2d", s.year(), s.month(), s.day(), e.year(),
                                     e.month(), e.day());
    } else {
        texts[3] = T("IDS_ACTION_NODATELIMITATION");
    }
    // Weekdays appear as digits with Monday as 1: a limit to Monday and Wednesday gives "13", no
    // limit gives "1234567".
    for (int d = 0; d < 7; ++d)
        if (!record.weekdayFlag || record.weekdays[size_t(d)]) texts[4] += QString::number(d + 1);
    const CTdnCmdParam* param = record.command.GetParam();
    if (auto* number = dynamic_cast<const CTdnCmdParamSingle<int32_t>*>(param))
        texts[5] = QString::asprintf("%d", number->value);
    else if (auto* text = dynamic_cast<const CTdnCmdParamSingle<QString>*>(param))
        texts[5] = text->value;

    for (int c = 1; c < 6; ++c) {
        if (QTableWidgetItem* item = m_list->item(row, c))
            item->setText(texts[c]);
        else
            m_list->setItem(row, c, new QTableWidgetItem(texts[c]));
    }
    if (!m_list->item(row, 0)) m_list->setItem(row, 0, new QTableWidgetItem);
    m_list->item(row, kTimeColumn)->setData(Qt::UserRole, record.SecondOfDay());
}

// Rows above fromRow keep their numbers, so an insertion or deletion renumbers from where it
// happened. Row index 0 shows as "1".
void CAction::Renumber(int fromRow) {
    for (int r = fromRow; r < m_list->rowCount(); ++r)
        m_list->item(r, 0)->setText(QString::asprintf("%d", r + 1));
}

int CAction::SelectedRow() const {
    const QList<QTableWidgetSelectionRange> ranges = m_list->selectedRanges();
    return ranges.isEmpty() ? -1 : ranges.front().topRow();
}

void CAction::OnAdd() {
    COMADD_EDIT editor(this);
    if (editor.exec() != QDialog::Accepted) return;
    m_changed = true;
    auto record = std::make_unique<TimeData>();
    editor.StoreInto(*record);
    TimeData* held = record.get();
    const int r = m_list->rowCount();
    m_list->insertRow(r);
    SetRowTexts(r, *held);
    Renumber(r);
    // One lock spans Add and Track, so the generation noted for the row is the one the record was
    // added under.
    QMutexLocker lock(&m_table.Lock());
    m_table.Add(std::move(record));
    Track(r, held);
    m_list->selectRow(r);
}

void CAction::OnEdit() {
    const int r = SelectedRow();
    TimeData* record = r < 0 ? nullptr : RowRecord(r);
    if (!record) return;
    m_changed = true;
    COMADD_EDIT editor(this);
    editor.LoadFrom(*record);
    if (editor.exec() != QDialog::Accepted) return;
    // Taken before the second lookup and held to the end, so the record cannot go between the
    // check and the writing. RowRecord locks again inside it.
    QMutexLocker lock(&m_table.Lock());
    // A controller's table may have replaced the record while the editor ran.
    record = RowRecord(r);
    if (!record) return;
    editor.StoreInto(*record);
    // Ready to run again today, at its new time or its old one.
    record->ClearState();
    // Comes after ClearState for the sake of the sort number, which SetRowTexts takes from the
    // record's cached second of day; before it, the row would still sort by its old time.
    SetRowTexts(r, *record);
}

void CAction::OnDelete() {
    const int r = SelectedRow();
    if (r < 0) return;
    m_changed = true;
    // A stale row gives nullptr, which matches no record in Remove: the row goes and the table
    // keeps its records. The lookup reads the row's cell, so it comes before removeRow.
    m_table.Remove(RowRecord(r));
    m_list->removeRow(r);
    Renumber(r);
}

void CAction::OnDeleteAll() {
    const int rows = m_list->rowCount();
    // Removes the records behind the rows rather than emptying the table, so records that arrived
    // with a replaced table are kept.
    for (int r = 0; r < rows; ++r) m_table.Remove(RowRecord(r));
    if (rows > 0) m_changed = true;
    m_list->setRowCount(0);
}

void CAction::OnSwitch(bool on) {
    if (m_remote == 1)
        m_table.SetEnableFlag(on ? 1 : 0);
    else
        m_config.SetIsTimeCmd(on ? 1 : 0);
}

// Sorts the rows and not the table, whose own order, used for saving and by PickDue, stays the
// same. The key is the second of the day, so 06:00:00 compares as 21600 and 18:30:00 as 66600;
// rows with equal times keep their order.
void CAction::SortByTime() {
    const int rows = m_list->rowCount();
    const int columns = m_list->columnCount();
    std::vector<std::vector<QTableWidgetItem*>> items(static_cast<size_t>(rows));
    // takeItem passes ownership to this function and leaves the cell empty. The items are all out
    // before the first setItem, which would delete an item still sitting in its cell.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) items[size_t(r)].push_back(m_list->takeItem(r, c));
    // The rows move with their items, so no record is read.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return a[kTimeColumn]->data(Qt::UserRole).toInt() < b[kTimeColumn]->data(Qt::UserRole).toInt();
    });
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) m_list->setItem(r, c, items[size_t(r)][size_t(c)]);
    Renumber(0);
}

void CAction::OnSend() {
    m_send = true;
    done(QDialog::Accepted);
}

// Closing the window, Esc and Send all come through here, as QDialog's reject ends in done. The
// argument is ignored and the result is Accepted whenever the dialog closes, so m_send is what
// tells a Send from a plain close.
void CAction::done(int) {
    if (!SwitchOn() && m_list->rowCount() > 0) {
        const auto answer = ui::MessageByKey(QStringLiteral("IDS_TimeTableNotStart"), QMessageBox::Question,
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Staying open takes the Send back: a later close sends nothing.
        if (answer == QMessageBox::Cancel) {
            m_send = false;
            return;
        }
        if (answer == QMessageBox::Yes) m_switch->setChecked(true);
    }
    QDialog::done(QDialog::Accepted);
}

}  // namespace lt::remote
