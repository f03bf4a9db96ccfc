/*
 * Edits a page's background picture, colour and music, and how long the page lasts. SetNode loads
 * the controls from the page, and each handler writes its value straight back to the model and
 * then reports the change. Picture and music share one list scheme: two fixed entries, plus the
 * current file as a third when there is one. Handlers do nothing while no page is loaded.
 */
#include "PageDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

#include "Numbered.h"
#include "itempaint/ItemPaint.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/TimeEdit.h"

namespace lt::editor {

namespace {

// These are positions in both lists, and the activation handlers compare the activated entry with
// them, so FillList has to add its entries in this order.
constexpr int kNoFile = 0;
constexpr int kChooseFile = 1;
constexpr int kTheFile = 2;
// Shorter music is not worth a background: the choice is ignored.
constexpr int32_t kShortestMusicMs = 1000;

// Entries 0 and 1 from their keys, and the file as entry 2 when there is one.
void FillList(QComboBox* list, const char* noneKey, const char* chooseKey, const QString& path) {
    list->clear();
    list->addItem(lt::ui::LoadLangString(QString::fromLatin1(noneKey)));
    list->addItem(lt::ui::LoadLangString(QString::fromLatin1(chooseKey)));
    if (!path.isEmpty()) list->addItem(path);
    // An empty path means no file, so the list selects entry 0 and has no third entry.
    list->setCurrentIndex(path.isEmpty() ? kNoFile : kTheFile);
}

void ShowChosen(QComboBox* list, const QString& path) {
    // The old file goes first, so the list holds at most one file and the new one lands at
    // position 2.
    if (list->count() > kTheFile) list->removeItem(kTheFile);
    list->insertItem(kTheFile, path);
    list->setCurrentIndex(kTheFile);
}

void DropChosen(QComboBox* list) {
    // Choosing "none" also takes the file entry away, so the list offers no file that the page has
    // given up.
    if (list->count() > kTheFile) list->removeItem(kTheFile);
    list->setCurrentIndex(kNoFile);
}

void AfterCancel(QComboBox* list) {
    // Activation has already moved the list to the "choose" entry. This puts it back on the file,
    // or on "none" if there was no file, to match the unchanged model.
    list->setCurrentIndex(list->count() > kTheFile ? kTheFile : kNoFile);
}

QString ChooseOneFile(const QString& filter) {
    IHostPrompter* prompter = GetHostPrompter();
    // Without a prompter the result is the same empty path as after a cancel, so callers handle
    // both in one way.
    if (!prompter) return {};
    FileRequest request;
    request.mode = FileRequest::kOpen;
    request.filter = filter;
    const QStringList chosen = prompter->ChooseFile(request);
    return chosen.isEmpty() ? QString() : chosen.first();
}

lt::ComPtr<IFileSource> SourceOf(IAudio* audio) {
    lt::ComPtr<IFileSource> source;
    // A missing audio gives a null source, which callers test before they use it.
    if (audio) audio->GetFileSource(source.Put());
    return source;
}

}  // namespace

CPageDlg::CPageDlg(QWidget* parent) : CPropertiesBase(kPage, kDialogId, parent) {
    m_picture = Numbered(new QComboBox(this), kPicture);
    m_colour = Numbered(new CButtonColor(this), kColour);
    m_music = Numbered(new QComboBox(this), kMusic);
    m_volume = PercentSlider(this, kVolume);
    m_volumeText = ReadOnlyEdit(this, kVolumeText);
    m_appointed = Numbered(new QRadioButton(this), kAppointed);
    m_untilPlayed = Numbered(new QRadioButton(this), kUntilPlayed);
    // The edit is given the message number that the listener at the end of the constructor waits
    // for. The content length below gets 0 there and is read-only, as it is worked out from the
    // page's regions.
    m_duration = Numbered(new CTimeEdit(0, kMsgDurationChanged, this), kDuration);
    m_duration->SetCtrlId(kDuration);
    m_contentLength = Numbered(new CTimeEdit(1, 0, this), kContentLength);
    m_contentLength->setReadOnly(true);

    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(m_picture, row, 0, 1, 2);
    grid->addWidget(m_colour, row++, 2);
    grid->addWidget(m_music, row++, 0, 1, 3);
    grid->addWidget(m_volume, row, 0, 1, 2);
    grid->addWidget(m_volumeText, row++, 2);
    grid->addWidget(m_appointed, row, 0);
    grid->addWidget(m_duration, row++, 1, 1, 2);
    grid->addWidget(m_untilPlayed, row, 0);
    grid->addWidget(m_contentLength, row++, 1, 1, 2);
    grid->setRowStretch(row, 1);
    lt::ui::Translator().TranslateWindow(this, kDialogId);

    // Lists act on activation, so choosing "a file" again reopens the
    // dialog; loading the controls never reaches a handler.
    connect(m_picture, &QComboBox::activated, this, &CPageDlg::OnPicture);
    connect(m_music, &QComboBox::activated, this, &CPageDlg::OnMusic);
    connect(m_colour, &QPushButton::clicked, this, &CPageDlg::OnColour);
    connect(m_volume, &QSlider::valueChanged, this, &CPageDlg::OnVolume);
    connect(m_appointed, &QRadioButton::clicked, this, &CPageDlg::OnLoopType);
    connect(m_untilPlayed, &QRadioButton::clicked, this, &CPageDlg::OnLoopType);
    // The listener picks out its message by number alone and does not look at the parameters.
    lt::MessageBus::Listen(this, [this](uint32_t message, uintptr_t, intptr_t) -> intptr_t {
        if (message == kMsgDurationChanged) OnDuration();
        return 0;
    });
}

CPageDlg::~CPageDlg() = default;

void CPageDlg::SetNode(IPrjNode* node) {
    CPropertiesBase::SetNode(node);
    // Cleared first, so after a null node or one that is not a page the handlers find no page and
    // cannot write to the previous one.
    m_page = nullptr;
    if (node) node->QueryInterface(IID_IPage, m_page.PutVoid());
    if (!m_page) return;

    lt::ComPtr<IFileSource> picture;
    m_page->GetBgFile(picture.Put());
    m_bgFilePath = picture ? picture->GetFullPath(ProjectFolder()) : QString();
    FillList(m_picture, "IDS_DISPLAYBACKGROUND0", "IDS_DISPLAYBACKGROUND1", m_bgFilePath);

    lt::ComPtr<IAudio> audio;
    m_page->GetBgAudio(audio.Put());
    const lt::ComPtr<IFileSource> music = SourceOf(audio.Get());
    m_bgAudioPath = music ? music->GetFullPath(ProjectFolder()) : QString();
    FillList(m_music, "IDS_DISPLAYBACKGROUND2", "IDS_DISPLAYBACKGROUND3", m_bgAudioPath);

    m_colour->SetColor(ColorRefOf(m_page->GetBgColor()));
    // A page without background audio shows volume 0.
    const int32_t volume = audio ? PercentOf(audio->GetVolume()) : 0;
    {
        // The volume handler listens to valueChanged, which setValue fires as well; unblocked,
        // loading a page would commit a volume change. The text is set by hand for the same
        // reason.
        const QSignalBlocker quiet(m_volume);
        m_volume->setValue(volume);
    }
    m_volumeText->setText(QString::number(volume));

    m_loopType = m_page->GetLoopType();
    ShowLoopType();
    // The model holds milliseconds and the edit takes seconds, so 45500 shows as 45 seconds.
    m_duration->SetTotalInS(m_page->GetAppointDuration() / 1000);
    m_contentLength->SetTotalInS(m_page->GetMaxRegionDuration() / 1000);
}

void CPageDlg::ShowLoopType() {
    // setChecked does not emit clicked, so this can be called from SetNode and from OnLoopType
    // without running the handler again.
    m_appointed->setChecked(m_loopType == 0);
    m_untilPlayed->setChecked(m_loopType == 1);
    // A page that lasts until its content has played ignores typing in the appointed time, but
    // still shows it.
    m_duration->setReadOnly(m_loopType == 1);
}

void CPageDlg::OnColour() {
    uint32_t argb = 0;
    // The colour is written only after the dialog was accepted; a cancel leaves both button and
    // page as they were.
    if (!m_page || !ChooseButtonColour(m_colour, argb)) return;
    m_page->SetBgColor(argb);
    CommitChange(QStringLiteral("BgColor"));
}

// Activating the file entry itself matches neither branch and changes nothing, since that file is
// already the background.
void CPageDlg::OnPicture(int entry) {
    if (!m_page) return;
    lt::ComPtr<IFileSource> source;
    m_page->GetBgFile(source.Put());
    if (entry == kNoFile) {
        m_bgFilePath.clear();
        DropChosen(m_picture);
        // The source stays: the next choice writes its path into it.
        if (source) source->SetFilePath(QString());
        CommitChange(QStringLiteral("BgFile"));
    } else if (entry == kChooseFile) {
        const QString path =
            ChooseOneFile(QStringLiteral("(*.bmp;*.png;*.jpg;;*.tiff)|*.bmp;*.png;*.jpg;*.tiff||"));
        // Cancelling restores the list and leaves before the stored path, the source or the
        // project is touched.
        if (path.isEmpty()) {
            AfterCancel(m_picture);
            return;
        }
        m_bgFilePath = path;
        ShowChosen(m_picture, path);
        if (source) source->SetFilePath(path);
        CommitChange(QStringLiteral("BgFile"));
    }
}

void CPageDlg::OnMusic(int entry) {
    if (!m_page) return;
    lt::ComPtr<IAudio> audio;
    m_page->GetBgAudio(audio.Put());
    const lt::ComPtr<IFileSource> source = SourceOf(audio.Get());
    if (entry == kNoFile) {
        m_bgAudioPath.clear();
        DropChosen(m_music);
        if (source) source->SetFilePath(QString());
        Commit();
    } else if (entry == kChooseFile) {
        const QString path =
            ChooseOneFile(QStringLiteral("Music file(*.mp3;*.wav)| *.mp3;*.wav|All File(*.*)|*.*||"));
        if (path.isEmpty()) {
            AfterCancel(m_music);
            return;
        }
        SVAInfo info;
        // All tests come before the first write, so a file that cannot be read, or is too short,
        // leaves the stored path and the audio as they were. The limit is inclusive: exactly 1000
        // ms is still refused.
        if (LT_FAILED(IRGetVAInfo(&info, path)) || info.duration <= kShortestMusicMs || !audio) return;
        m_bgAudioPath = path;
        ShowChosen(m_music, path);
        if (source) source->SetFilePath(path);
        // Offset and lengths belonged to the previous file. They are reset so that the new one
        // plays from its start to its end, for example 0 to 180000 for three minutes.
        audio->SetInOffset(0);
        audio->SetPlayLength(info.duration);
        audio->SetLength(info.duration);
        Commit();
    }
}

void CPageDlg::OnVolume(int position) {
    if (!m_page) return;
    lt::ComPtr<IAudio> audio;
    // Volume belongs to the audio object, so without one the move is not stored and the text keeps
    // its value.
    if (LT_FAILED(m_page->GetBgAudio(audio.Put())) || !audio) return;
    // The inverse of PercentOf: position 29 is stored as 0.29f and comes back as 29 on the next
    // load.
    audio->SetVolume(float(position) / 100.0f);
    m_volumeText->setText(QString::number(position));
    CommitChange(QStringLiteral("BgAudio\\Volume"));
}

void CPageDlg::OnLoopType() {
    if (!m_page) return;
    // Both radio buttons lead here, so the type is read from the button state and not from which
    // one was clicked.
    m_loopType = m_untilPlayed->isChecked() ? 1 : 0;
    // Updates the read-only state of the duration edit at once, without waiting for the page to be
    // loaded again.
    ShowLoopType();
    m_page->SetLoopType(m_loopType);
    // Stored only; the project still has to be saved.
    NotifyProjectChanged();
}

void CPageDlg::OnDuration() {
    if (!m_page) return;
    // Stored in milliseconds, the unit SetNode divides by 1000 when it loads the page.
    m_page->SetAppointDuration(m_duration->GetTotalInMS());
    NotifyProjectChanged();
}

}  // namespace lt::editor
