// One run of the XML document class over arbitrary bytes: parse, read every
// element, then a series of edits chosen by the bytes. Shared by the
// robustness tests and the optional libFuzzer target.
#pragma once

#include "core/Markup.h"
#include "../MarkupTestSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace markup_test {

// Reads everything a reader can ask of the current element or node.
inline std::size_t TouchCurrent(const Markup& m) {
    std::size_t total = 0;
    total += m.GetCurrentNodeName().size();
    total += m.GetAttribute("a").size() + m.GetAttribute("k").size();
    for (int i = 0; i < 3; ++i) total += m.GetAttributeName(i).size();
    total += m.GetNodeText().size();
    total += m.GetElementContent().size();
    total += m.GetSubDocument().size();
    total += m.GetElementPath().size();
    return total;
}

// Returns false when the position table and the text disagree after edits
// (the only fault the run can detect itself; memory faults are for the
// sanitizers).
inline bool RunMarkupOnce(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Markup m;
    m.SetDocument(text);
    (void)Outline(m, 4096);

    // Every node of the top level and of each element.
    m.ResetPosition();
    for (int steps = 0; steps < 4096; ++steps) {
        const int type = m.FindNextNode();
        if (type != 0) {
            TouchCurrent(m);
            if (type == Markup::kNodeElement && m.EnterElement()) continue;
            continue;
        }
        if (!m.LeaveElement()) break;
    }

    // Edits chosen by the bytes, from the start of the input.
    m.ResetPosition();
    const std::size_t ops = size < 48 ? size : 48;
    bool restore = false;
    for (std::size_t i = 0; i < ops; ++i) {
        const std::uint8_t op = data[i];
        const std::uint8_t arg = i + 1 < size ? data[i + 1] : 0;
        const std::string_view slice = text.substr(i, arg % 24);
        static constexpr int kFlagBits[] = {Markup::kWithCData,     Markup::kNoLines,       Markup::kSpaceBeforeSlash,
                                            Markup::kKeepReferences, Markup::kStartTagOnly, Markup::kEscapeQuotes,
                                            Markup::kReplaceContent, Markup::kInsertBefore, Markup::kAsChild};
        int flags = 0;
        for (int b = 0; b < 8; ++b)
            if (arg & (1 << b)) flags |= kFlagBits[(b + op) % 9];
        switch (op % 20) {
        case 0: m.FindElement(); break;
        case 1: m.FindElement("a"); break;
        case 2: m.FindChildElement(); break;
        case 3: m.EnterElement(); break;
        case 4: m.LeaveElement(); break;
        case 5: m.FindNextNode(arg); break;
        case 6: m.AddElement("e", (arg & 1) ? "v<&]]>" : nullptr, flags); break;
        case 7: m.SetAttribute("k", slice); break;
        case 8: m.RemoveElement(); break;
        case 9: m.RemoveChildElement(); break;
        case 10: m.InsertNode(1 << (arg % 8), slice, flags); break;
        case 11: m.SetNodeText(0, slice, flags); break;
        case 12: m.SetElementContent(slice); break;
        case 13: m.AddSubDocument(slice, flags); break;
        case 14: m.DeleteNode(); break;
        case 15: (restore ? m.RestorePosition("p") : m.SavePosition("p")), restore = !restore; break;
        case 16: m.ResetPosition(); break;
        case 17: TouchCurrent(m); break;
        case 18: m.SetDoubleAttribute("a", arg * 0.37); break;
        case 19: m.AddIntElement("n", arg, flags & Markup::kAsChild); break;
        }
    }
    TouchCurrent(m);

    // Every element the navigation reaches still starts at its own "<".
    m.ResetPosition();
    for (int steps = 0; steps < 4096; ++steps) {
        if (m.FindElement()) {
            const std::string own = m.GetSubDocument();
            if (own.size() < 2 || own[0] != '<' || own.compare(1, m.GetTagName().size(), m.GetTagName()) != 0)
                return false;
            m.EnterElement();
            continue;
        }
        if (!m.LeaveElement()) break;
    }

    // A table that still claims a well-formed document must read like a
    // fresh parse of its text.
    if (!m.IsDocumentValid()) return true;
    Markup fresh;
    if (!fresh.SetDocument(m.GetDocument())) return true;
    return Outline(m, 4096) == Outline(fresh, 4096);
}

}  // namespace markup_test
