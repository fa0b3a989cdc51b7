// The XML document class: the whole document kept as one text, with a table of
// element positions (byte offsets into the text) built by the parser. Moving
// through the document works on the table; every edit changes the text in
// place and moves the stored offsets, so the text is always ready to save.
//
// Writing a file:  doc.SetDocument(prolog); doc.AddElement("Month");
//   doc.EnterElement(); doc.AddElement("UpArch", " "); doc.SetAttribute(...);
//   doc.LeaveElement(); doc.SaveFile(path);
// Reading it:  doc.LoadFile(path); doc.FindElement("Month"); doc.EnterElement();
//   doc.FindElement("UpArch"); doc.GetAttribute("X"); doc.LeaveElement();
// Written files have CR LF after every element and no indentation.
//
// Text is handled as bytes. The process's multibyte code page is UTF-8, where
// every byte of a multibyte character is 0x80 or above, so a byte-wise scan
// never splits a character at a markup delimiter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Markup {
public:
    // Node types (FindNextNode masks and the current node type).
    enum NodeType : int {
        kNodeElement = 1,
        kNodeText = 2,
        kNodeWhitespace = 4,
        kNodeCData = 8,
        kNodeProcessingInstruction = 16,
        kNodeComment = 32,
        kNodeDocumentType = 64,
        kNodeLoneEndTag = 128,
        kNodeError = 0x8000,
    };

    // Flags of InsertElement, AddElement, InsertNode and the entity coders.
    enum Flags : int {
        kWithCData = 1,          // value as a CDATA section
        kNoLines = 2,            // no CR LF around the new markup
        kSpaceBeforeSlash = 4,   // "<name />" for an element without value
        kKeepReferences = 8,     // "&...;" references in the value stay as they are
        kStartTagOnly = 0x10,    // a start tag without end tag
        kEscapeQuotes = 0x100,   // quotes and apostrophes escaped too
        kReplaceContent = 0x1000,
        kInsertBefore = 0x2000,
        kAsChild = 0x4000,
    };

    // Deepest element nesting the class keeps (the depth field has 16 bits).
    static constexpr int kMaxDepth = 1024;  // levels 0 .. kMaxDepth-1
    // Largest document text the class holds; offsets are 32-bit.
    static constexpr std::int64_t kMaxDocumentBytes = 0x3FFFFFFF;

    Markup();
    Markup(const Markup& other);
    Markup& operator=(const Markup& other);
    ~Markup();

    // Document, loading and saving.
    bool SetDocument(const char* text);
    bool SetDocument(std::string_view text);
    const std::string& GetDocument() const { return document_; }
    const std::string& GetError() const { return error_; }
    bool LoadFile(const std::string& path);
    bool SaveFile(const std::string& path);
    bool IsDocumentValid() const;
    static bool ReadWholeFile(const std::string& path, std::string& document, std::string& message);
    static bool WriteWholeFile(const std::string& path, const std::string& document, std::string& message);
    static std::string EncodeEntities(std::string_view text, int flags = 0);
    static std::string DecodeEntities(std::string_view text);

    // Position: (parent, current element, current child); 0 = none (the
    // parent 0 is the document itself).
    int GetParentPos() const { return parent_; }
    int GetCurrentPos() const { return current_; }
    int GetChildPos() const { return child_; }
    int GetNodeType() const { return nodeType_; }
    void ResetPosition();

    // Navigation.
    bool FindElement(const char* name = nullptr);
    bool FindChildElement(const char* name = nullptr);
    bool EnterElement();
    bool LeaveElement();
    int FindNextNode(int typeMask = 0);

    // Names.
    std::string GetCurrentNodeName() const;
    std::string GetElementName(int pos) const;
    std::string GetTagName() const { return GetElementName(current_); }
    std::string GetAttributeName(int index) const;
    std::string GetElementPath() const;

    // Attributes of the element at pos, or of the current element.
    std::string GetAttributeAt(int pos, const char* name) const;
    std::string GetAttribute(const char* name) const;
    bool SetAttributeAt(int pos, const char* name, std::string_view value);
    bool SetAttribute(const char* name, std::string_view value);
    bool SetBoolAttributeAt(int pos, const char* name, bool flag);
    bool SetBoolAttribute(const char* name, bool flag);
    bool SetDoubleAttributeAt(int pos, const char* name, double value);
    bool SetDoubleAttribute(const char* name, double value);
    bool SetIntAttributeAt(int pos, const char* name, int value);

    // Adding elements: as the next sibling of the current element, or with
    // kAsChild as the next child of the current element.
    bool InsertElement(const char* name, const char* value = nullptr, int flags = 0);
    bool AddElement(const char* name, const char* value = nullptr, int flags = 0);
    bool AddIntElement(const char* name, int value, int flags = 0);
    bool AddDoubleElement(const char* name, double value, int flags = 0);

    // Node text and element content. GetNodeText(0) reads the current node
    // (a non-element node, else the current element).
    std::string GetNodeText(int pos = 0) const;
    bool SetNodeText(int pos, std::string_view text, int flags = 0);
    bool SetNodeTextInt(int pos, int value, int flags = 0);
    std::string GetElementContent(int pos = 0) const;
    bool SetElementContent(std::string_view text);
    std::string GetSubDocument(int pos = 0) const;
    bool AddSubDocument(std::string_view text, int flags = 0);
    bool InsertNode(int type, std::string_view text, int flags = 0);
    bool DeleteNode();
    bool RemoveElement();
    bool RemoveChildElement();

    // Named positions.
    bool SavePosition(const char* name);
    bool RestorePosition(const char* name);

private:
    // One element of the position table.
    struct ElemPos {
        std::int32_t start = 0;        // offset of "<"
        std::int32_t length = 0;       // to the end of the end tag
        std::int32_t startTagLen = 0;  // kept apart (not packed) so long tags and names fit
        std::int32_t endTagLen = 0;    // 0 when the element has no end tag
        std::uint32_t levelFlags = 0;  // depth in bits 0..15, flags above
        std::int32_t parent = 0;
        std::int32_t firstChild = 0;
        std::int32_t next = 0;
        std::int32_t prev = 0;  // the first child's previous is the last child

        int Level() const { return static_cast<int>(levelFlags & 0xFFFF); }
        void SetLevel(int level) { levelFlags = (levelFlags & ~0xFFFFu) | (static_cast<unsigned>(level) & 0xFFFF); }
        bool Has(std::uint32_t flag) const { return (levelFlags & flag) != 0; }
        int ContentStart() const { return start + startTagLen; }
        int ContentEnd() const { return start + length - endTagLen; }
    };

    static constexpr std::uint32_t kFirstChildFlag = 0x80000;
    static constexpr std::uint32_t kNotEndedFlag = 0x100000;
    static constexpr std::uint32_t kHasIllFormedFlag = 0x200000;
    static constexpr std::uint32_t kIllFormedFlag = 0x800000;
    static constexpr std::uint32_t kReleasedFlag = 0x20000;

    // One node as read by the parser.
    struct TokenNode {
        int kind = -2;  // node types above; 0 end tag, -1 malformed, -2 end of text
        int start = 0;
        int length = 0;
        int nameStart = 0;
        int nameLength = 0;
        bool empty = false;
        std::string message;
    };

    struct SavedPosition {
        std::string name;
        std::int32_t pos = 0;
        std::int32_t flags = 0;  // 1 current element, 2 current child, 4 in use, 8 last record
    };

    // A tag's attribute as found by the attribute scan.
    struct AttributeSpan {
        int nameStart = 0, nameEnd = 0;
        bool hasValue = false;
        int valueStart = 0, valueEnd = 0;  // raw value, quotes included
        bool quoted = false;
    };

    // Position table.
    ElemPos& At(int i) { return segments_[static_cast<std::size_t>(i) >> 16][i & 0xFFFF]; }
    const ElemPos& At(int i) const { return segments_[static_cast<std::size_t>(i) >> 16][i & 0xFFFF]; }
    void GrowTable(std::int64_t wanted);
    int NewPos();
    bool IsElementPos(int pos) const;
    bool HasCurrentNode() const;
    // The entry after `pos` in document order within the subtree of `root`
    // (0 when the subtree is done).
    int NextInSubtree(int pos, int root) const;
    // FirstChildAfterOffset, answered at once when `hint` is that child.
    int ChildFromOffset(int parent, int offset, int hint) const;
    // 1 + the number of earlier siblings of pos with its name.
    int SameNameIndex(int pos) const;
    // Drops what the walk caches know when the text or the table changes.
    void ForgetWalkCaches() { ++generation_; }

    // Parsing.
    bool ScanDocument();
    int ScanElements(int parent, int from, int to, std::string& error);
    TokenNode ScanNode(int s, int end) const;
    TokenNode NodeAt(int at, int end, int child) const;
    void CloseNotEnded(std::vector<int>& open, std::size_t first, int target, int scanParent);
    void RecomputeLevels(int root);

    // Names and attributes.
    static bool NameMatches(std::string_view token, const char* requested);
    static bool NameMatches(std::string_view token, std::string_view requested);
    std::string_view NameAt(int offset, int end) const;
    std::string_view ElementNameView(int pos) const;
    bool ScanAttributes(int from, int to, std::vector<AttributeSpan>& out, int& insertAt) const;
    bool AttributeRegion(int pos, bool processingInstruction, int& from, int& to) const;
    std::string GetAttributeIn(int from, int to, const char* name) const;
    bool SetAttributeIn(int pos, int from, int to, const char* name, std::string_view value);

    // Editing.
    bool ReplaceText(int offset, int removeLength, std::string_view text);
    void ShiftSubtree(int pos, int delta);
    void AdjustAfterEdit(int container, int firstMoved, int delta);
    void LinkAfter(int parent, int after, int pos);
    void Unlink(int pos);
    void ReleaseSubtree(int pos);
    void SetPosition(int parent, int current, int child);
    int LastChild(int parent) const;
    int FirstChildAfterOffset(int parent, int offset) const;
    bool InsertElementText(const std::string& text, int flags, int startTagLen, int endTagLen, bool notEnded,
                           bool parseContent);
    bool OpenSingleTag(int pos, std::string_view content);
    bool ReplaceContent(int pos, std::string_view content);
    bool IsSingleNode(const std::string& markup, int type) const;
    void SetPositionBefore(int offset);
    int RemoveAt(int pos);
    void DropSavedPositionsInside(int pos);
    // Text as a CDATA section; "]]>" inside it is split over two sections.
    static std::string CDataSection(std::string_view raw);

    std::string document_;
    std::string error_;
    std::int32_t parent_ = 0;
    std::int32_t current_ = 0;
    std::int32_t child_ = 0;
    std::int32_t usedPositions_ = 0;
    std::int32_t releasedPositions_ = 0;
    std::int32_t nodeType_ = 0;
    std::int32_t nodeOffset_ = 0;
    std::int32_t nodeLength_ = 0;
    std::vector<std::vector<SavedPosition>> savedPositions_;  // 7 buckets; empty until one is saved
    std::vector<std::vector<ElemPos>> segments_;
    std::int64_t allocatedPositions_ = 0;

    // Walk caches, so that walking a document costs time in proportion to
    // its size: each holds for one generation of the text and table.
    std::uint64_t generation_ = 0;
    std::int32_t nextChild_ = 0;  // the child after the current non-element node
    struct SiblingNames {
        std::int32_t last = 0;  // the names of the children up to here are counted
        std::unordered_map<std::string, int> counts;
    };
    mutable std::uint64_t pathGeneration_ = ~0ull;
    mutable std::unordered_map<int, SiblingNames> siblingNames_;  // by parent
    mutable std::uint64_t attributeGeneration_ = ~0ull;
    mutable int attributeFrom_ = -1;
    mutable int attributeTo_ = -1;
    mutable std::vector<AttributeSpan> attributes_;
};
