// The tree's commands that put items into the selected region: from files,
// with sizes and durations read from the media, or with a kind's defaults.
#include <QGuiApplication>
#include <QLocale>
#include <QProgressBar>
#include <QScreen>
#include <chrono>
#include <future>

#include "NodeFace.h"
#include "itempaint/ItemPaint.h"
#include "itempaint/OfficePages.h"
#include "lt/logfont.h"
#include "ltapp/editor/EditorMessages.h"
#include "ltapp/editor/pages/OfficConvertProgress.h"
#include "ltapp/editor/tree/ProjectTree.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "ltplatform/officebridge/OfficeProgram.h"
#include "render/IRenderEngine.h"
#include "showmodel/ShowModel.h"
#include "zk4common/HostPrompter.h"

namespace lt::editor {

namespace {

using lt::ComPtr;
using lt::ui::LoadLangString;
using lt::ui::MessageByKey;

// Creates items under the selected region and registers the menu commands that do so. Most
// commands go through one of two shared paths: AddFiles makes an item for each chosen file, and
// AddDefaultItem makes a single item with preset texts and durations. Small fill functions set
// what differs between kinds before the item joins the region. Videos and external programs have
// their own methods, since a video must be probed and a program is stored through another
// interface. AppendItem is the common last step that keeps the region and the tree rows in
// agreement.
constexpr uint32_t kMsgGetEngine = 1543;
// Five minutes, used when a Flash file's own length cannot be read or is not above the shortest
// one.
constexpr int32_t kFlashDefaultMs = 300000;
constexpr int32_t kFlashShortestMs = 1000;
constexpr int32_t kLiveItemMs = 5000;
constexpr uint32_t kLcidChinese = 2052;

// Each pair is a label and its patterns, separated by a bar; semicolons part the patterns and a
// double bar ends the list.
constexpr char kFilterVideo[] =
    "Supported File(*.avi;*.rmvb;*.rm;*.wmv;*.asf;*.mpeg;*.mpg;.mp4;*.vob;*.mkv;*.ts;*.tp;*.mov;*.flv)|*.avi;"
    "*.rmvb;*.rm;*.wmv;*.asf;*.mpeg;*.mpg;*.mp4;*.vob;*.mkv;*.ts;*.tp;*.mov;*.flv|All File(*.*)|*.*||";
constexpr char kFilterPicture[] =
    "Photo File(*.bmp;*.png;*.jpg;*.tiff)|*.bmp;*.png;*.jpg;*.tiff;*.tif|All File(*.*)|*.*||";
constexpr char kFilterRtf[] = "Rtf File(*.rtf)|*.rtf||";
constexpr char kFilterText[] = "Txt File(*.txt)|*.txt||";
constexpr char kFilterFlash[] = "Flash file(*.swf)| *.swf|All File(*.*)|*.*||";
constexpr char kFilterGif[] = "Gif file(*.gif)| *.gif|All File(*.*)|*.*||";
constexpr char kFilterExcel[] = "Excel File(*.xls;*.xlsx)|*.xls;*.xlsx|All File(*.*)|*.*||";
constexpr char kFilterWord[] = "Word File(*.doc;*.docx)|*.doc;*.docx|All File(*.*)|*.*||";
constexpr char kFilterPpt[] =
    "PPT File(*.ppt;*.pptx;*.pps;*.ppsx)|*.ppt;*.pptx;*.pps;*.ppsx|All File(*.*)|*.*||";
constexpr char kFilterTable[] = "Text Files(*.tbs)|*.tbs||";
// Programs here carry no extension: the dialog lists what may be run.
constexpr char kFilterProgram[] = "Program(*)|*||";

}  // namespace

// Cuts after the last separator of either style: in "a/b\c.txt" the separators are at 1 and 3, so
// the name starts at 4. Without a separator the -1 becomes 0 and the whole text is returned. A
// path ending in a separator gives an empty name.
QString FileNameOf(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

// Does nothing for an item that has no file face or no source.
void SetItemPath(IItem* item, const QString& path) {
    ComPtr<IFileItem> file = Face<IFileItem>(item);
    ComPtr<IFileSource> source;
    if (file && LT_SUCCEEDED(file->GetFileSource(source.Put())) && source) source->SetFilePath(path);
}

namespace {

// The face field holds 31 characters and its terminator; a longer text is
// cut rather than run past the record.
void SetDefaultFace(char16_t* face, size_t size) {
    const QString text = LoadLangString(QStringLiteral("IDS_DEFAULT_FONT"));
    // One place is held back for the terminator: a 40-character name in a field of 32 is cut to
    // 31.
    const size_t n = std::min<size_t>(size_t(text.size()), size - 1);
    // Clearing the whole field supplies the terminator and removes the rest of a longer old name.
    std::fill(face, face + size, char16_t(0));
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, face);
}

// Works on a copy, so size, weight and the other attributes stay as they were and only the face
// name changes.
LOGFONTW WithDefaultFace(LOGFONTW font) {
    SetDefaultFace(font.lfFaceName, std::size(font.lfFaceName));
    return font;
}

}  // namespace

// The first matching face decides, and an item with none of them is left alone. Each branch reads
// the current font into f and dereferences the returned pointer, so those getters must not return
// null.
void SetDefaultFont(IItem* item) {
    LOGFONTW f{};
    if (auto t = Face<ISingleLineText>(item))
        t->SetLogFont(WithDefaultFace(*t->GetLogFont(&f)));
    else if (auto m = Face<IMultiLineText>(item))
        m->SetLogFont(WithDefaultFace(*m->GetLogFont(&f)));
    else if (auto c = Face<ICalcTime>(item))
        c->SetLogFont(WithDefaultFace(*c->GetLogFont(&f)));
    else if (auto w = Face<IWeather>(item))
        w->SetLogFont(WithDefaultFace(*w->GetLogFont(&f)));
    else if (auto s = Face<ITemperature>(item))
        s->SetFont(WithDefaultFace(*s->GetFont(&f)));
    else if (auto h = Face<IHumidity>(item))
        h->SetFont(WithDefaultFace(*h->GetFont(&f)));
    else if (auto k = Face<ISmoke>(item))
        k->SetFont(WithDefaultFace(*k->GetFont(&f)));
    else if (auto n = Face<INoise>(item))
        n->SetFont(WithDefaultFace(*n->GetFont(&f)));
    else if (auto a = Face<IAirPollution>(item))
        a->SetFont(WithDefaultFace(*a->GetFont(&f)));
}

namespace {

QStringList ChooseFiles(const char* filter, FileRequest::Mode mode, bool executables = false) {
    IHostPrompter* prompter = GetHostPrompter();
    // Without a prompter the result looks like a cancelled dialog, so callers handle both as an
    // empty list.
    if (!prompter) return {};
    FileRequest request;
    request.mode = mode;
    request.filter = QString::fromUtf8(filter);
    request.executablesOnly = executables;
    return prompter->ChooseFile(request);
}

// Runs the probe on a worker while the interface keeps painting.
SVAInfo ProbeVideo(const QString& path, HRESULT* hr) {
    SVAInfo info;
    // The worker writes into the local info by reference. That holds because this function does
    // not return before the result has been collected; the path is captured by value.
    std::future<HRESULT> done =
        std::async(std::launch::async, [&info, path] { return IRGetVAInfo(&info, path); });
    // Wakes every 10 ms to handle events. User input is held back, so no second command can change
    // the tree while the caller still holds its region and rows.
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    *hr = done.get();
    return info;
}

// Keeps the busy cursor for the command's run.
struct SBusyCursor {
    // Override cursors form a stack, so each set needs its restore; the destructor covers every
    // way out of the command.
    SBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~SBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

}  // namespace

// Accepts a selected region or a row directly beneath one. The row is handed out only together
// with a region, and is null otherwise.
lt::ComPtr<IRegion> CProjectTree::GetSelectedRegion(QTreeWidgetItem** regionItem) const {
    if (regionItem) *regionItem = nullptr;
    QTreeWidgetItem* item = SelectedItem();
    // Two steps at most: the selected row, then its parent. The continue below still runs the step
    // to the parent.
    for (int step = 0; item && step < 2; ++step, item = item->parent()) {
        IPrjNode* node = NodeOf(item);
        if (!node || node->GetType() != PRJ_NODE_REGION) continue;
        ComPtr<IRegion> region = Face<IRegion>(node);
        if (!region) return {};
        if (regionItem) *regionItem = item;
        return region;
    }
    return {};
}

// The region takes the item first, and only then does the tree get a row, so a refused item leaves
// no trace. The item's name must already be set, as the row copies it. The region's row must not
// be null.
QTreeWidgetItem* CProjectTree::AppendItem(IRegion* region, QTreeWidgetItem* regionItem, IItem* item,
                                          bool relabel) {
    if (region->AddItem(item) < 0) return nullptr;
    QTreeWidgetItem* added = AddNode(regionItem, item, item->GetName());
    // The label is read after the item was added, so it reflects the region's new content.
    if (relabel) regionItem->setText(0, GetRegionLabel(region));
    regionItem->setExpanded(true);
    return added;
}

// Returns -1 when no region is selected or no file chosen, otherwise the number of items added,
// which may be 0. In the second case the change message is sent even if it is 0.
int CProjectTree::AddFiles(int32_t kind, const char* filter, bool relabel,
                           const std::function<bool(IItem*, const QString&)>& fill) {
    QTreeWidgetItem* regionItem = nullptr;
    ComPtr<IRegion> region = GetSelectedRegion(&regionItem);
    if (!region) return -1;
    const QStringList files = ChooseFiles(filter, FileRequest::kOpenMany);
    if (files.isEmpty()) return -1;
    QTreeWidgetItem* last = nullptr;
    int added = 0;
    for (const QString& path : files) {
        const QString name = FileNameOf(path);
        if (name.isEmpty()) continue;
        ComPtr<IItem> item;
        if (LT_FAILED(Prj_CreateItem(item.Put(), kind)) || !item) continue;
        item->SetName(name);
        // A false result drops this file and the loop goes on with the next. The item has its name
        // by now but not its path, which is why the path is passed along.
        if (fill && !fill(item.Get(), path)) continue;
        SetItemPath(item.Get(), path);
        if (QTreeWidgetItem* shown = AppendItem(region.Get(), regionItem, item.Get(), relabel)) {
            last = shown;
            ++added;
        }
    }
    // Selecting once after the loop avoids a selection change for each file.
    if (last) setCurrentItem(last);
    SendToMainWindow(kMsgProjectChanged, 0, 0);
    return added;
}

void CProjectTree::AddOfficeFiles(int32_t kind, const char* filter, const char* progId, const char* word,
                                  const std::function<bool(IItem*, const QString&)>& fill) {
    // Covers both -1 and 0: with no item added there is no reason to mention the office program.
    // Otherwise the items stay in the project and the missing program only leads to a warning.
    if (AddFiles(kind, filter, true, fill) <= 0) return;
    if (lt::office::IsOfficeServerInstalled(QString::fromLatin1(progId))) return;
    MessageByKey(QStringLiteral("IDS_Office2"), QMessageBox::Warning, QMessageBox::Ok,
                 LoadLangString(QStringLiteral("IDS_Office1")) + QString::fromLatin1(word) + u'\n');
}

void CProjectTree::AddVideoFiles() {
    const QStringList files = ChooseFiles(kFilterVideo, FileRequest::kOpenMany);
    if (files.isEmpty()) return;
    QTreeWidgetItem* regionItem = nullptr;
    ComPtr<IRegion> region = GetSelectedRegion(&regionItem);
    if (!region) return;
    // The host's answer, when supplied, takes the place of the system check. Only S_OK lets the
    // command go on; other success codes count as no support.
    const HRESULT support = m_host.videoSupport ? m_host.videoSupport() : IsSystemSupportVMR9();
    if (support != S_OK) {
        MessageByKey(QStringLiteral("VezodedOr4_ProjectTree_NoSupportVMR9"), QMessageBox::Information);
        return;
    }
    // A playing engine holds the decoders: it pauses while the files are read.
    ComPtr<IRenderEngine> engine;
    bool stopped = false;
    // The address of the smart pointer travels in the message, and the handler fills it in. Both
    // the S_OK and the pointer are tested, since the window may have no engine to give.
    if (SendToMainWindow(kMsgGetEngine, reinterpret_cast<uintptr_t>(engine.Put()), 0) == S_OK && engine) {
        int32_t state = 0;
        // The state is a set of bits, so playing is tested with a mask and not by equality.
        if (LT_SUCCEEDED(engine->GetState(&state)) && (state & kEnginePlaying)) {
            engine->Stop();
            stopped = true;
        }
    }
    // Declared after the early returns, so the busy cursor covers only the probing and stays until
    // the method ends.
    const SBusyCursor busy;
    std::unique_ptr<COfficConvertProgress> progress;
    const int count = int(files.size());
    if (count > 1) {
        progress = std::make_unique<COfficConvertProgress>(this);
        // Not modal, because the work runs in this method while the window merely shows how far it
        // got.
        progress->setModal(false);
        progress->setWindowTitle(LoadLangString(QStringLiteral("IDS_VezodedOr4_ProjectTree_AddVideo")));
        if (QWidget* main = window()) progress->move(main->geometry().center() - progress->rect().center());
        progress->Begin();
        // Lets the window paint before the first probe starts.
        QCoreApplication::processEvents();
    }
    QTreeWidgetItem* last = nullptr;
    for (int k = 0; k < count; ++k) {
        const QString& path = files[k];
        const QString name = FileNameOf(path);
        HRESULT hr = E_FAIL;
        const SVAInfo info = ProbeVideo(path, &hr);
        ComPtr<IItem> item;
        ComPtr<IVideo> video;
        // The file must be readable, contain a video stream and yield an item with a video face.
        // The face is assigned inside the condition, so failing any of these leads to the same
        // message with the file's name, and the next file follows.
        if (LT_SUCCEEDED(hr) && info.hasVideo && LT_SUCCEEDED(Prj_CreateItem(item.Put(), ITEM_VIDEO)) &&
            (video = Face<IVideo>(item.Get()))) {
            item->SetName(name);
            SetItemPath(item.Get(), path);
            video->SetVideoWidth(info.width);
            video->SetVideoHeight(info.height);
            // The shown area starts as the whole frame and the played part as the whole length
            // from offset 0.
            video->SetShowX(0);
            video->SetShowY(0);
            video->SetShowWidth(info.width);
            video->SetShowHeight(info.height);
            video->SetLength(info.duration);
            video->SetInOffset(0);
            video->SetPlayLength(info.duration);
            if (QTreeWidgetItem* shown = AppendItem(region.Get(), regionItem, item.Get(), true)) last = shown;
        } else {
            MessageByKey(QStringLiteral("IDS_VezodedOr4_ProjectTree_NotSupportVideo"), QMessageBox::Warning,
                         QMessageBox::Ok, name);
        }
        // Progress runs up to 10: with four files the steps are 2.5, 5, 7.5 and 10. Rejected files
        // count too.
        if (progress) progress->Progress(float(10 * (k + 1)) / float(count), 0);
    }
    if (progress) {
        progress->End(S_OK);
        progress.reset();
    }
    // With a new item selected the engine stays stopped. It resumes only when nothing was added
    // and this command was what stopped it; stopped being true also means engine is not null.
    if (last)
        setCurrentItem(last);
    else if (stopped)
        engine->Play();
    SendToMainWindow(kMsgProjectChanged, 0, 0);
}

void CProjectTree::AddExternalProgram() {
    QTreeWidgetItem* regionItem = nullptr;
    ComPtr<IRegion> region = GetSelectedRegion(&regionItem);
    if (!region) return;
    const QStringList files = ChooseFiles(kFilterProgram, FileRequest::kOpen, true);
    // A cancelled dialog becomes an empty path, which skips the item but not the change message
    // below.
    const QString path = files.isEmpty() ? QString() : files.front();
    ComPtr<IItem> item;
    if (!path.isEmpty() && LT_SUCCEEDED(Prj_CreateItem(item.Put(), ITEM_EXE)) && item) {
        // A program's path goes through its own interface and not through SetItemPath.
        if (auto exe = Face<IExeItem>(item.Get())) exe->SetExePath(path);
        item->SetName(FileNameOf(path));
        if (QTreeWidgetItem* shown = AppendItem(region.Get(), regionItem, item.Get(), false))
            setCurrentItem(shown);
    }
    SendToMainWindow(kMsgProjectChanged, 0, 0);
}

// Creates one item without asking for a file. The name comes from the language file, and fill runs
// before the item is added, so the row and the region see it complete.
void CProjectTree::AddDefaultItem(int32_t kind, const char* nameKey, bool relabel,
                                  const std::function<void(IItem*)>& fill) {
    QTreeWidgetItem* regionItem = nullptr;
    ComPtr<IRegion> region = GetSelectedRegion(&regionItem);
    if (!region) return;
    // A clock, timer or weather report fills its region alone.
    if ((kind == ITEM_CLOCK || kind == ITEM_CALCTIME || kind == ITEM_WEATHER) && region->GetItemCount() > 0)
        return;
    // Two TV items may not follow each other, but one may come again after another kind: TV,
    // picture, TV is accepted. For an empty region the index is -1, and this relies on GetItem
    // failing or giving no item.
    if (kind == ITEM_TV) {
        ComPtr<IItem> lastItem;
        if (LT_SUCCEEDED(region->GetItem(lastItem.Put(), region->GetItemCount() - 1)) && lastItem &&
            lastItem->GetKind() == ITEM_TV)
            return;
    }
    ComPtr<IItem> item;
    if (LT_FAILED(Prj_CreateItem(item.Put(), kind)) || !item) return;
    item->SetName(LoadLangString(QString::fromLatin1(nameKey)));
    if (fill) fill(item.Get());
    if (QTreeWidgetItem* shown = AppendItem(region.Get(), regionItem, item.Get(), relabel))
        setCurrentItem(shown);
    SendToMainWindow(kMsgProjectChanged, 0, 0);
}

// Binds command numbers to the add methods. The commands run later, so they capture this and plain
// values, never the helper lambdas declared here. Filters and keys are kept as bare pointers and
// must therefore point to constants or literals.
void CProjectTree::AddItemCommands() {
    using Fill = std::function<bool(IItem*, const QString&)>;
    const auto files = [this](int32_t id, int32_t kind, const char* filter, bool relabel, Fill fill) {
        AddCommand(id, [this, kind, filter, relabel, fill] { AddFiles(kind, filter, relabel, fill); });
    };
    AddCommand(32789, [this] { AddVideoFiles(); });
    // A picture whose size cannot be read is reported by name and left out; the remaining files
    // are still added.
    files(32796, ITEM_PICTURE, kFilterPicture, true, [](IItem* item, const QString& path) {
        int32_t w = 0, h = 0;
        if (GetPicSize(&w, &h, path) != S_OK) {
            MessageByKey(QStringLiteral("IDS_VezodedOr4_ProjectTree_NotSupportPic"), QMessageBox::Warning,
                         QMessageBox::Ok, FileNameOf(path));
            return false;
        }
        if (auto pic = Face<IPic>(item)) {
            pic->SetWidth(w);
            pic->SetHeight(h);
        }
        return true;
    });
    files(33040, ITEM_MULTILINETEXT, kFilterRtf, true, [](IItem* item, const QString&) {
        if (auto text = Face<IMultiLineText>(item)) text->SetSourceType(1);
        return true;
    });
    // Plain text carries no font of its own, so unlike the RTF command above it also sets the
    // default one.
    files(32999, ITEM_MULTILINETEXT, kFilterText, true, [](IItem* item, const QString&) {
        if (auto text = Face<IMultiLineText>(item)) text->SetSourceType(0);
        SetDefaultFont(item);
        return true;
    });
    const Fill flash = [](IItem* item, const QString& path) {
        int32_t ms = 0;
        const bool read = GetFlashTime(path, &ms) == S_OK;
        // A length of 1000 ms or less is treated like an unreadable one and becomes 300000, while
        // 1001 is kept.
        item->SetDuration(read && ms > kFlashShortestMs ? ms : kFlashDefaultMs);
        return true;
    };
    files(33143, ITEM_FLASH, kFilterFlash, true, flash);
    // A second command number for the same action, sharing the fill function.
    files(33060, ITEM_FLASH, kFilterFlash, true, flash);
    files(33225, ITEM_GIF, kFilterGif, true, [](IItem* item, const QString& path) {
        int32_t w = 0, h = 0;
        auto gif = Face<IGif>(item);
        // Unlike a picture, a GIF whose size cannot be read is still added, only without width and
        // height.
        if (gif && GetGifSize(&w, &h, path) == S_OK) {
            gif->SetWidth(w);
            gif->SetHeigth(h);
        }
        item->SetDuration(10000);
        return true;
    });
    AddCommand(33230, [this] {
        AddOfficeFiles(ITEM_EXCEL, kFilterExcel, "Excel.Application", "Excel",
                       [](IItem* item, const QString& path) {
                           // Opaque white, all four bytes at 255.
                           item->SetBackColor(0xFFFFFFFF);
                           if (auto excel = Face<IExcel>(item)) {
                               excel->SetInvertClr(1);
                               int32_t rows = 0, columns = 0;
                               // The totals are set only when the sheet could be read; otherwise
                               // the item keeps its own values and is still added.
                               if (GetExcelSize(&rows, &columns, path) == S_OK) {
                                   excel->SetTotalRow(rows);
                                   excel->SetTotalCol(columns);
                               }
                           }
                           return true;
                       });
    });
    // An empty fill is allowed: AddFiles tests it before calling, so each chosen file is taken as
    // it is.
    AddCommand(33228, [this] { AddOfficeFiles(ITEM_WORD, kFilterWord, "Word.Application", "Word", {}); });
    AddCommand(33231, [this] {
        AddOfficeFiles(ITEM_POWERPOINT, kFilterPpt, "PowerPoint.Application", "PowerPoint", {});
    });
    files(33212, ITEM_TABLE, kFilterTable, false, {});
    AddCommand(33245, [this] { AddExternalProgram(); });

    using Defaults = std::function<void(IItem*)>;
    const auto defaults = [this](int32_t id, int32_t kind, const char* key, bool relabel, Defaults fill) {
        AddCommand(id, [this, kind, key, relabel, fill] { AddDefaultItem(kind, key, relabel, fill); });
    };
    // Shared by the items that have no length of their own, which get five seconds.
    const Defaults live = [](IItem* item) { item->SetDuration(kLiveItemMs); };
    defaults(32942, ITEM_SINGLELINETEXT, "IDS_SINGLETXT_SHOW", true, [](IItem* item) {
        if (auto text = Face<ISingleLineText>(item)) {
            text->SetText(LoadLangString(QStringLiteral("VEZODEDOR4_Project_AddSingleLine")));
            // Scrolling goes by time here, with a play length of 300000 ms, or five minutes.
            text->SetIsScrollByTime(1);
            text->SetPlayLenth(300000);
        }
        SetDefaultFont(item);
    });
    defaults(32944, ITEM_CLOCK, "IDS_CLOCK_SHOW", false, [](IItem* item) {
        if (auto clock = Face<IClock>(item)) {
            // The clock's two records are changed in place through the returned pointers. The
            // clock is not handled by SetDefaultFont, so both face names are set here, each
            // limited to its own field's size.
            SetDefaultFace(clock->GetDigitalClock()->Name, std::size(clock->GetDigitalClock()->Name));
            SetDefaultFace(clock->GetAnalogClock()->Name, std::size(clock->GetAnalogClock()->Name));
            clock->SetText(LoadLangString(QStringLiteral("IDS_FIXEDTXT_SHOW")));
        }
    });
    defaults(33025, ITEM_CALCTIME, "IDS_CALTIME", false, [](IItem* item) {
        if (auto timer = Face<ICalcTime>(item))
            timer->SetPrefix(LoadLangString(QStringLiteral("IDS_CALCTIME_DEFAULT")));
        SetDefaultFont(item);
    });
    defaults(33232, ITEM_WEATHER, "IDS_BROADCAST", false, [](IItem* item) {
        if (auto w = Face<IWeather>(item)) {
            // Builds the numbered keys, so text(2) looks up IDS_WEATHER2; the calls below use 2 to
            // 9.
            const auto text = [](int n) { return LoadLangString(QStringLiteral("IDS_WEATHER%1").arg(n)); };
            w->SetTemperaturePrefix(text(2));
            w->SetWindPrefix(text(3));
            w->SetAirPrefix(text(4));
            w->SetUltraviolet(text(5));
            w->SetHumidity(text(6));
            w->SetMovementIndex(text(7));
            w->SetColdIndex(text(8));
            w->SetHeatstroke(text(9));
            w->SetRegionName(QString());
            w->SetLanguage(QString());
            // Type 0 is chosen when the system locale maps to 2052, and 1 for all other locales.
            // It follows the system's setting and not the program's language file.
            w->SetServerType(lt::ui::LcidFromLocaleName(QLocale::system().name()) == kLcidChinese ? 0 : 1);
        }
        SetDefaultFont(item);
    });
    defaults(32968, ITEM_TV, "IDS_CAMERA", true, live);
    defaults(33315, ITEM_CAPTURECARD, "IDS_10MoonsVCSeries", true, live);
    defaults(33295, ITEM_TEMPERATURE, "IDS_TEMPERATURE", true, [](IItem* item) {
        SetDefaultFont(item);
        if (auto t = Face<ITemperature>(item)) {
            t->SetPrevfix(LoadLangString(QStringLiteral("IDS_TEMPERATUREPREFIX")));
            t->SetSuffix(LoadLangString(QStringLiteral("IDS_TEMPERATURESUBFIX")));
        }
    });
    defaults(33296, ITEM_HUMIDITY, "IDS_HUMIDY", true, [](IItem* item) {
        SetDefaultFont(item);
        if (auto h = Face<IHumidity>(item))
            h->SetPrevfix(LoadLangString(QStringLiteral("IDS_HUMIDITYPREFIX")));
    });
    // Prefix and suffix hold the two state texts, exceeded and not exceeded, and not words to put
    // around a value.
    defaults(33389, ITEM_SMOKE, "IDS_SMOKE", true, [](IItem* item) {
        SetDefaultFont(item);
        if (auto s = Face<ISmoke>(item)) {
            s->SetPrevfix(LoadLangString(QStringLiteral("IDS_SMOKE_EXCEEDED")));
            s->SetSuffix(LoadLangString(QStringLiteral("IDS_SMOKE_NOT_EXCEEDED")));
        }
    });
    // Noise and air quality items get only the default font, and their region's row is not
    // relabelled.
    defaults(33298, ITEM_NOISE, "IDS_YAWP", false, [](IItem* item) { SetDefaultFont(item); });
    defaults(33301, ITEM_AIRPOLLUTION, "IDS_AIRQUALITY", false, [](IItem* item) { SetDefaultFont(item); });
    defaults(33349, ITEM_DESKTOPAREA, "IDS_DESKTOPAREA", true, live);
    defaults(33344, ITEM_WEBPAGE, "IDS_WEBPAGE", true, live);
}

}  // namespace lt::editor
