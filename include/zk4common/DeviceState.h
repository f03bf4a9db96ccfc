// The monitored state of an LED screen and its cabinets ("boxes"), and the
// control requests for it, exchanged with a remote party as XML texts with the
// roots "DeviceState" and "DeviceCtrl".
//
// Every item is optional: a present word (0 absent; setters store the
// caller's word, readers of a text store 1) and a double. Getters answer 1 and
// fill their outputs for a present item, else 0 with the present output 0;
// integer outputs are the value truncated toward zero. By-position accessors
// answer 0 for a position outside the list.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "lt/hresult.h"
#include "zk4common_export.h"

struct SDevItem {
    int32_t present = 0;
    double value = 0.0;
};

struct SDevBoxPower {
    int32_t number = -1;
    int32_t state = 0;
};

struct SDevBox {
    int32_t number = -1;
    SDevItem temperature;
    SDevItem doorState;  // an integer held as a double
    std::vector<std::unique_ptr<SDevBoxPower>> powers;
};

struct SDeviceCtrl {
    SDevItem closeScreenTempThreshold;
    SDevItem screenPowerCtrl;
    SDevItem screenShowCtrl;
    SDevItem screenLuminance;
};

struct SDeviceState {
    SDevItem closeScreenTempThreshold;
    SDevItem screenPowerCtrl;
    SDevItem screenShowCtrl;
    SDevItem envirLuminance;
    SDevItem screenLuminance;
    std::vector<std::unique_ptr<SDevBox>> boxes;  // insertion order
};

// The items both records carry: the close-screen temperature threshold,
// the screen power and show controls and the screen luminance.
template <class Record>
class TDeviceItems : public Record {
public:
    void SetCloseScreenTempThreshold(int32_t present, double value) {
        Set(this->closeScreenTempThreshold, present, value);
    }
    int32_t GetCloseScreenTempThreshold(int32_t* present, double* value) const {
        return Get(this->closeScreenTempThreshold, present, value);
    }
    void SetScreenPowerCtrl(int32_t present, int32_t value) { Set(this->screenPowerCtrl, present, value); }
    int32_t GetScreenPowerCtrl(int32_t* present, int32_t* value) const {
        return Get(this->screenPowerCtrl, present, value);
    }
    void SetScreenShowCtrl(int32_t present, int32_t value) { Set(this->screenShowCtrl, present, value); }
    int32_t GetScreenShowCtrl(int32_t* present, int32_t* value) const {
        return Get(this->screenShowCtrl, present, value);
    }
    void SetScreenLuminance(int32_t present, int32_t value) { Set(this->screenLuminance, present, value); }
    int32_t GetScreenLuminance(int32_t* present, int32_t* value) const {
        return Get(this->screenLuminance, present, value);
    }

protected:
    static void Set(SDevItem& item, int32_t present, double value) {
        item.present = present;
        item.value = value;
    }
    static int32_t Get(const SDevItem& item, int32_t* present, double* value) {
        if (!item.present) {
            if (present) *present = 0;
            return 0;
        }
        if (present) *present = item.present;
        if (value) *value = item.value;
        return 1;
    }
    static int32_t Get(const SDevItem& item, int32_t* present, int32_t* value) {
        double v = 0;
        if (!Get(item, present, &v)) return 0;
        if (value) *value = v > -2147483649.0 && v < 2147483648.0 ? int32_t(v) : 0;  // toward zero
        return 1;
    }
};

class ZK4COMMON_EXPORT CDeviceCtrl : public TDeviceItems<SDeviceCtrl> {
public:
    virtual ~CDeviceCtrl() = default;

    // The present items under a "DeviceCtrl" root; the helper's status.
    HRESULT GetXMLString(QString* xml) const;
    // The parse status when the text does not parse, else 0. Elements found
    // under the root (whatever its name) mark their item present; missing
    // ones leave it as it was.
    HRESULT LoadXMLString(const QString& xml);
};

class ZK4COMMON_EXPORT CDeviceState : public TDeviceItems<SDeviceState> {
public:
    CDeviceState() = default;
    CDeviceState(const CDeviceState&) = delete;
    CDeviceState& operator=(const CDeviceState&) = delete;
    virtual ~CDeviceState();

    void SetEnvirLuminance(int32_t present, int32_t value) { Set(envirLuminance, present, value); }
    int32_t GetEnvirLuminance(int32_t* present, int32_t* value) const {
        return Get(envirLuminance, present, value);
    }

    // Boxes and powers are found by number and made at the end when missing.
    void SetBoxTemperature(int32_t box, int32_t present, double value);
    void SetBoxDoorState(int32_t box, int32_t present, int32_t state);
    void SetBoxPowerState(int32_t box, int32_t power, int32_t state);
    int32_t GetBoxTemperature(int32_t box, int32_t* present, double* value) const;
    int32_t GetBoxDoorState(int32_t box, int32_t* present, int32_t* state) const;
    int32_t GetBoxPowerState(int32_t box, int32_t power, int32_t* state) const;

    int32_t GetBoxCount() const { return int32_t(boxes.size()); }
    int32_t GetBoxNumberByIndex(int32_t index, int32_t* number) const;
    int32_t GetBoxTemperatureByIndex(int32_t index, int32_t* present, double* value) const;
    int32_t GetBoxDoorStateByIndex(int32_t index, int32_t* present, int32_t* state) const;
    int32_t GetBoxPowerCount(int32_t boxIndex) const;
    int32_t GetBoxPowerNumberByIndex(int32_t boxIndex, int32_t powerIndex, int32_t* number) const;
    int32_t GetBoxPowerStateByIndex(int32_t boxIndex, int32_t powerIndex, int32_t* state) const;

    // Merges the other's boxes (temperature and door state where present
    // there, every power state) and takes every item present there; 0.
    HRESULT ModifyFrom(const CDeviceState& other);

    HRESULT GetXMLString(QString* xml) const;
    // As CDeviceCtrl's, and appends one new box per "Box" read; boxes held stay.
    HRESULT LoadXMLString(const QString& xml);

private:
    SDevBox* FindBox(int32_t number) const;
    SDevBox* FindOrAddBox(int32_t number);
    const SDevBox* BoxAt(int32_t index) const;
};
