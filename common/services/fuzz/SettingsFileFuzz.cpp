// The settings file and the XML helper's value readers on arbitrary bytes.
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "zk4common/XMLHelper.h"
#include "zk4common/Zk4Config.h"

namespace {

// Reads each child as every value type, whatever its text holds, then descends. The root's
// children are read at depth 0 and a call at depth 65 returns at once, so nested input cannot
// exhaust the stack.
void ReadEveryForm(CXMLHelper& xml, XmlNode node, int depth) {
    if (depth > 64) return;
    for (XmlNode c = node.first_child(); c; c = c.next_sibling()) {
        QString text;
        int32_t i;
        uint32_t u;
        bool b;
        double d;
        int64_t l;
        GUID g;
        FILETIME t;
        xml.GetNodeValue(c, &text);
        xml.GetNodeValue(c, &i);
        // One text is read under five form values, -1 to 3, all into the same variable, since only
        // the reading matters.
        for (int form = -1; form <= 3; ++form) xml.GetNodeValue(c, &u, form);
        xml.GetNodeValue(c, &b);
        xml.GetNodeValue(c, &d);
        xml.GetNodeValue(c, &l);
        xml.GetNodeValue(c, &g);
        xml.GetNodeValue(c, &t);
        for (XmlAttribute a = c.first_attribute(); a; a = a.next_attribute()) {
            xml.GetAttribute(c, a.name(), &u, CXMLHelper::kHex);
            xml.GetAttribute(c, a.name(), &t);
        }
        ReadEveryForm(xml, c, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    // The initialiser of a static runs once, on the first call, so the variable is set before any
    // XML or configuration object exists. It uses dir, which therefore has to be declared above
    // it.
    static const bool env = [] {
        // Keys are never created here: unprotecting only reads.
        qputenv("LUMENTIDE_KEY_FILE", dir.filePath("absent.key").toLocal8Bit());
        return true;
    }();
    (void)env;
    const QString path = dir.filePath("input.cfg");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    CXMLHelper xml;
    XmlNode root;
    // Input that does not load ends the run here, because root is only meaningful after S_OK.
    if (xml.Load(path, &root) != S_OK) return 0;
    ReadEveryForm(xml, root, 0);

    // The section readers, as Load calls them, on whatever sections there are.
    CZk4Config config;
    // One node variable serves all the sections. Each reader runs only when its own lookup
    // returned S_OK, so a node left from an earlier section is never passed on.
    XmlNode s;
    if (xml.GetChildNode(root, "PlayParam", &s) == S_OK) config.LoadPlayParam(xml, s);
    if (xml.GetChildNode(root, "SoftWareParam", &s) == S_OK) config.LoadSoftParam(xml, s);
    if (xml.GetChildNode(root, "HardWareParam", &s) == S_OK) config.LoadHardParam(xml, s);
    if (xml.GetChildNode(root, "HueTuneWareParam", &s) == S_OK) config.LoadHueTuneParam(xml, s);
    if (xml.GetChildNode(root, "Rename", &s) == S_OK) config.LoadRemoteParam(xml, s);
    if (xml.GetChildNode(root, "ledParamRange", &s) == S_OK) config.LoadLedParamRange(xml, s);
    if (xml.GetChildNode(root, "emailParam", &s) == S_OK) config.LoadEmailParam(xml, s);
    if (xml.GetChildNode(root, "ShowRcvItem", &s) == S_OK) config.LoadShowRcvItem(xml, s);
    std::vector<XmlNode> screens;
    // The list is asked for only once its parent was found; the short-circuit keeps a stale s out
    // of the second call.
    if (xml.GetChildNode(root, "ScrnParams", &s) == S_OK &&
        xml.GetChildNodeList(s, "ScrnParam", &screens) == S_OK)
        for (XmlNode n : screens) {
            CScrnConfig entry;
            config.LoadScrnParam(xml, &entry, n);
        }
    return 0;
}
