// The player settings dialog (resource 381): edits one player entry, of the
// players reached over the player connection or of those reached through an
// FTP server. LED name, address, user and password hold at most 16
// characters; the LED name becomes the player's folder on an FTP server, so
// it takes no character a file name may not hold. Interface thread only.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <memory>

class CRemoteConfig;
class CZk4Config;
class QLineEdit;
class QRadioButton;

namespace lt::remote {

// The text of a remote-desktop quality preset: 1 middle, 2 high, any other
// value low.
QString QualityText(int quality);

class CRemoteServerSettings : public QDialog {
public:
    enum Mode { kPlayer = 0, kFtpSite = 1 };

    // entry: the entry to edit; the dialog shows its values and changes it in
    // place on OK. Null: the dialog makes a new entry of its own (with a new
    // GUID), shown with the entry's defaults, or in FTP mode with the
    // settings' FTP server values; callers copy it before the dialog goes.
    CRemoteServerSettings(CZk4Config& config, Mode mode, CRemoteConfig* entry = nullptr,
                          QWidget* parent = nullptr);
    ~CRemoteServerSettings() override;

    CRemoteConfig& Entry() const { return *m_entry; }
    // A child by its control number, or null.
    template <class W>
    W* Control(int id) const {
        return dynamic_cast<W*>(FindControl(id));
    }

    // Takes the fields into the entry and closes with OK, or shows why not
    // and stays open (the entry unchanged).
    void accept() override;

private:
    QWidget* FindControl(int id) const;
    void LedNameEdited(const QString& text);

    Mode m_mode;
    std::unique_ptr<CRemoteConfig> m_owned;
    CRemoteConfig* m_entry = nullptr;
    QLineEdit* m_ledName = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_screens = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    std::array<QRadioButton*, 3> m_quality{};
    QString m_previousName;
};

}  // namespace lt::remote
