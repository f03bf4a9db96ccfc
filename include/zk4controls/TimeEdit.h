// A one-line edit of a duration, hours:minutes:seconds[:milliseconds],
// edited a segment at a time by digits, Up and Down, dragging and Delete.
// Every change the user makes is sent to the parent on the message bus.
#pragma once

#include <QLineEdit>
#include <QTimer>
#include <cstdint>

#include "lt/compat.h"
#include "zk4controls_export.h"

struct SEditTime {
    int32_t nH = 0;
    int32_t nM = 0;
    int32_t nS = 0;
    int32_t nMS = 0;
};

class ZK4CONTROLS_EXPORT CTimeEdit : public QLineEdit {
public:
    enum Seg { SegH = 0, SegM = 1, SegS = 2, SegMS = 3, SegNone = 4 };

    CTimeEdit(int form, uint32_t messageId, QWidget* parent = nullptr);
    CTimeEdit(int h, int m, int s, uint32_t messageId, QWidget* parent = nullptr);
    CTimeEdit(int h, int m, int s, int ms, uint32_t messageId, QWidget* parent = nullptr);

    // The control's id, sent with every change notice.
    void SetCtrlId(uintptr_t id) { m_nCtrlId = id; }

    int GetH() const { return m_time.nH; }
    int GetM() const { return m_time.nM; }
    int GetS() const { return m_time.nS; }
    int GetMS() const { return m_time.nMS; }
    void GetTime(int& h, int& m, int& s) const;
    void GetTime(int& h, int& m, int& s, int& ms) const;
    int GetSegValue(int seg) const;
    int GetTotalInS() const;
    int GetTotalInMS() const;
    uint64_t GetTotalIn100NS() const;
    FILETIME GetTotalInFileTime() const;

    void SetH(int v);
    void SetM(int v);
    void SetS(int v);
    void SetMS(int v);
    void SetTime(int h, int m, int s);
    void SetTime(int h, int m, int s, int ms);
    void SetSegValue(int seg, int v);
    void SetTotalInMS(int64_t total);
    void SetTotalInS(int64_t total);
    void SetTotalIn100NS(uint64_t v);
    void SetTotalInFileTime(const FILETIME& ft);
    void SetChangedMessageId(uint32_t id) { m_nMsgId = id; }

    void WriteToString(QString& text, const SEditTime& t) const;
    bool ReadFromString(const QString& text, SEditTime& t) const;
    void Update(bool fromWindow);
    int GetSeg(int position) const;
    int SegFromPoint(const QPoint& p) const;
    int GetSelSeg() const;
    void SetSelSeg(int seg);
    void SelH() { SetSelSeg(SegH); }
    void SelM() { SetSelSeg(SegM); }
    void SelS() { SetSelSeg(SegS); }
    void SelMS() { SetSelSeg(SegMS); }
    void SelNone() { SetSelSeg(SegNone); }
    void GetCaretPosInfo(int& seg, int& place) const;
    void SetCaretTo(int seg, int place);
    QString GetSelString() const;
    bool ZeroSeg(int seg);
    bool IsCanEdit() const;
    static bool IsVauleEqual(const QString& a, const QString& b);
    void ValidateString(int seg, QString& text) const;
    void TellParentChanged();

    void Add(int seg, int amount);
    void AddH(int a) { Add(SegH, a); }
    void AddM(int a) { Add(SegM, a); }
    void AddS(int a) { Add(SegS, a); }
    void AddMS(int a) { Add(SegMS, a); }

protected:
    void _SetH(int v);
    void _SetM(int v);
    void _SetS(int v);
    void _SetMS(int v);
    void _SetTime(int h, int m, int s);
    void _SetTime(int h, int m, int s, int ms);
    void _SetSegValue(int seg, int v);
    void _SetTotalInMS(int64_t total);
    void _SetTotalInS(int64_t total);
    void _SetTotalIn100NS(uint64_t v);
    void _SetTotalInFileTime(const FILETIME& ft);
    bool _CheckMinMax();

    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    // One tick of a drag; the drag's timer calls it every 100 ms.
    void OnDragTick();
    bool IsDragging() const { return m_drag.active; }

private:
    void Init();
    void Rewrite();
    void Character(QChar c);
    void AddRaw(int seg, int amount);
    void AddMinutes(int a);
    void AddSeconds(int a);
    int SegStart(int seg) const;
    int SegEnd(int seg) const;
    int LastSeg() const { return m_nForm == 1 ? SegMS : SegS; }

    int m_nForm = 0;
    SEditTime m_time;
    uint32_t m_nMsgId = 0;
    uintptr_t m_nCtrlId = 0;
    bool m_bKeyChanged = false;
    int m_nKeyTotal = 0;
    struct Drag {
        bool active = false;
        int seg = SegNone;
        int pressY = 0;
        int lastY = 0;
        int counter = -1;
        int totalBefore = 0;
    } m_drag;
    QTimer m_dragTimer;
};
