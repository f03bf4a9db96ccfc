// What the single-line and multi-line text pages share: the font pane over
// an item's logical font, the typed numbers with their ranges, the scroll
// controls, the scroll length as a duration and the region an item fills.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>

#include "lt/compat.h"
#include "lt/hresult.h"
#include "lt/unknown.h"
#include "ltapp/editor/pages/PropertiesBase.h"
#include "showmodel/ItemKinds.h"

class CCustomFont;
class QGridLayout;
class QLabel;

namespace lt::editor {

// The control shows the value without reporting a change.
template <class W>
void SetChecked(W* w, bool on) {
    const QSignalBlocker quiet(w);
    w->setChecked(on);
}
void SetText(QLineEdit* edit, const QString& text);

// The pane shows the font (bold = weight 700, size from the height), the
// text colour and the background colour of the item.
void LoadPane(CCustomFont* pane, const LOGFONTW& font, uint32_t textArgb, uint32_t backArgb);
// The pane's weight (700 or 400), italic, underline, face (at most 31
// characters) and height into the font.
void ApplyPane(const CCustomFont* pane, LOGFONTW& font);

// The edit's number, clamped into [0, max] after the range message when it
// lies outside (the edit then shows the bound); false for text that is no
// number, which keeps the previous value.
bool TypedInRange(QLineEdit* edit, double max, double& value);

// The item's region's width and height; false when it has no region.
bool RegionSizeOf(IItem* item, int32_t& width, int32_t& height);

// The main program's frame period in milliseconds.
float FramePeriodMs();
// The scroll controls of both text pages: the update interval, how long a
// scroll plays (for a time or a count of passes) and how fast (per second or
// per frame). The handlers write into the page's current text and item and
// commit through the page.
// The numbers of the scroll controls, the same on both text pages but for
// the two length radios.
struct SScrollControlIds {
    enum : int {
        kAutoUpdate = 1799,
        kIntervalLabel = 1800,
        kInterval = 1801,
        kIntervalUnit = 1811,
        kPlayGroup = 1804,
        kPlayLength = 1681,
        kRepeatCount = 1682,
        kPlayLengthUnit = 1679,
        kRepeatUnit = 1680,
        kSpeedGroup = 1805,
        kSpeedByTime = 1032,
        kSpeedByFrame = 1684,
        kSpeed = 1806,
        kFrameSpeed = 1807,
        kSpeedUnit = 1808,
        kFrameSpeedUnit = 1809,
    };
};

class CScrollControls : public SScrollControlIds {
public:
    // Made on the page in the order the pages had them, so the tab order
    // stays; the two length radios are numbered apart on each page.
    void Make(QWidget* page, int byTimeId, int byCountId);
    // The update box and interval in one row from column on.
    void LayOutInterval(QGridLayout* grid, int row, int column);
    // The play and speed rows: four rows of four columns from row on.
    void LayOutRows(QGridLayout* grid, int row);
    // text and item: the page's own, which follow its node. The update box
    // is the page's to connect.
    template <class Text>
    void Connect(CPropertiesBase* page, const lt::ComPtr<Text>& text, const lt::ComPtr<IItem>& item);
    // The stored lengths, update interval and speeds.
    template <class Text>
    void Show(Text* text, IItem* item);

    // The radio of the length kind checked and its edit enabled.
    void ShowLength(bool byTime);
    // The same, with the count refused while scrolling by time is forced.
    void ShowLengthChoice(bool byTime, bool forced);
    void EnableLength(bool byTime);
    void EnableInterval(bool updating);
    void EnableSpeed(bool byFrame);
    // The play and speed rows, shown only while the item scrolls.
    void ShowScrolling(bool scrolling);

    QCheckBox* autoUpdate = nullptr;
    QLabel* intervalLabel = nullptr;
    QLineEdit* interval = nullptr;
    QLabel* intervalUnit = nullptr;
    QLabel* playGroup = nullptr;
    QRadioButton* byTime = nullptr;
    QRadioButton* byCount = nullptr;
    QLineEdit* playLength = nullptr;
    QLineEdit* repeatCount = nullptr;
    QLabel* playLengthUnit = nullptr;
    QLabel* repeatUnit = nullptr;
    QLabel* speedGroup = nullptr;
    QRadioButton* speedByTime = nullptr;
    QRadioButton* speedByFrame = nullptr;
    QLineEdit* speed = nullptr;
    QLineEdit* frameSpeed = nullptr;
    QLabel* speedUnit = nullptr;
    QLabel* frameSpeedUnit = nullptr;
};

template <class Text>
void CScrollControls::Connect(CPropertiesBase* page, const lt::ComPtr<Text>& text,
                              const lt::ComPtr<IItem>& item) {
    for (auto [radio, on] : {std::pair{byTime, 1}, std::pair{byCount, 0}})
        QObject::connect(radio, &QRadioButton::clicked, page, [this, page, &text, on = on] {
            if (!text) return;
            EnableLength(on != 0);
            text->SetIsScrollByTime(on);
            page->Commit();
        });
    QObject::connect(playLength, &QLineEdit::textEdited, page, [this, page, &text] {
        bool ok = false;
        const int64_t seconds = playLength->text().toLongLong(&ok);
        if (!text || !ok) return;
        text->SetPlayLenth(int32_t(std::min<int64_t>(seconds * 1000, INT32_MAX)));
        page->Commit();
    });
    QObject::connect(repeatCount, &QLineEdit::textEdited, page, [this, page, &text] {
        bool ok = false;
        const int32_t count = repeatCount->text().toInt(&ok);
        if (!text || !ok) return;
        text->SetRepeatCount(count);
        page->Commit();
    });
    QObject::connect(interval, &QLineEdit::textEdited, page, [this, page, &item] {
        bool ok = false;
        const int64_t seconds = interval->text().toLongLong(&ok);
        if (!item || !ok) return;
        item->SetUpdateInterval(int32_t(std::min<int64_t>(seconds * 1000, INT32_MAX)));
        page->CommitChange(QStringLiteral("UpdateInterval"));
    });
    for (auto [radio, byFrame] : {std::pair{speedByTime, 0}, std::pair{speedByFrame, 1}})
        QObject::connect(radio, &QRadioButton::clicked, page, [this, page, &text, byFrame = byFrame] {
            if (!text || text->GetIfSpeedByFrame() == byFrame) return;
            text->SetIfSpeedByFrame(byFrame);
            EnableSpeed(byFrame != 0);
            page->Commit();
        });
    QObject::connect(speed, &QLineEdit::textEdited, page, [this, page, &text] {
        double v = 0;
        if (!text || !TypedInRange(speed, 200, v)) return;
        text->SetSpeed(float(v));
        page->Commit();
    });
    QObject::connect(frameSpeed, &QLineEdit::textEdited, page, [this, page, &text] {
        double v = 0;
        if (!text || !TypedInRange(frameSpeed, 8, v)) return;
        text->SetSpeedByFrame(float(v));
        page->Commit();
    });
}

template <class Text>
void CScrollControls::Show(Text* text, IItem* item) {
    SetText(playLength, QString::number(text->GetPlayLenth() / 1000));
    SetText(repeatCount, QString::number(text->GetRepeatCount()));
    SetChecked(autoUpdate, item->GetNeedUpdate() != 0);
    SetText(interval, QString::number(item->GetUpdateInterval() / 1000));
    const bool byFrame = text->GetIfSpeedByFrame() != 0;
    SetChecked(byFrame ? speedByFrame : speedByTime, true);
    SetText(speed, QString::number(text->GetSpeed()));
    SetText(frameSpeed, QString::number(text->GetSpeedByFrame()));
    EnableSpeed(byFrame);
}

// The page pictures of an item shown for the first time, at its region's
// size; they are made once.
void MakeFirstPictures(IItem* item);
// The item's page pictures counted into the edit.
void ShowPageCount(QLineEdit* pageCount, IItem* item);

// What a text item needs after a change: a scroll by a count of passes its
// duration from the frames countFrames finds at the region's size (a scroll
// by time plays for its play length, which is its duration); no scroll, its
// page pictures made again and counted into pageCount. Nothing without a
// region.
void RefreshTextContent(
    IItem* item, bool scrolling, bool byTime, QLineEdit* pageCount,
    const std::function<HRESULT(int32_t width, int32_t height, int32_t* frames)>& countFrames);

// A scroll of frames at the frame period as the item's duration in whole
// milliseconds; a failed count (hr) leaves it.
void SetScrollDuration(IItem* item, HRESULT hr, int32_t frames);

}  // namespace lt::editor
