/*
 * Keeps control settings and the state of numbered boxes, and turns both into XML and back through
 * CXMLHelper. Each plain item carries a present flag: absent items produce no element, and
 * elements missing from a document leave the item as it was. CtrlFields and StateFields pair
 * element names with members, so writing, reading and merging run over the same table. Boxes and
 * their powers are found by number through a linear search, or by position in the order they were
 * added.
 */
#include "zk4common/DeviceState.h"

#include <cmath>

#include "zk4common/XMLHelper.h"

namespace {

int32_t Truncated(double v) {
    // The lower bound is one below INT32_MIN because truncation goes toward zero: -2147483648.5
    // still gives -2147483648. Likewise 2147483647.9 gives 2147483647. Converting a double beyond
    // this range would be undefined.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return 0;  // NaN or out of range
    return int32_t(std::trunc(v));
}

// One item of a document: its element, its value form, where it lives.
struct ItemField {
    // The name and item pointers are borrowed: the table is valid only while the object it was
    // built from lives.
    const char* name;
    bool isFloat;  // six decimals; the others are decimal integers
    SDevItem* item;
};

HRESULT WriteItem(CXMLHelper& xml, XmlNode parent, const char* name, bool isFloat, const SDevItem& item) {
    // Leaving the element out is how absence is stored, since ReadItem takes its mere existence as
    // present. Integer items lose their fraction, so 12.7 is written as 12.
    if (!item.present) return S_OK;
    if (isFloat) return xml.InsertChildNode(parent, name, nullptr, item.value);
    return xml.InsertChildNode(parent, name, nullptr, Truncated(item.value));
}

void ReadItem(const CXMLHelper& xml, XmlNode parent, const char* name, bool isFloat, SDevItem& item) {
    XmlNode node;
    if (xml.GetChildNode(parent, name, &node) != S_OK) return;
    // Set before the value is parsed: an element whose text does not read as a number still counts
    // as present, and the item keeps its earlier value.
    item.present = 1;
    if (isFloat) {
        double v;
        if (xml.GetNodeValue(node, &v) == S_OK) item.value = v;
    } else {
        int32_t v;
        if (xml.GetNodeValue(node, &v) == S_OK) item.value = v;
    }
}

HRESULT WriteItems(CXMLHelper& xml, XmlNode root, const std::vector<ItemField>& fields) {
    for (const ItemField& f : fields) {
        const HRESULT hr = WriteItem(xml, root, f.name, f.isFloat, *f.item);
        // The first failure ends the loop, so later fields are not tried and the caller gives up
        // the document.
        if (LT_FAILED(hr)) return hr;
    }
    return S_OK;
}

void ReadItems(const CXMLHelper& xml, XmlNode root, const std::vector<ItemField>& fields) {
    for (const ItemField& f : fields) ReadItem(xml, root, f.name, f.isFloat, *f.item);
}

HRESULT StartDocument(CXMLHelper& xml, const char* root, XmlNode* node) {
    // arg fills both %1 marks with the root name, giving an empty element to which the items are
    // added.
    const QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><%1></%1>").arg(QLatin1String(root));
    // Any answer other than S_OK becomes E_FAIL, including other success codes, because callers
    // only test for failure.
    return xml.LoadXMLString(text, node) == S_OK ? S_OK : E_FAIL;
}

// The order here is the order of the elements in the document. A new item needs its member and a
// line in this table to be both written and read.
std::vector<ItemField> CtrlFields(SDeviceCtrl& c) {
    return {{"CloseScreenTempThreshold", true, &c.closeScreenTempThreshold},
            {"ScreenPowerCtrl", false, &c.screenPowerCtrl},
            {"ScreenShowCtrl", false, &c.screenShowCtrl},
            {"ScreenLuminance", false, &c.screenLuminance}};
}

// ModifyFrom pairs two of these tables by index, so the order must not depend on the object passed
// in.
std::vector<ItemField> StateFields(SDeviceState& s) {
    return {{"CloseScreenTempThreshold", true, &s.closeScreenTempThreshold},
            {"ScreenPowerCtrl", false, &s.screenPowerCtrl},
            {"ScreenShowCtrl", false, &s.screenShowCtrl},
            {"EnvirLuminance", false, &s.envirLuminance},
            {"ScreenLuminance", false, &s.screenLuminance}};
}

}  // namespace

// ---- control ---------------------------------------------------------------------

HRESULT CDeviceCtrl::GetXMLString(QString* xml) const {
    CXMLHelper doc;
    XmlNode root;
    HRESULT hr = StartDocument(doc, "DeviceCtrl", &root);
    if (LT_FAILED(hr)) return hr;
    // The table holds non-const pointers because loading shares it; WriteItems only reads through
    // them, so the const object is not changed.
    hr = WriteItems(doc, root, CtrlFields(const_cast<CDeviceCtrl&>(*this)));
    if (LT_FAILED(hr)) return hr;
    return doc.GetXMLString(xml);
}

HRESULT CDeviceCtrl::LoadXMLString(const QString& xml) {
    CXMLHelper doc;
    XmlNode root;
    const HRESULT hr = doc.LoadXMLString(xml, &root);
    if (hr != S_OK) return hr;
    // Merges into the current settings: items the document does not name keep their value and
    // present flag.
    ReadItems(doc, root, CtrlFields(*this));
    return S_OK;
}

// ---- state -----------------------------------------------------------------------

CDeviceState::~CDeviceState() = default;

SDevBox* CDeviceState::FindBox(int32_t number) const {
    // Returns the first match, or null. The box is mutable although the method is const, as
    // constness does not reach through the unique_ptr.
    for (const auto& b : boxes)
        if (b->number == number) return b.get();
    return nullptr;
}

SDevBox* CDeviceState::FindOrAddBox(int32_t number) {
    if (SDevBox* b = FindBox(number)) return b;
    // Boxes are held by pointer, so addresses handed out earlier stay valid when the vector grows.
    boxes.push_back(std::make_unique<SDevBox>());
    boxes.back()->number = number;
    return boxes.back().get();
}

const SDevBox* CDeviceState::BoxAt(int32_t index) const {
    // The index is a position in the order of adding, not a box number: if box 7 was added first,
    // index 0 finds it.
    return index >= 0 && size_t(index) < boxes.size() ? boxes[size_t(index)].get() : nullptr;
}

void CDeviceState::SetBoxTemperature(int32_t box, int32_t present, double value) {
    // The box is created even when present is 0. It then counts in the index methods and is
    // written to the XML with just its number.
    Set(FindOrAddBox(box)->temperature, present, value);
}

void CDeviceState::SetBoxDoorState(int32_t box, int32_t present, int32_t state) {
    Set(FindOrAddBox(box)->doorState, present, state);
}

void CDeviceState::SetBoxPowerState(int32_t box, int32_t power, int32_t state) {
    SDevBox* b = FindOrAddBox(box);
    // A power has no present flag; being in the list is what makes it known. An existing number is
    // updated in place, so repeated calls add no duplicates.
    for (const auto& p : b->powers)
        if (p->number == power) {
            p->state = state;
            return;
        }
    b->powers.push_back(std::make_unique<SDevBoxPower>(SDevBoxPower{power, state}));
}

int32_t CDeviceState::GetBoxTemperature(int32_t box, int32_t* present, double* value) const {
    const SDevBox* b = FindBox(box);
    // An unknown box is answered as a default SDevItem, so Get handles both cases the same way.
    return Get(b ? b->temperature : SDevItem{}, present, value);
}

int32_t CDeviceState::GetBoxDoorState(int32_t box, int32_t* present, int32_t* state) const {
    const SDevBox* b = FindBox(box);
    return Get(b ? b->doorState : SDevItem{}, present, state);
}

int32_t CDeviceState::GetBoxPowerState(int32_t box, int32_t power, int32_t* state) const {
    const SDevBox* b = FindBox(box);
    if (!b) return 0;
    // Returns 1 only when both box and power exist. Otherwise it returns 0 and leaves state
    // untouched; a null state just asks whether the power exists.
    for (const auto& p : b->powers)
        if (p->number == power) {
            if (state) *state = p->state;
            return 1;
        }
    return 0;
}

int32_t CDeviceState::GetBoxNumberByIndex(int32_t index, int32_t* number) const {
    const SDevBox* b = BoxAt(index);
    if (!b) return 0;
    if (number) *number = b->number;
    return 1;
}

int32_t CDeviceState::GetBoxTemperatureByIndex(int32_t index, int32_t* present, double* value) const {
    const SDevBox* b = BoxAt(index);
    return Get(b ? b->temperature : SDevItem{}, present, value);
}

int32_t CDeviceState::GetBoxDoorStateByIndex(int32_t index, int32_t* present, int32_t* state) const {
    const SDevBox* b = BoxAt(index);
    return Get(b ? b->doorState : SDevItem{}, present, state);
}

int32_t CDeviceState::GetBoxPowerCount(int32_t boxIndex) const {
    const SDevBox* b = BoxAt(boxIndex);
    // An index outside the list gives 0, so a loop over the powers simply does not run.
    return b ? int32_t(b->powers.size()) : 0;
}

int32_t CDeviceState::GetBoxPowerNumberByIndex(int32_t boxIndex, int32_t powerIndex, int32_t* number) const {
    const SDevBox* b = BoxAt(boxIndex);
    // The sign is tested before the cast to size_t, where a negative index would turn into a huge
    // one.
    if (!b || powerIndex < 0 || size_t(powerIndex) >= b->powers.size()) return 0;
    if (number) *number = b->powers[size_t(powerIndex)]->number;
    return 1;
}

int32_t CDeviceState::GetBoxPowerStateByIndex(int32_t boxIndex, int32_t powerIndex, int32_t* state) const {
    const SDevBox* b = BoxAt(boxIndex);
    if (!b || powerIndex < 0 || size_t(powerIndex) >= b->powers.size()) return 0;
    if (state) *state = b->powers[size_t(powerIndex)]->state;
    return 1;
}

HRESULT CDeviceState::ModifyFrom(const CDeviceState& other) {
    // Merging an object with itself would change nothing, and returning here avoids altering the
    // lists being walked.
    if (&other == this) return S_OK;
    for (const auto& ob : other.boxes) {
        SDevBox* b = FindOrAddBox(ob->number);
        // Only present items override, and nothing is removed. If this box has temperature 30 and
        // door state 1 and the other has just temperature 41, the result is 41 and 1. A box
        // unknown here is added even if it carries no items.
        if (ob->temperature.present) b->temperature = ob->temperature;
        if (ob->doorState.present) b->doorState = ob->doorState;
        for (const auto& p : ob->powers) SetBoxPowerState(ob->number, p->number, p->state);
    }
    const auto mine = StateFields(*this);
    const auto theirs = StateFields(const_cast<CDeviceState&>(other));
    for (size_t i = 0; i < mine.size(); ++i)
        if (theirs[i].item->present) *mine[i].item = *theirs[i].item;
    return S_OK;
}

HRESULT CDeviceState::GetXMLString(QString* xml) const {
    CXMLHelper doc;
    XmlNode root;
    HRESULT hr = StartDocument(doc, "DeviceState", &root);
    if (LT_FAILED(hr)) return hr;
    // Without boxes the Boxes element is left out entirely, and loading treats that as no boxes.
    if (!boxes.empty()) {
        XmlNode boxesNode;
        hr = doc.InsertChildNode(root, "Boxes", nullptr, "", &boxesNode);
        if (LT_FAILED(hr)) return hr;
        for (const auto& b : boxes) {
            XmlNode box;
            hr = doc.InsertChildNode(boxesNode, "Box", nullptr, "", &box);
            // From here each step runs only if the one before succeeded. hr carries the first
            // failure to the check at the end of the box, and a node handle is not used unless its
            // insertion worked.
            if (LT_SUCCEEDED(hr)) hr = doc.InsertChildNode(box, "Number", nullptr, b->number);
            if (LT_SUCCEEDED(hr)) hr = WriteItem(doc, box, "Temperature", true, b->temperature);
            if (LT_SUCCEEDED(hr)) hr = WriteItem(doc, box, "DoorState", false, b->doorState);
            if (LT_SUCCEEDED(hr) && !b->powers.empty()) {
                XmlNode powers;
                hr = doc.InsertChildNode(box, "Powers", nullptr, "", &powers);
                for (const auto& p : b->powers) {
                    XmlNode power;
                    if (LT_SUCCEEDED(hr)) hr = doc.InsertChildNode(powers, "Power", nullptr, "", &power);
                    if (LT_SUCCEEDED(hr)) hr = doc.InsertChildNode(power, "Number", nullptr, p->number);
                    if (LT_SUCCEEDED(hr)) hr = doc.InsertChildNode(power, "State", nullptr, p->state);
                    // Each container is closed after its last child and from the inside out:
                    // power, powers, box, then boxes.
                    if (LT_SUCCEEDED(hr)) hr = doc.EndAddChild(power);
                }
                if (LT_SUCCEEDED(hr)) hr = doc.EndAddChild(powers);
            }
            if (LT_SUCCEEDED(hr)) hr = doc.EndAddChild(box);
            if (LT_FAILED(hr)) return hr;
        }
        hr = doc.EndAddChild(boxesNode);
        if (LT_FAILED(hr)) return hr;
    }
    hr = WriteItems(doc, root, StateFields(const_cast<CDeviceState&>(*this)));
    if (LT_FAILED(hr)) return hr;
    return doc.GetXMLString(xml);
}

HRESULT CDeviceState::LoadXMLString(const QString& xml) {
    CXMLHelper doc;
    XmlNode root;
    const HRESULT hr = doc.LoadXMLString(xml, &root);
    if (hr != S_OK) return hr;
    XmlNode boxesNode;
    std::vector<XmlNode> boxNodes;
    // A document without Boxes, or whose list cannot be fetched, is no error; reading goes on with
    // the plain items.
    if (doc.GetChildNode(root, "Boxes", &boxesNode) == S_OK &&
        doc.GetChildNodeList(boxesNode, "Box", &boxNodes) == S_OK) {
        for (XmlNode node : boxNodes) {
            auto box = std::make_unique<SDevBox>();
            doc.GetChildValue(node, "Number", &box->number);
            ReadItem(doc, node, "Temperature", true, box->temperature);
            ReadItem(doc, node, "DoorState", false, box->doorState);
            XmlNode powers;
            std::vector<XmlNode> powerNodes;
            if (doc.GetChildNode(node, "Powers", &powers) == S_OK &&
                doc.GetChildNodeList(powers, "Power", &powerNodes) == S_OK)
                for (XmlNode pn : powerNodes) {
                    auto power = std::make_unique<SDevBoxPower>();
                    doc.GetChildValue(pn, "Number", &power->number);
                    doc.GetChildValue(pn, "State", &power->state);
                    box->powers.push_back(std::move(power));
                }
            // A box is appended once its items and powers are read, so the index order follows the
            // document, after the boxes already held.
            boxes.push_back(std::move(box));
        }
    }
    ReadItems(doc, root, StateFields(*this));
    return S_OK;
}
