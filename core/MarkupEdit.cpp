// Markup: moving through the element tree, attributes, adding elements, and
// the in-place text edits that keep the position table in step.
#include "core/Markup.h"
#include "core/NumberText.h"

#include <charconv>
#include <cstring>

namespace {

// The four XML blanks; the attribute scan also ends names and unquoted values at them.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Names the class writes must read back as the same name.
bool IsWritableName(const char* name, bool element) {
    // Null is tested before the first byte is read. Further down, that byte is compared unsigned,
    // so the first byte of a multibyte character (0x80 or above) passes the 0x61 test instead of
    // counting as negative.
    if (name == nullptr || name[0] == '\0') return false;
    const auto first = static_cast<unsigned char>(name[0]);
    if (element && !(name[0] == ':' || name[0] == '_' || (name[0] >= 'A' && name[0] <= 'Z') || first >= 0x61))
        return false;
    // A blank or one of these characters would end the name early or open other markup when the
    // tag is scanned again.
    for (const char* c = name; *c != '\0'; ++c)
        if (IsBlank(*c) || std::strchr("/><\"'&=[]", *c) != nullptr) return false;
    return true;
}

// "%f" in the C locale, whatever the process locale is.
std::string FormatMarkupDouble(double value) { return FixedC(value); }

}  // namespace

// ---------------------------------------------------------------------------
// Position

void Markup::SetPosition(int parent, int current, int child) {
    // Every move goes through here, so a current text, comment or instruction node is given up
    // whenever an element position is set. With current 0 the node type and offset are cleared
    // too.
    parent_ = parent;
    current_ = current;
    child_ = child;
    nodeType_ = current != 0 ? kNodeElement : 0;
    nodeOffset_ = current != 0 ? At(current).start : 0;
    nodeLength_ = 0;
}

void Markup::ResetPosition() { SetPosition(0, 0, 0); }

// The first child's prev holds the last child, so no walk over the siblings is needed.
int Markup::LastChild(int parent) const {
    const int first = At(parent).firstChild;
    return first == 0 ? 0 : At(first).prev;
}

// Links pos under parent after the child `after` (0: as the first child).
void Markup::LinkAfter(int parent, int after, int pos) {
    // Sets only the links and the first-child flag; the caller fills in offsets, lengths and
    // level. Entry 0 is a valid parent and stands for the document.
    At(pos).parent = parent;
    if (after == 0) {
        const int first = At(parent).firstChild;
        At(pos).levelFlags |= kFirstChildFlag;
        if (first != 0) {
            At(first).levelFlags &= ~kFirstChildFlag;
            // The old first child still holds the last child in prev, so it must be read before
            // the next line overwrites it. Putting N before A and B gives N.prev = B, A.prev = N
            // and N.next = A.
            At(pos).prev = At(first).prev;
            At(first).prev = pos;
            At(pos).next = first;
        } else {
            // An only child is its own last child.
            At(pos).prev = pos;
            At(pos).next = 0;
        }
        At(parent).firstChild = pos;
        return;
    }
    At(pos).levelFlags &= ~kFirstChildFlag;
    const int following = At(after).next;
    At(pos).prev = after;
    At(pos).next = following;
    At(after).next = pos;
    // With nothing following, pos is the new last child, and the first child's prev has to name
    // it.
    if (following != 0) At(following).prev = pos;
    else At(At(parent).firstChild).prev = pos;
}

void Markup::Unlink(int pos) {
    // The text and the neighbours' offsets stay as they are; only the sibling chain is closed. The
    // links are copied first because the entry itself is reset at the end.
    const int parent = At(pos).parent;
    const int prev = At(pos).prev;
    const int next = At(pos).next;
    const int first = At(parent).firstChild;
    if (first == pos) {
        At(parent).firstChild = next;
        if (next != 0) {
            // The new first child inherits the pointer to the last child. When A is taken from A
            // and B, A.prev was B, so B ends up pointing to itself, as an only child must.
            At(next).prev = prev;
            At(next).levelFlags |= kFirstChildFlag;
        }
    } else {
        At(prev).next = next;
        if (next != 0) At(next).prev = prev;
        else At(first).prev = prev;
    }
    At(pos).next = 0;
    At(pos).prev = pos;
    At(pos).levelFlags &= ~kFirstChildFlag;
}

// Marks an unlinked subtree released and gives its entries back.
void Markup::ReleaseSubtree(int pos) {
    // The entries are collected before any is changed, because the loop below overwrites
    // firstChild and next, the links that lead through the subtree.
    std::vector<int> entries;
    for (int cur = pos; cur != 0; cur = NextInSubtree(cur, pos)) entries.push_back(cur);
    for (int entry : entries) {
        DropSavedPositionsInside(entry);
        At(entry).levelFlags |= kReleasedFlag;
        At(entry).firstChild = 0;
        // Released entries form a chain through next, with releasedPositions_ as its head; the
        // entry released last comes first.
        At(entry).next = releasedPositions_;
        releasedPositions_ = entry;
    }
}

int Markup::ChildFromOffset(int parent, int offset, int hint) const {
    // The hint is right when it starts at or after offset and its previous
    // sibling (if any) before it; none is right when the last child starts
    // before offset.
    const int first = At(parent).firstChild;
    if (hint == 0) {
        if (first == 0 || (IsElementPos(At(first).prev) && At(At(first).prev).start < offset)) return 0;
    } else if (IsElementPos(hint) && At(hint).parent == parent && At(hint).start >= offset &&
               (hint == first || (IsElementPos(At(hint).prev) && At(At(hint).prev).start < offset))) {
        return hint;
    }
    // A hint that fails the checks costs only a walk over the siblings, not a wrong answer.
    return FirstChildAfterOffset(parent, offset);
}

int Markup::FirstChildAfterOffset(int parent, int offset) const {
    // Siblings are linked in document order, so the first one at or behind the offset is also the
    // nearest.
    for (int c = At(parent).firstChild; c != 0; c = At(c).next)
        if (At(c).start >= offset) return c;
    return 0;
}

// ---------------------------------------------------------------------------
// Text edits

bool Markup::ReplaceText(int offset, int removeLength, std::string_view text) {
    // Changes the text alone. After a success the caller must bring the table in step, normally
    // through AdjustAfterEdit; after false, text and table are as before and the caller can simply
    // return.
    ForgetWalkCaches();
    const auto size = static_cast<std::int64_t>(document_.size());
    // The sum is formed in 64 bits, so a large offset plus a large length cannot wrap round and
    // pass the test.
    if (offset < 0 || removeLength < 0 || offset + static_cast<std::int64_t>(removeLength) > size) return false;
    const std::int64_t newSize = size - removeLength + static_cast<std::int64_t>(text.size());
    if (newSize > kMaxDocumentBytes) return false;
    // Growing by half again keeps a long run of small insertions from copying the document each
    // time: a new size of 1000 reserves 1628 bytes. Since this may move the buffer, text must not
    // be a view into document_.
    if (static_cast<std::int64_t>(document_.capacity()) < newSize)
        document_.reserve(static_cast<std::size_t>(newSize + newSize / 2 + 128));
    document_.replace(static_cast<std::size_t>(offset), static_cast<std::size_t>(removeLength), text.data(), text.size());
    // A current non-element node after the change moves with the text; edits
    // of the node itself are accounted for by their callers.
    if (nodeType_ != 0 && nodeType_ != kNodeElement && offset + removeLength <= nodeOffset_ &&
        (offset < nodeOffset_ || removeLength == 0))
        nodeOffset_ += static_cast<int>(text.size()) - removeLength;
    return true;
}

// Offsets count from the start of the document, not from the parent, so each descendant has to
// move by the same amount.
void Markup::ShiftSubtree(int pos, int delta) {
    for (int cur = pos; cur != 0; cur = NextInSubtree(cur, pos)) At(cur).start += delta;
}

// After `delta` bytes changed inside `container`: its children from
// `firstMoved` on and everything after it in document order move, and the
// container and its ancestors grow.
void Markup::AdjustAfterEdit(int container, int firstMoved, int delta) {
    // Call this after ReplaceText, with new entries already linked. The container's own start
    // stays, and a changed start tag length is the caller's to correct.
    if (delta == 0) return;
    // A firstMoved of 0 means that no child lies behind the change.
    for (int s = firstMoved; s != 0; s = At(s).next) ShiftSubtree(s, delta);
    int node = container;
    for (;;) {
        // Five bytes added inside b, itself inside a, lengthen b, a and entry 0 by 5, and shift
        // the later siblings of b and of a with all they contain. Entry 0 has no siblings, so the
        // climb ends there.
        At(node).length += delta;
        if (node == 0) break;
        for (int s = At(node).next; s != 0; s = At(s).next) ShiftSubtree(s, delta);
        node = At(node).parent;
    }
}

// ---------------------------------------------------------------------------
// Navigation

bool Markup::FindElement(const char* name) {
    // The search covers only children of the current parent and starts behind the current
    // position, so repeated calls step through siblings of one name. When nothing matches, the
    // position stays where it was.
    if (usedPositions_ < 1 || (parent_ != 0 && !IsElementPos(parent_))) return false;
    int pos = 0;
    if (IsElementPos(current_)) pos = At(current_).next;
    else if (HasCurrentNode()) pos = FirstChildAfterOffset(parent_, nodeOffset_ + 1);
    else pos = At(parent_).firstChild;
    for (; pos != 0; pos = At(pos).next) {
        if (NameMatches(ElementNameView(pos), name)) {
            SetPosition(parent_, pos, 0);
            return true;
        }
    }
    return false;
}

bool Markup::FindChildElement(const char* name) {
    // Without a current element the next one is made current first, and that move remains even if
    // no child matches afterwards.
    if (!IsElementPos(current_) && !FindElement(nullptr)) return false;
    // The search resumes behind the current child, so calling again with the same name finds the
    // next one.
    int pos = IsElementPos(child_) ? At(child_).next : At(current_).firstChild;
    for (; pos != 0; pos = At(pos).next) {
        if (NameMatches(ElementNameView(pos), name)) {
            SetPosition(parent_, current_, pos);
            return true;
        }
    }
    return false;
}

bool Markup::EnterElement() {
    if (!IsElementPos(current_)) return false;
    // The current child becomes the current element, so a FindElement that follows continues
    // behind it. With no child chosen, the search inside starts at the first one.
    SetPosition(current_, IsElementPos(child_) ? child_ : 0, 0);
    return true;
}

bool Markup::LeaveElement() {
    if (!IsElementPos(parent_)) return false;
    // The element just left becomes current and the position inside it is kept as its child.
    // Entering it again therefore resumes at the same place: leaving Month at UpArch and going
    // back in makes UpArch current again.
    SetPosition(At(parent_).parent, parent_, IsElementPos(current_) ? current_ : 0);
    return true;
}

std::string Markup::GetElementName(int pos) const { return std::string(ElementNameView(pos)); }

// ---------------------------------------------------------------------------
// Attributes

// The attribute part of a start tag (after the name, before "/>" or ">"), or
// of the current processing instruction (before "?>").
bool Markup::AttributeRegion(int pos, bool processingInstruction, int& from, int& to) const {
    int start = 0;
    int length = 0;
    // Counts the closing bytes cut from the region. For an element that is only ">", so the "/" of
    // an empty tag stays inside, where ScanAttributes steps over it.
    int closing = 1;
    if (processingInstruction) {
        start = nodeOffset_;
        length = nodeLength_;
        closing = 2;
    } else {
        if (!IsElementPos(pos)) return false;
        start = At(pos).start;
        length = At(pos).startTagLen;
    }
    const auto size = static_cast<std::int64_t>(document_.size());
    // The shortest tags accepted have 3 bytes for an element ("<a>") and 4 for an instruction.
    if (start < 0 || length < closing + 2 || start + static_cast<std::int64_t>(length) > size) return false;
    const int end = start + length;
    // The stored offsets must still lie on a real tag before anything is read or written through
    // them.
    if (document_[start] != '<' || document_[end - 1] != '>') return false;
    if (processingInstruction && document_[end - 2] != '?') return false;
    const int nameStart = start + (processingInstruction ? 2 : 1);
    int i = nameStart;
    while (i < end - closing && !IsBlank(document_[i]) && document_[i] != '/' && document_[i] != '>' &&
           !(processingInstruction && document_[i] == '?'))
        ++i;
    // For <UpArch X="1"/> at offset 0, 15 bytes long, from is 7, just behind the name, and to is
    // 14, the position of ">".
    from = i;
    to = end - closing;
    return true;
}

// Attributes of document_[from, to): names, "=", quoted or unquoted values.
// insertAt is the end of the last name or value (where a new one goes).
bool Markup::ScanAttributes(int from, int to, std::vector<AttributeSpan>& out, int& insertAt) const {
    const char* d = document_.data();
    insertAt = from;
    int i = from;
    while (i < to) {
        const char c = d[i];
        // Separators are skipped here, so the name scan below starts on a byte it accepts and
        // takes at least one; the loop cannot stand still.
        if (IsBlank(c) || c == '/' || c == '=') {
            ++i;
            continue;
        }
        AttributeSpan a;
        a.nameStart = i;
        while (i < to && !IsBlank(d[i]) && d[i] != '=' && d[i] != '/') ++i;
        a.nameEnd = i;
        insertAt = i;
        // Looking ahead uses its own index. If no "=" follows, i stays at the name's end and the
        // next word is read as an attribute of its own.
        int j = i;
        while (j < to && IsBlank(d[j])) ++j;
        if (j < to && d[j] == '=') {
            ++j;
            while (j < to && IsBlank(d[j])) ++j;
            a.hasValue = true;
            a.valueStart = j;
            // Inside quotes, blanks, "/" and "=" belong to the value. If the closing quote is
            // absent, the value runs to the end of the region.
            if (j < to && (d[j] == '"' || d[j] == '\'')) {
                const char quote = d[j];
                int k = j + 1;
                while (k < to && d[k] != quote) ++k;
                a.quoted = true;
                a.valueEnd = k < to ? k + 1 : to;
            } else {
                int k = j;
                while (k < to && !IsBlank(d[k])) ++k;
                a.valueEnd = k;
            }
            i = a.valueEnd;
            insertAt = i;
        }
        out.push_back(a);
    }
    return true;
}

std::string Markup::GetAttributeIn(int from, int to, const char* name) const {
    std::vector<AttributeSpan> spans;
    int insertAt = 0;
    ScanAttributes(from, to, spans, insertAt);
    const std::string_view doc(document_);
    for (const AttributeSpan& a : spans) {
        const std::string_view token = doc.substr(a.nameStart, a.nameEnd - a.nameStart);
        // The first match decides, as in SetAttributeIn, so of two attributes with one name the
        // same one is read and written.
        if (name == nullptr || name[0] == '\0' || !NameMatches(token, name)) continue;
        // A bare name without "=" answers with the name itself, which tells it apart from an
        // attribute that is absent.
        if (!a.hasValue) return std::string(token);
        int vs = a.valueStart;
        int ve = a.valueEnd;
        if (a.quoted) {
            ++vs;
            // The length test keeps a lone opening quote from being taken for its own closing
            // quote. For the raw value "1" at 10 to 13, the bounds become 11 to 12.
            if (ve > vs && document_[ve - 1] == document_[a.valueStart]) --ve;
        }
        return DecodeEntities(doc.substr(vs, ve - vs));
    }
    // Absent attributes give an empty string, with no error set.
    return {};
}

std::string Markup::GetAttributeAt(int pos, const char* name) const {
    int from = 0;
    int to = 0;
    if (!AttributeRegion(pos, false, from, to)) return {};
    return GetAttributeIn(from, to, name);
}

std::string Markup::GetAttribute(const char* name) const {
    int from = 0;
    int to = 0;
    // For an instruction the region comes from the node offset and length, as such nodes have no
    // table entry; position 0 is only a filler.
    if (nodeType_ == kNodeProcessingInstruction) {
        if (!HasCurrentNode() || !AttributeRegion(0, true, from, to)) return {};
        return GetAttributeIn(from, to, name);
    }
    return GetAttributeAt(current_, name);
}

std::string Markup::GetAttributeName(int index) const {
    int from = 0;
    int to = 0;
    const bool pi = nodeType_ == kNodeProcessingInstruction && HasCurrentNode();
    if (index < 0 || !AttributeRegion(current_, pi, from, to)) return {};
    // Asking by index one after the other reads the tag once.
    if (attributeGeneration_ != generation_ || attributeFrom_ != from || attributeTo_ != to) {
        attributes_.clear();
        int insertAt = 0;
        ScanAttributes(from, to, attributes_, insertAt);
        attributeGeneration_ = generation_;
        attributeFrom_ = from;
        attributeTo_ = to;
    }
    // An index past the last attribute gives an empty name, which can end a caller's loop.
    if (static_cast<std::size_t>(index) >= attributes_.size()) return {};
    const AttributeSpan& a = attributes_[static_cast<std::size_t>(index)];
    return document_.substr(a.nameStart, a.nameEnd - a.nameStart);
}

// pos is the element, or 0 for the current processing instruction.
bool Markup::SetAttributeIn(int pos, int from, int to, const char* name, std::string_view value) {
    if (!IsWritableName(name, false)) return false;
    std::vector<AttributeSpan> spans;
    int insertAt = 0;
    ScanAttributes(from, to, spans, insertAt);
    // The value is written in double quotes whatever quotes stood there before, so quotes within
    // it have to be escaped.
    const std::string valueText = "\"" + EncodeEntities(value, kEscapeQuotes) + "\"";
    const std::string_view doc(document_);
    const AttributeSpan* found = nullptr;
    for (const AttributeSpan& a : spans) {
        if (NameMatches(doc.substr(a.nameStart, a.nameEnd - a.nameStart), name)) {
            found = &a;
            break;
        }
    }
    int offset = insertAt;
    int removeLength = 0;
    std::string text;
    if (found != nullptr && found->hasValue) {
        // The raw span includes the old quotes. Changing X="1" to 12 removes 3 bytes and puts in
        // 4, so delta is 1.
        offset = found->valueStart;
        removeLength = found->valueEnd - found->valueStart;
        text = valueText;
    } else if (found != nullptr) {
        // A bare name gets its value after it.
        offset = found->nameEnd;
        text = "=" + valueText;
    } else {
        // The new attribute goes behind the last name or value, before any blank or "/" that ends
        // the tag: at offset 13 in <UpArch X="1"/>.
        text = " " + std::string(name) + "=" + valueText;
    }
    // From here on the name views and found refer to changed text; only the lengths worked out
    // before are still used.
    if (!ReplaceText(offset, removeLength, text)) return false;
    const int delta = static_cast<int>(text.size()) - removeLength;
    if (pos != 0) {
        // The start tag grows on its own account, then AdjustAfterEdit adds the same delta to the
        // whole element and moves its children, all of which lie behind the tag.
        At(pos).startTagLen += delta;
        AdjustAfterEdit(pos, At(pos).firstChild, delta);
    } else {
        // An instruction has no entry, so its length is kept in the position fields, and the
        // parent grows around it with the elements that follow.
        nodeLength_ += delta;
        AdjustAfterEdit(parent_, FirstChildAfterOffset(parent_, nodeOffset_ + 1), delta);
    }
    return true;
}

bool Markup::SetAttributeAt(int pos, const char* name, std::string_view value) {
    int from = 0;
    int to = 0;
    if (!AttributeRegion(pos, false, from, to)) return false;
    return SetAttributeIn(pos, from, to, name, value);
}

bool Markup::SetAttribute(const char* name, std::string_view value) {
    if (nodeType_ == kNodeProcessingInstruction) {
        int from = 0;
        int to = 0;
        if (!HasCurrentNode() || !AttributeRegion(0, true, from, to)) return false;
        return SetAttributeIn(0, from, to, name, value);
    }
    return SetAttributeAt(current_, name, value);
}

bool Markup::SetBoolAttributeAt(int pos, const char* name, bool flag) {
    return SetAttributeAt(pos, name, flag ? "true" : "false");
}

bool Markup::SetBoolAttribute(const char* name, bool flag) { return SetAttribute(name, flag ? "true" : "false"); }

bool Markup::SetDoubleAttributeAt(int pos, const char* name, double value) {
    return SetAttributeAt(pos, name, FormatMarkupDouble(value));
}

bool Markup::SetDoubleAttribute(const char* name, double value) {
    return SetAttribute(name, FormatMarkupDouble(value));
}

bool Markup::SetIntAttributeAt(int pos, const char* name, int value) {
    return SetAttributeAt(pos, name, std::to_string(value));
}

// ---------------------------------------------------------------------------
// Adding elements

bool Markup::InsertElement(const char* name, const char* value, int flags) {
    if (!IsWritableName(name, true)) return false;
    const std::string n(name);
    // An empty value counts as none and gives an empty tag. A single blank is a value and gives
    // separate start and end tags.
    const bool hasValue = value != nullptr && value[0] != '\0';
    // A value needs an end tag to close it, which this flag leaves out.
    if ((flags & kStartTagOnly) && hasValue) return false;
    std::string text;
    int startTagLen = 0;
    int endTagLen = 0;
    bool notEnded = false;
    if (hasValue) {
        const std::string v = (flags & kWithCData) ? CDataSection(value)
                                                   : EncodeEntities(value, flags & (kEscapeQuotes | kKeepReferences));
        text = "<" + n + ">" + v + "</" + n + ">";
        // The name plus "<" and ">", then the name plus "</" and ">": 8 and 9 bytes for UpArch.
        startTagLen = static_cast<int>(n.size()) + 2;
        endTagLen = static_cast<int>(n.size()) + 3;
    } else if (flags & kStartTagOnly) {
        text = "<" + n + ">";
        startTagLen = static_cast<int>(text.size());
        // The flag tells this tag from an empty one, as both have an end tag length of 0.
        // InsertElementText needs the difference when it later puts a child inside.
        notEnded = true;
    } else if (flags & kSpaceBeforeSlash) {
        text = "<" + n + " />";
        startTagLen = static_cast<int>(text.size());
    } else {
        text = "<" + n + "/>";
        startTagLen = static_cast<int>(text.size());
    }
    return InsertElementText(text, flags, startTagLen, endTagLen, notEnded, false);
}

bool Markup::AddElement(const char* name, const char* value, int flags) { return InsertElement(name, value, flags); }

bool Markup::AddIntElement(const char* name, int value, int flags) {
    // The temporary string lives until the call has returned, so the pointer stays valid
    // throughout.
    return InsertElement(name, std::to_string(value).c_str(), flags);
}

bool Markup::AddDoubleElement(const char* name, double value, int flags) {
    return InsertElement(name, FormatMarkupDouble(value).c_str(), flags);
}

// Places the markup of one new element (see InsertElement's flags), links
// its entry and makes it current. With parseContent the element's inner
// markup is parsed into entries under it (a sub-document).
bool Markup::InsertElementText(const std::string& text, int flags, int startTagLen, int endTagLen, bool notEnded,
                               bool parseContent) {
    const bool asChild = (flags & kAsChild) != 0;
    int parent = 0;
    int cur = 0;
    if (asChild) {
        if (!IsElementPos(current_)) return false;
        parent = current_;
        cur = child_;
    } else {
        parent = parent_;
        cur = current_;
    }
    if (parent != 0 && !IsElementPos(parent)) return false;
    // A reference sibling that is no longer an element or hangs under another parent is dropped,
    // and the insertion falls back to the parent's first or last place.
    if (!IsElementPos(cur) || At(cur).parent != parent) cur = 0;
    const int level = parent == 0 ? 0 : At(parent).Level() + 1;
    // The deepest level allowed is 1023. The test comes before any edit, so a refusal changes
    // nothing.
    if (level >= kMaxDepth) return false;

    int after = 0;
    // Picks the sibling to link behind, 0 meaning first place. For inserting before, the
    // first-child flag must be checked, because that child's prev is the last child and would put
    // the new element at the end.
    if (flags & kReplaceContent) after = 0;
    else if (flags & kInsertBefore) after = (cur != 0 && !At(cur).Has(kFirstChildFlag)) ? At(cur).prev : 0;
    else after = cur != 0 ? cur : LastChild(parent);
    // After a current non-element node: behind that node.
    int nodeEnd = -1;
    if (!asChild && cur == 0 && HasCurrentNode() &&
        !(flags & (kInsertBefore | kReplaceContent))) {
        after = 0;
        // Finds the last element in front of the node, so that the table order keeps following the
        // text order.
        for (int c = At(parent).firstChild; c != 0 && At(c).start < nodeOffset_; c = At(c).next) after = c;
        nodeEnd = nodeOffset_ + nodeLength_;
    }

    // A copy, so the lengths used below are those from before the edit, and no reference has to
    // survive NewPos.
    const ElemPos p = At(parent);
    const bool single = parent != 0 && p.endTagLen == 0;  // "/>" or a start tag without end tag
    const bool startOnly = single && p.Has(kNotEndedFlag);
    const bool noContent = parent != 0 && !single && p.length == p.startTagLen + p.endTagLen;
    const std::string crlf = (flags & kNoLines) ? "" : "\r\n";
    const int size = static_cast<int>(document_.size());

    int offset = 0;
    int removeLength = 0;
    std::string inserted;
    int newStart = 0;
    // A parent without an end tag is opened up, its old ">" becoming the close of the new end tag.
    // With <a/> at 0 and child <b/>, the "/" at 2 gives way to 12 bytes, ending in "</a". The
    // child starts at 5, and the parent grows from 4 to 15 bytes.
    if (single) {
        const std::string parentName(ElementNameView(parent));
        const int tagEnd = p.start + p.startTagLen;
        if (startOnly) {
            offset = tagEnd - 1;
            if (offset < 0 || offset >= size || document_[offset] != '>') return false;
        } else {
            offset = tagEnd - 2;
            if (offset < 0 || offset + 1 >= size || document_[offset] != '/' || document_[offset + 1] != '>') return false;
            removeLength = 1;
        }
        inserted = ">" + crlf + text + crlf + "</" + parentName;
        newStart = offset + 1 + static_cast<int>(crlf.size());
    } else {
        const int contentStart = parent == 0 ? 0 : p.ContentStart();
        const int contentEnd = parent == 0 ? size : p.ContentEnd();
        if (nodeEnd >= 0) {
            offset = nodeEnd;
        } else if (after != 0) {
            offset = At(after).start + At(after).length;
        } else if (flags & kReplaceContent) {
            offset = contentStart;
            removeLength = contentEnd - contentStart;
        } else if (flags & kInsertBefore) {
            // At the top the content starts with the prolog: go before the first element.
            offset = parent == 0 ? (p.firstChild != 0 ? At(p.firstChild).start : size) : contentStart;
        } else {
            offset = contentEnd;
        }
        // Steps over the line break left by the previous element, so the new one starts on its own
        // line. If text follows the blanks instead of markup, the offset stays where it was.
        if (!(flags & (kNoLines | kReplaceContent))) {
            int j = offset;
            while (j < size && IsBlank(document_[j])) ++j;
            if (j == size || document_[j] == '<') offset = j;
        }
        // A break in front is needed only right behind the start tag of a parent whose content is
        // empty or being replaced.
        const bool lineBefore = parent != 0 && after == 0 && nodeEnd < 0 && (noContent || (flags & kReplaceContent));
        inserted = (lineBefore ? crlf : std::string()) + text + crlf;
        newStart = offset + (lineBefore ? static_cast<int>(crlf.size()) : 0);
    }
    // The text is changed first, because this step can be refused; the table is still untouched
    // then.
    if (!ReplaceText(offset, removeLength, inserted)) return false;
    const int delta = static_cast<int>(inserted.size()) - removeLength;

    if (flags & kReplaceContent) {
        // Unlink moves the next child into first place, so the first child is read anew on each
        // round.
        while (At(parent).firstChild != 0) {
            const int c = At(parent).firstChild;
            Unlink(c);
            ReleaseSubtree(c);
        }
    }
    // May enlarge the table, so references into it are taken only afterwards.
    const int pos = NewPos();
    {
        ElemPos& e = At(pos);
        e.start = newStart;
        e.length = static_cast<int>(text.size());
        e.startTagLen = startTagLen;
        e.endTagLen = endTagLen;
        e.SetLevel(level);
        if (notEnded) e.levelFlags |= kNotEndedFlag;
    }
    LinkAfter(parent, after, pos);
    if (single) {
        ElemPos& e = At(parent);
        // The parent now has an end tag. Its start tag lost the "/" if it was an empty tag, but
        // kept its length if it was only a start tag.
        e.endTagLen = static_cast<int>(ElementNameView(parent).size()) + 3;
        if (!startOnly) e.startTagLen -= 1;
        e.levelFlags &= ~kNotEndedFlag;
    }
    // The new entry already has its final offset, so moving begins with its next sibling. The
    // parent's own tag changes are part of delta.
    AdjustAfterEdit(parent, At(pos).next, delta);
    if (parseContent) {
        std::string ignored;
        const ElemPos& e = At(pos);
        // Parsing waits until the offsets are settled; entries made earlier under this element
        // would be missed by the adjustment of its siblings or need one of their own.
        if (e.endTagLen != 0) ScanElements(pos, e.ContentStart(), e.ContentEnd(), ignored);
    }
    // As a child, the new element leaves its parent current, so further children follow it.
    // Otherwise it becomes current itself, and repeated calls add siblings in the order they are
    // made.
    if (asChild) SetPosition(At(parent).parent, parent, pos);
    else SetPosition(parent, pos, 0);
    return true;
}
