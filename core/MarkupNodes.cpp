// Markup: non-element nodes, element text and content, sub-documents,
// removal, named positions and element paths.
#include "core/Markup.h"

#include <algorithm>

namespace {

// These four blanks decide where a processing instruction or DOCTYPE name stops, and which
// characters GetSubDocument and RemoveAt may take along after an element.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Kinds 0 and -1 are scanner results that need a public node type; other values pass through. The
// tree walks leave their loop on kind -2 before they get here.
int NodeTypeOfKind(int kind) {
    if (kind == 0) return Markup::kNodeLoneEndTag;
    if (kind == -1) return Markup::kNodeError;
    return kind;
}

// The inner text of a node's markup without its delimiters.
std::string_view Inner(std::string_view markup, std::size_t open, std::size_t close) {
    // Guards the unsigned subtraction below, which would wrap for markup shorter than its
    // delimiters. For "<!---->" with 4 and 3 the size is exactly 7, and the result is empty.
    if (markup.size() < open + close) return {};
    return markup.substr(open, markup.size() - open - close);
}

}  // namespace

// Wraps raw text so that an embedded "]]>" can't end the section early. Each one is cut between
// "]]" and ">" and spread over two sections: "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>",
// whose contents join up to the input again.
std::string Markup::CDataSection(std::string_view raw) {
    std::string v = "<![CDATA[";
    std::size_t from = 0;
    for (std::size_t at = raw.find("]]>"); at != std::string_view::npos; at = raw.find("]]>", from)) {
        v.append(raw.substr(from, at - from));
        v += "]]]]><![CDATA[>";
        from = at + 3;
    }
    v.append(raw.substr(from));
    v += "]]>";
    return v;
}

// ---------------------------------------------------------------------------
// Nodes

int Markup::FindNextNode(int typeMask) {
    // Moves on to the next node that matches the mask and returns its type, or 0 at the end of the
    // parent's content. The starting point is the end of the current element or node; without
    // either, the search begins at the first byte of the content.
    if (usedPositions_ < 1 || (parent_ != 0 && !IsElementPos(parent_))) return 0;
    const int size = static_cast<int>(document_.size());
    const ElemPos p = At(parent_);
    const int contentStart = parent_ == 0 ? 0 : p.ContentStart();
    const int contentEnd = parent_ == 0 ? size : std::min(p.ContentEnd(), size);
    int offset = contentStart;
    int hint = At(parent_).firstChild;
    if (IsElementPos(current_)) {
        offset = At(current_).start + At(current_).length;
        hint = At(current_).next;
    } else if (HasCurrentNode()) {
        offset = nodeOffset_ + nodeLength_;
        hint = nextChild_;
    }
    // NodeAt relies on `child` being the first child at or after `offset`. The hint taken above is
    // a starting entry for finding it.
    int child = ChildFromOffset(parent_, offset, hint);
    while (offset < contentEnd) {
        const TokenNode node = NodeAt(offset, contentEnd, child);
        // A node without positive length would leave `offset` where it is and the loop would not
        // end.
        if (node.kind == -2 || node.length <= 0) break;
        offset = node.start + node.length;
        if (node.kind == kNodeElement) {
            const int element = child;
            // The step to the next sibling happens even when the mask skips this element;
            // otherwise the following markup would be measured against a child already passed.
            child = At(child).next;
            if (typeMask == 0 || (typeMask & kNodeElement)) {
                SetPosition(parent_, element, 0);
                return kNodeElement;
            }
            continue;
        }
        const int type = NodeTypeOfKind(node.kind);
        if (typeMask == 0 || (typeMask & type)) {
            // Other methods test current_ before the node fields, so it has to be cleared for this
            // node to count as the current one.
            current_ = 0;
            child_ = 0;
            nodeType_ = type;
            nodeOffset_ = node.start;
            nodeLength_ = node.length;
            // Kept as the hint for the next call, which then need not start from the parent's
            // first child.
            nextChild_ = child;
            return type;
        }
    }
    // Nothing matched, and the position members set above on a hit are still those of the previous
    // position.
    return 0;
}

// The node at `at` of a parent's content; `child` is the first child that
// starts at or after `at`. The entries decide where elements are: a child
// starting here is the element, and other markup ends where the child
// starts (tag markup without an entry reads as a malformed node).
Markup::TokenNode Markup::NodeAt(int at, int end, int child) const {
    if (child != 0 && At(child).start == at) {
        TokenNode node;
        node.kind = kNodeElement;
        node.start = at;
        // At least one, so that a walk moves past an entry whose length is zero.
        node.length = std::max(At(child).length, 1);
        return node;
    }
    // Scanning stops where the next child starts, so text or broken markup in front of it can't
    // swallow the element.
    const int limit = child != 0 ? std::min(At(child).start, end) : end;
    TokenNode node = ScanNode(at, limit);
    if (node.kind == kNodeElement) node.kind = -1;
    return node;
}

// Falls back to the element name when no non-element node is current. Text, CDATA and comments
// have fixed "#" names; for the other named types the name is read from the document text.
std::string Markup::GetCurrentNodeName() const {
    if (!HasCurrentNode()) return GetElementName(current_);
    const std::string_view doc(document_);
    const int end = std::min<int>(nodeOffset_ + nodeLength_, static_cast<int>(document_.size()));
    switch (nodeType_) {
    case kNodeText:
    case kNodeWhitespace: return "#text";
    case kNodeCData: return "#cdata-section";
    case kNodeComment: return "#comment";
    case kNodeProcessingInstruction: {
        // Skips "<?" and reads up to a blank, "?", ">" or "/": "<?xml version='1.0'?>" gives
        // "xml".
        int i = nodeOffset_ + 2;
        while (i < end && !IsBlank(doc[i]) && doc[i] != '?' && doc[i] != '>' && doc[i] != '/') ++i;
        return std::string(doc.substr(nodeOffset_ + 2, std::max(0, i - nodeOffset_ - 2)));
    }
    case kNodeLoneEndTag: return std::string(NameAt(std::min(nodeOffset_ + 2, end), end));
    case kNodeDocumentType: {
        // The name after the keyword: <!DOCTYPE name ...>
        int i = std::min(nodeOffset_ + 2, end);
        while (i < end && !IsBlank(doc[i]) && doc[i] != '>' && doc[i] != '[') ++i;
        while (i < end && IsBlank(doc[i])) ++i;
        // Also stops at "[", so "<!DOCTYPE note[...]>" gives "note". If ">" follows the keyword
        // directly, the range is empty and so is the name.
        int j = i;
        while (j < end && !IsBlank(doc[j]) && doc[j] != '>' && doc[j] != '[') ++j;
        return std::string(doc.substr(i, j - i));
    }
    default: return {};
    }
}

// With pos 0 a current non-element node takes precedence over the current element. Text has its
// entities decoded; CDATA, comments and processing instructions come back raw without delimiters,
// and the remaining node types as their whole markup.
std::string Markup::GetNodeText(int pos) const {
    const std::string_view doc(document_);
    if (pos == 0 && HasCurrentNode()) {
        const std::string_view markup = doc.substr(nodeOffset_, nodeLength_);
        switch (nodeType_) {
        case kNodeText:
        case kNodeWhitespace: return DecodeEntities(markup);
        case kNodeCData: return std::string(Inner(markup, 9, 3));
        case kNodeComment: return std::string(Inner(markup, 4, 3));
        case kNodeProcessingInstruction: return std::string(Inner(markup, 2, 2));
        default: return std::string(markup);
        }
    }
    if (pos == 0) pos = current_;
    if (!IsElementPos(pos)) return {};
    const ElemPos& e = At(pos);
    // An element with child elements has no single text, and one without an end tag has no
    // content; both read as empty.
    if (e.firstChild != 0 || e.endTagLen == 0) return {};
    const int from = e.ContentStart();
    const int to = e.ContentEnd();
    // Checks the range before substr, which throws for a start beyond the end of the document.
    if (from < 0 || to > static_cast<int>(document_.size()) || to < from) return {};
    const std::string_view content = doc.substr(from, to - from);
    if (content.find('<') == std::string_view::npos) return DecodeEntities(content);
    // Markup inside: the text and CDATA contents only.
    std::string out;
    // Comments and processing instructions are skipped, and only text outside CDATA is decoded:
    // "a<!--x-->&amp;<![CDATA[<b>]]>" gives "a&<b>".
    for (int offset = from; offset < to;) {
        const TokenNode node = ScanNode(offset, to);
        if (node.kind == -2 || node.length <= 0) break;
        const std::string_view markup = doc.substr(node.start, node.length);
        if (node.kind == kNodeText || node.kind == kNodeWhitespace) out += DecodeEntities(markup);
        else if (node.kind == kNodeCData) out.append(Inner(markup, 9, 3));
        offset = node.start + node.length;
    }
    return out;
}

// Gives a single-tag element ("<a/>" or a start tag without end tag) an end
// tag with `content` between the tags.
bool Markup::OpenSingleTag(int pos, std::string_view content) {
    const ElemPos e = At(pos);
    if (e.endTagLen != 0) return false;
    const std::string name(ElementNameView(pos));
    const int tagEnd = e.start + e.startTagLen;
    const int size = static_cast<int>(document_.size());
    int offset = 0;
    int removeLength = 0;
    std::string text;
    // A start tag without end tag keeps its bytes and gets content and end tag behind it. For
    // "<a/>" the closing "/>" is replaced: with content "x", two characters at offset 2 give way
    // to ">x</a>", so delta is 4 and the result is "<a>x</a>".
    if (e.Has(kNotEndedFlag)) {
        offset = tagEnd;
        text = std::string(content) + "</" + name + ">";
    } else {
        offset = tagEnd - 2;
        // The entry's lengths are checked against the real bytes, so that nothing but a "/>" gets
        // overwritten.
        if (offset < 0 || offset + 1 >= size || document_[offset] != '/' || document_[offset + 1] != '>') return false;
        removeLength = 2;
        text = ">" + std::string(content) + "</" + name + ">";
    }
    if (!ReplaceText(offset, removeLength, text)) return false;
    const int delta = static_cast<int>(text.size()) - removeLength;
    ElemPos& changed = At(pos);
    // Dropping the slash shortens the start tag by one, from 4 to 3 for "<a/>". This has to be
    // decided before the not-ended flag is cleared below.
    if (!changed.Has(kNotEndedFlag)) changed.startTagLen -= 1;
    // The three extra characters are "</" and ">".
    changed.endTagLen = static_cast<int>(name.size()) + 3;
    changed.levelFlags &= ~kNotEndedFlag;
    // The 0 stands for no moved child: whatever follows the new content lies outside this element.
    AdjustAfterEdit(pos, 0, delta);
    return true;
}

// Replaces the content of an element that has end tag; children released.
bool Markup::ReplaceContent(int pos, std::string_view content) {
    const ElemPos e = At(pos);
    const int from = e.ContentStart();
    const int length = e.ContentEnd() - from;
    if (length < 0 || !ReplaceText(from, length, content)) return false;
    // The entries go after the text edit has succeeded, so a failed ReplaceText leaves the tree
    // intact. firstChild is read anew each round because Unlink changes it.
    while (At(pos).firstChild != 0) {
        const int c = At(pos).firstChild;
        Unlink(c);
        ReleaseSubtree(c);
    }
    AdjustAfterEdit(pos, 0, static_cast<int>(content.size()) - length);
    return true;
}

// Replaces the text of the current non-element node, or of an element when pos is given or no such
// node is current. The new markup is built and checked before the document is touched, so rejected
// text changes nothing.
bool Markup::SetNodeText(int pos, std::string_view text, int flags) {
    if (pos == 0 && HasCurrentNode()) {
        std::string markup;
        switch (nodeType_) {
        case kNodeText:
        case kNodeWhitespace: markup = EncodeEntities(text, flags & (kEscapeQuotes | kKeepReferences)); break;
        // Unlike the kWithCData path for elements, the text is not split into several sections
        // here; the result has to pass IsSingleNode as one node.
        case kNodeCData: markup = "<![CDATA[" + std::string(text) + "]]>"; break;
        case kNodeComment: markup = "<!--" + std::string(text) + "-->"; break;
        case kNodeProcessingInstruction: markup = "<?" + std::string(text) + "?>"; break;
        // The caller passes the complete declaration, delimiters included, which matches what
        // GetNodeText returns for this type.
        case kNodeDocumentType: markup = std::string(text); break;
        default: return false;
        }
        // A node is never empty: DeleteNode removes one.
        if (markup.empty() || !IsSingleNode(markup, nodeType_)) return false;
        if (!ReplaceText(nodeOffset_, nodeLength_, markup)) return false;
        // Needs the old nodeLength_, which the next line overwrites.
        const int delta = static_cast<int>(markup.size()) - nodeLength_;
        nodeLength_ = static_cast<int>(markup.size());
        if (nodeType_ == kNodeText || nodeType_ == kNodeWhitespace)
            nodeType_ = markup.find_first_not_of(" \t\r\n") == std::string::npos ? kNodeWhitespace : kNodeText;
        // The node contains no child, so every child after it starts at nodeOffset_ + 1 or later.
        // The entries still hold their offsets from before the edit, which is what this lookup
        // needs.
        AdjustAfterEdit(parent_, FirstChildAfterOffset(parent_, nodeOffset_ + 1), delta);
        return true;
    }
    if (pos == 0) pos = current_;
    // An element with child elements is refused, since plain text would discard them;
    // SetElementContent is the call that replaces children.
    if (!IsElementPos(pos) || At(pos).firstChild != 0) return false;
    const std::string content = (flags & kWithCData) ? CDataSection(text)
                                                     : EncodeEntities(text, flags & (kEscapeQuotes | kKeepReferences));
    if (At(pos).endTagLen == 0) return OpenSingleTag(pos, content);
    return ReplaceContent(pos, content);
}

bool Markup::SetNodeTextInt(int pos, int value, int flags) { return SetNodeText(pos, std::to_string(value), flags); }

// Returns the raw markup between the tags, child elements included and entities not decoded, in
// contrast to GetNodeText.
std::string Markup::GetElementContent(int pos) const {
    if (pos == 0) pos = current_;
    if (!IsElementPos(pos)) return {};
    const ElemPos& e = At(pos);
    if (e.endTagLen == 0) return {};
    const int from = e.ContentStart();
    const int to = e.ContentEnd();
    if (from < 0 || to < from || to > static_cast<int>(document_.size())) return {};
    return document_.substr(from, to - from);
}

// Puts raw markup into the current element and builds its child entries from it. False does not
// imply an unchanged document: when the new text has a scan error it stays in place and the
// entries above are flagged.
bool Markup::SetElementContent(std::string_view text) {
    if (!IsElementPos(current_)) return false;
    const int pos = current_;
    if (At(pos).endTagLen == 0) {
        // An element such as "<a/>" already has empty content, so it keeps its short form.
        if (text.empty()) return true;
        if (!OpenSingleTag(pos, text)) return false;
    } else if (!ReplaceContent(pos, text)) {
        return false;
    }
    // Read again after the edit, so that the scan covers the bounds of the new content.
    const ElemPos e = At(pos);
    std::string error;
    ScanElements(pos, e.ContentStart(), e.ContentEnd(), error);
    SetPosition(parent_, pos, 0);
    if (!error.empty()) {
        // The text stays, but the document no longer reads as well formed.
        for (int up = At(pos).parent; up != 0; up = At(up).parent) At(up).levelFlags |= kHasIllFormedFlag;
        At(0).levelFlags |= kIllFormedFlag;
    }
    return error.empty();
}

// Returns the element's markup plus the blanks after it, if these run up to a "<" or the end of
// the document. "<a/> <b/>" gives "<a/> " for the first element, while "<a/> x" gives just "<a/>",
// as the blank there belongs to text.
std::string Markup::GetSubDocument(int pos) const {
    if (pos == 0) pos = current_;
    if (!IsElementPos(pos)) return {};
    const ElemPos& e = At(pos);
    const int size = static_cast<int>(document_.size());
    int end = e.start + e.length;
    if (e.start < 0 || end > size) return {};
    int j = end;
    while (j < size && IsBlank(document_[j])) ++j;
    if (j == size || document_[j] == '<') end = j;
    return document_.substr(e.start, end - e.start);
}

// Parses the text in a separate object, so input that fails to parse doesn't reach this document.
// The first top-level element alone is taken over; a declaration or comment around it is left
// behind.
bool Markup::AddSubDocument(std::string_view text, int flags) {
    Markup sub;
    if (!sub.SetDocument(text)) return false;
    const ElemPos& top = sub.At(sub.At(0).firstChild);
    const std::string element = sub.document_.substr(top.start, top.length);
    return InsertElementText(element, flags, top.startTagLen, top.endTagLen, top.Has(kNotEndedFlag), true);
}

// True when `markup` reads as exactly one node of the type.
bool Markup::IsSingleNode(const std::string& markup, int type) const {
    // Text has no delimiters to scan for; a "<" in it would start another node.
    if (type == kNodeText || type == kNodeWhitespace) return markup.find('<') == std::string::npos;
    // A temporary object lets the normal scanner judge the markup by itself. Type and full length
    // must both match, so markup with anything left over after its first node fails.
    Markup probe;
    probe.document_ = markup;
    const TokenNode node = probe.ScanNode(0, static_cast<int>(markup.size()));
    return NodeTypeOfKind(node.kind) == type && node.length == static_cast<int>(markup.size());
}

// Inserts a node behind the current element or node and makes it current. Elements go through
// InsertElementText, which needs their tag lengths; other types are edited into the text here and
// get no entry in the tree.
bool Markup::InsertNode(int type, std::string_view text, int flags) {
    std::string markup;
    switch (type) {
    case kNodeElement: {
        markup = "<" + std::string(text) + "/>";
        Markup probe;
        probe.document_ = markup;
        const TokenNode node = probe.ScanNode(0, static_cast<int>(markup.size()));
        // The length test rejects text that would produce more than one node: "b/><c" turns into
        // "<b/><c/>", where the first node covers 4 of 8 characters.
        if (node.kind != kNodeElement || !node.empty || node.length != static_cast<int>(markup.size())) return false;
        return InsertElementText(markup, (flags & ~kAsChild) | kNoLines, static_cast<int>(markup.size()), 0, false,
                                 false);
    }
    case kNodeText:
    case kNodeWhitespace: markup = EncodeEntities(text, flags & (kEscapeQuotes | kKeepReferences)); break;
    case kNodeCData:
        if (text.find("]]>") != std::string_view::npos) return false;
        markup = "<![CDATA[" + std::string(text) + "]]>";
        break;
    case kNodeProcessingInstruction: markup = "<?" + std::string(text) + "?>"; break;
    case kNodeComment: markup = "<!--" + std::string(text) + "-->"; break;
    case kNodeDocumentType: markup = std::string(text); break;
    default: return false;
    }
    if (markup.empty() || !IsSingleNode(markup, type)) return false;
    if (parent_ != 0 && !IsElementPos(parent_)) return false;
    // After the current element or node, else at the end of the parent's content.
    if (parent_ != 0 && At(parent_).endTagLen == 0 && !OpenSingleTag(parent_, {})) return false;
    // Worked out after the parent has been opened, because that edit changes where the parent's
    // content ends.
    int offset = 0;
    if (IsElementPos(current_)) offset = At(current_).start + At(current_).length;
    else if (HasCurrentNode()) offset = nodeOffset_ + nodeLength_;
    else offset = parent_ == 0 ? static_cast<int>(document_.size()) : At(parent_).ContentEnd();
    // Looked up while entries and document still agree. A child starting exactly at `offset` is
    // included, as the new node pushes it back.
    const int firstMoved = FirstChildAfterOffset(parent_, offset);
    if (!ReplaceText(offset, 0, markup)) return false;
    AdjustAfterEdit(parent_, firstMoved, static_cast<int>(markup.size()));
    current_ = 0;
    child_ = 0;
    nodeType_ = type;
    nodeOffset_ = offset;
    nodeLength_ = static_cast<int>(markup.size());
    return true;
}

// The node or element that ends last at or before `offset` in the parent's
// content becomes current (none when there is none).
void Markup::SetPositionBefore(int offset) {
    const int size = static_cast<int>(document_.size());
    const ElemPos p = At(parent_);
    const int contentStart = parent_ == 0 ? 0 : p.ContentStart();
    const int end = std::min(offset, size);
    int child = FirstChildAfterOffset(parent_, contentStart);
    int lastElement = 0;
    int lastType = 0;
    int lastStart = 0;
    int lastLength = 0;
    // Markup can be read forwards only, so the walk starts at the content's beginning and
    // remembers the last node seen. `end` also cuts text that an edit has joined: deleting the
    // comment in "ab<!--x-->cd" leaves "abcd", and offset 2 makes "ab" the current node.
    for (int at = contentStart; at < end;) {
        const TokenNode node = NodeAt(at, end, child);
        if (node.kind == -2 || node.length <= 0) break;
        at = node.start + node.length;
        if (node.kind == kNodeElement) {
            lastElement = child;
            lastType = kNodeElement;
            child = At(child).next;
            continue;
        }
        lastType = NodeTypeOfKind(node.kind);
        lastStart = node.start;
        lastLength = node.length;
    }
    if (lastType == kNodeElement) {
        SetPosition(parent_, lastElement, 0);
    } else if (lastType != 0) {
        // SetPosition comes first because it leaves no current node, as the branch below relies
        // on; the node fields have to be filled in afterwards.
        SetPosition(parent_, 0, 0);
        nodeType_ = lastType;
        nodeOffset_ = lastStart;
        nodeLength_ = lastLength;
    } else {
        SetPosition(parent_, 0, 0);
    }
}

// Removes the current element or node, after which the one before it becomes current.
bool Markup::DeleteNode() {
    if (IsElementPos(current_)) return RemoveElement();
    if (!HasCurrentNode()) return false;
    // Saved because SetPositionBefore may overwrite nodeOffset_. nodeLength_ still has the removed
    // node's length when the entries are adjusted.
    const int offset = nodeOffset_;
    const int firstMoved = FirstChildAfterOffset(parent_, offset + 1);
    if (!ReplaceText(offset, nodeLength_, {})) return false;
    AdjustAfterEdit(parent_, firstMoved, -nodeLength_);
    SetPositionBefore(offset);
    return true;
}

// Removes the element at pos with the blanks after it that run up to a "<"
// or the end; returns its previous sibling (0 when it was the first).
int Markup::RemoveAt(int pos) {
    const ElemPos e = At(pos);
    const int size = static_cast<int>(document_.size());
    int end = e.start + e.length;
    int j = end;
    while (j < size && IsBlank(document_[j])) ++j;
    if (j == size || document_[j] == '<') end = j;
    // -1 reports failure, as 0 is already the answer for an element without previous sibling; the
    // callers test for a negative value.
    if (!ReplaceText(e.start, end - e.start, {})) return -1;
    // The flag decides, not `prev`, whether there is a previous sibling. These links come from the
    // copy `e`, since the entry itself is unlinked and released below.
    const int previous = e.Has(kFirstChildFlag) ? 0 : e.prev;
    const int following = e.next;
    const int parent = e.parent;
    Unlink(pos);
    ReleaseSubtree(pos);
    // Later siblings move forward by the blanks as well: removing the first element of "<a/>
    // <b/>" shifts the second by 6, not 4.
    AdjustAfterEdit(parent, following, -(end - e.start));
    return previous;
}

bool Markup::RemoveElement() {
    if (!IsElementPos(current_)) return false;
    const int previous = RemoveAt(current_);
    if (previous < 0) return false;
    // With `previous` 0 the parent stays selected without a current element, so a following
    // FindNextNode starts at the beginning of its content.
    SetPosition(parent_, previous, 0);
    return true;
}

// Works like RemoveElement one level down: the current element stays and the child position falls
// back to the previous sibling.
bool Markup::RemoveChildElement() {
    if (!IsElementPos(current_) || !IsElementPos(child_)) return false;
    const int previous = RemoveAt(child_);
    if (previous < 0) return false;
    SetPosition(parent_, current_, previous);
    return true;
}

// ---------------------------------------------------------------------------
// Named positions

namespace {

// Adds up the bytes as signed values, so the result doesn't depend on whether plain char is
// signed.
std::size_t BucketOf(const char* name) {
    int sum = 0;
    for (const char* c = name; *c != '\0'; ++c) sum += static_cast<signed char>(*c);
    // In C++ the remainder of a negative sum is negative or zero, hence the second step: -3 gives
    // -3 + 7 = 4, while "a" (97) gives 6.
    return static_cast<std::size_t>(((sum % 7) + 7) % 7);
}

}  // namespace

// Stores the innermost position that is set: child, then current element, then parent. Flag 2
// marks a child and 1 a current element, with neither meaning the parent; 8 marks the last record
// of a bucket. Saving under an existing name overwrites that record.
bool Markup::SavePosition(const char* name) {
    if (name == nullptr) return false;
    SavedPosition record;
    record.name = name;
    if (IsElementPos(child_)) {
        record.pos = child_;
        record.flags = 2;
    } else if (IsElementPos(current_)) {
        record.pos = current_;
        record.flags = 1;
    } else {
        record.pos = parent_;
    }
    record.flags |= 4;
    // The table is created on first use; its size must equal the modulus in BucketOf, whose result
    // indexes it directly.
    if (savedPositions_.empty()) savedPositions_.resize(7);
    auto& bucket = savedPositions_[BucketOf(name)];
    for (SavedPosition& existing : bucket) {
        if (existing.name == record.name) {
            existing.pos = record.pos;
            // The record keeps its place in the bucket, so its last-record flag is carried over
            // from the old flags.
            existing.flags = record.flags | (existing.flags & 8);
            return true;
        }
    }
    // Requests room for 2 records at first, then 14 when 2 are full, then 38 when 14 are full.
    if (bucket.size() == bucket.capacity()) bucket.reserve(bucket.empty() ? 2 : 2 * (bucket.size() - 1) + 12);
    // The mark moves from the old last record to the new one, so that a bucket has a single record
    // with flag 8.
    if (!bucket.empty()) bucket.back().flags &= ~8;
    record.flags |= 8;
    bucket.push_back(record);
    return true;
}

// Brings back a saved position if its entry is still an element; otherwise it returns false and
// the position stays as it is.
bool Markup::RestorePosition(const char* name) {
    if (name == nullptr || savedPositions_.empty()) return false;
    for (const SavedPosition& record : savedPositions_[BucketOf(name)]) {
        if (record.name != name) continue;
        const int pos = record.pos;
        if (record.flags & 2) {
            if (!IsElementPos(pos)) return false;
            // Just the child was stored, so element and parent come from the present links. For a
            // top-level child both are 0.
            const int element = At(pos).parent;
            SetPosition(element == 0 ? 0 : At(element).parent, element, pos);
        } else if (record.flags & 1) {
            if (!IsElementPos(pos)) return false;
            SetPosition(At(pos).parent, pos, 0);
        } else {
            // Position 0 is the document itself and is accepted without an element behind it.
            if (pos != 0 && !IsElementPos(pos)) return false;
            SetPosition(pos, 0, 0);
        }
        return true;
    }
    return false;
}

// Drops the records that refer to exactly this entry; records for its descendants are not matched
// by the comparison.
void Markup::DropSavedPositionsInside(int pos) {
    for (auto& bucket : savedPositions_) {
        bucket.erase(std::remove_if(bucket.begin(), bucket.end(),
                                    [pos](const SavedPosition& r) { return r.pos == pos; }),
                     bucket.end());
        // The erased record may have been the last one, so flag 8 is set afresh for the whole
        // bucket.
        for (std::size_t i = 0; i < bucket.size(); ++i) {
            if (i + 1 == bucket.size()) bucket[i].flags |= 8;
            else bucket[i].flags &= ~8;
        }
    }
}

// ---------------------------------------------------------------------------
// Element path

// The names of each parent's children are counted once per generation, in
// order and only as far as asked, so a walk in document order counts every
// element once.
int Markup::SameNameIndex(int pos) const {
    // Counts and entry numbers hold for one generation; once it changes, the counts of all parents
    // are discarded.
    if (pathGeneration_ != generation_) {
        siblingNames_.clear();
        pathGeneration_ = generation_;
    }
    const int parent = At(pos).parent;
    SiblingNames& seen = siblingNames_[parent];
    int from = At(parent).firstChild;
    // Counting resumes behind the last counted sibling if that one is still under this parent and
    // does not start after pos. Among siblings a, b, a, asking for the third gives 2; asking for
    // the first afterwards has to start over and gives 1.
    if (seen.last != 0 && IsElementPos(seen.last) && At(seen.last).parent == parent &&
        At(seen.last).start <= At(pos).start) {
        // If pos was the last one counted, 0 skips the loop, since counting it again would make
        // its index too high.
        from = seen.last == pos ? 0 : At(seen.last).next;
    } else {
        seen.counts.clear();
        seen.last = 0;
    }
    for (int s = from; s != 0; s = At(s).next) {
        ++seen.counts[std::string(ElementNameView(s))];
        seen.last = s;
        if (s == pos) break;
    }
    if (seen.last != pos) return 0;  // not among its parent's children
    // Counting stopped at pos, so the count for its name is its 1-based place among siblings of
    // that name.
    return seen.counts[std::string(ElementNameView(pos))];
}

// Builds a path such as "/root/item[2]/name". The first element of a name carries no number even
// when others follow, so the first of two items is "/root/item".
std::string Markup::GetElementPath() const {
    if (!IsElementPos(current_)) return {};
    std::vector<std::string> parts;
    for (int pos = current_; pos != 0; pos = At(pos).parent) {
        const std::string_view name = ElementNameView(pos);
        const int index = SameNameIndex(pos);
        std::string part = "/" + std::string(name);
        // Only earlier siblings of the same name number the step.
        if (index > 1) part += "[" + std::to_string(index) + "]";
        parts.push_back(std::move(part));
    }
    std::string path;
    // The steps were collected from the element up to the root, so they are joined in reverse.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) path += *it;
    return path;
}
