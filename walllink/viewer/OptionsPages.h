// The two pages of the options dialog. Each reads its set when made and
// writes it back only on Apply.
#pragma once

#include <QWidget>

#include "VNCOptions.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace walllink {

class ConnectionPage : public QWidget {
    Q_OBJECT
public:
    ConnectionPage(VNCOptions& options, QWidget* parent);
    void Apply();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateEnabling();
    QCheckBox* Check(int id, const QString& text, bool on);

    VNCOptions& m_options;
    QListWidget* m_encodings;
    QComboBox* m_scale;
    QSlider* m_compress;
    QSlider* m_jpeg;
    QLabel* m_compressLabel;
    QLabel* m_jpegLabel;
    QRadioButton* m_cursorLocal;
    QRadioButton* m_cursorIgnore;
    QRadioButton* m_cursorRemote;
};

class GlobalsPage : public QWidget {
    Q_OBJECT
public:
    GlobalsPage(VNCOptions& options, QWidget* parent);
    void Apply();

private:
    void UpdateEnabling();
    void Browse();

    VNCOptions& m_options;  // the application's
    QSpinBox* m_history;
    QSpinBox* m_logLevel;
    QSpinBox* m_port;
    QLineEdit* m_logFile;
};

}  // namespace walllink
