// Helpers shared by the XML document tests.
#pragma once

#include "core/Markup.h"

#include <string>

namespace markup_test {

inline constexpr const char* kProlog = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n";

// One line per element in document order: depth, tag name, first attribute
// name, and the raw content between its tags. Walks through the public
// navigation only, so a table out of step with the text shows up as wrong
// names or contents. Gives up after `limit` elements (a cycle would loop).
inline std::string Outline(Markup m, int limit = 100000) {
    m.ResetPosition();
    std::string out;
    int depth = 0;
    for (int steps = 0; steps < limit; ++steps) {
        if (m.FindElement()) {
            out += std::to_string(depth) + " " + m.GetTagName() + " [" + m.GetAttributeName(0) + "] {" +
                   m.GetElementContent() + "}\n";
            m.EnterElement();
            ++depth;
            continue;
        }
        if (!m.LeaveElement()) return out;
        --depth;
    }
    return out + "...";
}

// The outline of the document as a fresh parse reads it.
inline std::string ReparsedOutline(const Markup& m) {
    Markup fresh;
    fresh.SetDocument(m.GetDocument());
    return Outline(fresh);
}

}  // namespace markup_test
